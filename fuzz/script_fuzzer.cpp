// Headless scripts: loaded and run on a stand-in frame loop that ends after a few hundred
// frames. Dumps are not offered, so an input never writes a file where it names one.
#include <optional>
#include <string>

#include "engine/script.h"
#include "engine/time.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    const auto file = fuzz::WriteScratch("script.json", fuzz::Text(data, size));
    eng::ScriptRunner runner;
    std::string error;
    if (!runner.Load(file, &error)) return 0;
    eng::ScriptHooks hooks;
    hooks.condition = [](const nlohmann::json& cond, std::string* why) -> std::optional<bool> {
        if (!cond.is_object()) {
            *why = "not a condition";
            return std::nullopt;
        }
        return cond.contains("open");
    };
    hooks.tapTarget = [](const std::string& path, std::string* why) -> std::optional<eng::Vec2> {
        if (path.empty()) {
            *why = "empty path";
            return std::nullopt;
        }
        return eng::Vec2{360, 780};
    };
    hooks.autoplay = [] {};
    hooks.longFrame = [](double) {};
    eng::Time::Reset();
    int frames = 0;
    runner.Run(hooks, [&] {
        eng::Time::time += 1.0 / 60;
        ++eng::Time::frameCount;
        return ++frames < 600;
    });
    return 0;
}
