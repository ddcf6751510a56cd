// Headless speed: the perfect bot plays a whole song (the full version) on the headless host
// at 60 frames a second, as `laneshot --headless --autoplay` does. Reported: simulated seconds
// per wall second over the run, from the ready run to the gun's exit.
#include <benchmark/benchmark.h>

#include <string>

#include "app/bot/Autoplay.h"
#include "data/UserData.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "tests/support/game_fixture.h"

namespace {

void BM_HeadlessAutoplayFullSong(benchmark::State& state) {
    double sim = 0, wall = 0;
    int hits = 0;
    for (auto _ : state) {
        {
            testing_support::GameOptions o;
            o.fps = 60;
            testing_support::Game game(o);
            // A returning player, so the run is a normal one rather than the tutorial.
            UserDataCtrl::Instance().data().FirstLogic = 1;
            AutoplayOptions a;
            a.song = static_cast<int>(state.range(0));
            a.longMode = true;
            std::string error;
            if (eng::FrameLoop::Get().Run(Autoplay::Run(a, eng::FrameLoop::Get().clock(), &error)) != 0) {
                state.SkipWithError(error.c_str());
                break;
            }
            const nlohmann::json r = Autoplay::Report();
            sim += r["simulatedSeconds"].get<double>();
            wall += r["wallSeconds"].get<double>();
            hits += r["hits"].get<int>();
        }
        eng::ResetAll();
    }
    state.counters["simulated_s"] = sim / static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = wall > 0 ? sim / wall : 0;
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessAutoplayFullSong)->Arg(2016)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
