// A frame of a real run on the window host (SDL's offscreen driver, Mesa's software OpenGL,
// silent) with the game's own art: an expert run of a packed song, played by the bot, taken
// once the track is busy (blocks, tail pieces and bombs on it). Each iteration is one whole
// game frame: the game's logic, building and submitting the draw list, and llvmpipe drawing
// it (set LP_NUM_THREADS=2 and run under `taskset -c 0,1` for a two-core figure). Counters:
// draw calls, state changes and what was on the track.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/gfx/renderer.h"
#include "engine/loop.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "app/bot/Autoplay.h"
#include "tests/support/game_fixture.h"

namespace {

void BusyRunFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing_support::TempDir data;
    std::filesystem::create_directories(data.path() / "json");
    // A returning player with the song's expert mode open: bombs come from the start.
    std::ofstream(data.path() / "json/userData.json")
        << R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1, "FirstDifficulty": 1, "ExpertMd": 1,
               "songDatas": [{"songID": 2016, "Stars": 3, "topScore": 0, "difficultyModle": 1}]})";
    testing_support::Game game({.dataDir = data.path(), .window = true});
    if (game.frameHost().headless()) {
        state.SkipWithError("no offscreen OpenGL");
        return;
    }
    AutoplayOptions o;
    o.song = 2016;
    o.longMode = true;
    o.expert = true;
    std::string err;
    if (Autoplay::StartRun(o, [&] { game.Frames(1); return true; }, &err) != 0) {
        state.SkipWithError(err.c_str());
        return;
    }
    Autoplay::HandOver(BotLevel::Perfect, 1);
    const BlockLogic& track = BlockLogic::Instance();
    auto busy = [&] { return track.Blocks.size() >= 20 && !track.Bombs.empty(); };
    for (int i = 0; i < 6000 && !busy(); ++i) {
        Autoplay::BeforeFrame();
        game.Frames(1);
    }
    if (!busy()) {
        state.SkipWithError("the track did not fill");
        return;
    }
    double blocks = 0, bombs = 0;
    for (auto _ : state) {
        Autoplay::BeforeFrame();
        eng::FrameLoop::Get().Frame();
        blocks += static_cast<double>(track.Blocks.size());
        bombs += static_cast<double>(track.Bombs.size());
    }
    const auto& list = game.frameHost().renderer()->lastFrame();
    state.counters["drawCalls"] = static_cast<double>(list.drawCalls());
    state.counters["stateChanges"] = static_cast<double>(list.stateChanges());
    state.counters["blocksOnTrack"] = blocks / static_cast<double>(state.iterations());
    state.counters["bombsOnTrack"] = bombs / static_cast<double>(state.iterations());
}
// A couple of seconds of game time, so the track stays busy while it is measured.
BENCHMARK(BusyRunFrame)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
