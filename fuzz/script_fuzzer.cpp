// Headless scripts: loaded and run on a stand-in frame loop that ends after a few hundred
// frames. Dumps are not offered, so an input never writes a file where it names one.
#include <string>

#include "core/ScriptSupport.h"
#include "engine/script.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    const auto file = fuzz::WriteScratch("script.json", fuzz::Text(data, size));
    eng::ScriptRunner runner;
    ScriptSupport::Install(runner);
    std::string error;
    if (runner.Load(file, &error) != eng::ScriptRunner::LoadResult::Ok) return 0;
    // The game's conditions and tap targets (no screens are open here); no dumps.
    eng::ScriptHooks hooks;
    hooks.condition = &ScriptSupport::Condition;
    hooks.tapTarget = &ScriptSupport::TapTarget;
    hooks.autoplay = [] {};
    hooks.longFrame = [](double) {};
    eng::FrameClock clock;
    clock.Reset();
    int frames = 0;
    auto run = runner.Run(hooks, clock);
    eng::DriveTask(run, [&] {
        ++frames;
        clock.BeginFrame(frames / 60.0, 1.0 / 60);
        return frames < 600;
    });
    return 0;
}
