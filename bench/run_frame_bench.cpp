// A frame of a real run on the window host (SDL's offscreen driver, Mesa's software OpenGL,
// silent) with the game's own art: an expert run of a packed song, played by the bot, taken
// once the track is busy (blocks, tail pieces and bombs on it). Each iteration is one whole
// game frame: the game's logic, building and submitting the draw list, and llvmpipe drawing
// it, finished (set LP_NUM_THREADS=2 and run under `taskset -c 0,1` for a two-core figure).
// Counters: draw calls, state changes, indices submitted, meshes culled and what was on the
// track.
//
// It also puts the busy frame against its floor in the same run and at the same
// size: an empty frame (the target cleared, presented and swapped) and a frame of the track's
// background alone; every frame's wall time is taken with the driver finished, so llvmpipe's
// rasterising counts, and so is its CPU time over all of the process's threads (the figure
// to compare builds by on a loaded machine). It also prints where the busy frame's time goes, part by part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "app/bot/Autoplay.h"
#include "engine/camera.h"
#include "engine/gfx/renderer.h"
#include "engine/loop.h"
#include "engine/node.h"
#include "engine/world.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "tests/support/game_fixture.h"

namespace {

// CPU time of the whole process (the driver's rasteriser threads too), ms: what a frame costs
// the machine, which the load of other programs does not stretch as it does wall time.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double q) {
    const auto k = static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<std::size_t>(k)];
}
double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

// Wall and CPU time of whole frames, each with the driver finished.
struct FrameTimes {
    std::vector<double> wall, cpu;
    template <class F>
    void Time(F frame) {
        const double c0 = ProcessCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(ProcessCpuMs() - c0);
    }
};

// An expert run of song 2016 on the window host, played by the bot until the track is busy.
struct BusyRun {
    testing_support::TempDir data;
    std::unique_ptr<testing_support::Game> game;
    std::string error;

    BusyRun() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::create_directories(data.path() / "json");
        // A returning player with the song's expert mode open: bombs come from the start.
        std::ofstream(data.path() / "json/userData.json")
            << R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1, "FirstDifficulty": 1, "ExpertMd": 1,
                   "songDatas": [{"songID": 2016, "Stars": 3, "topScore": 0, "difficultyModle": 1}]})";
        game = std::make_unique<testing_support::Game>(
            testing_support::GameOptions{.dataDir = data.path(), .window = true});
        if (game->frameHost().headless()) {
            error = "no offscreen OpenGL";
            return;
        }
        AutoplayOptions o;
        o.song = 2016;
        o.longMode = true;
        o.expert = true;
        auto start = Autoplay::StartRun(o, eng::FrameLoop::Get().clock(), &error);
        if (eng::DriveTask(start, [&] {
                game->Frames(1);
                return true;
            }) != 0)
            return;
        Autoplay::HandOver(BotLevel::Perfect, 1, eng::FrameLoop::Get().clock());
        const BlockLogic& track = BlockLogic::Instance();
        auto busy = [&] { return track.Blocks.size() >= 20 && !track.Bombs.empty(); };
        for (int i = 0; i < 6000 && !busy(); ++i) Frame();
        if (!busy()) error = "the track did not fill";
    }
    static void Frame() {
        Autoplay::BeforeFrame();
        eng::FrameLoop::Get().Frame();
    }
    eng::gfx::Renderer* renderer() { return game->frameHost().renderer(); }
    FrameTimes TimeFrames(int n) {
        FrameTimes t;
        for (int i = 0; i < n; ++i)
            t.Time([&] {
                Frame();
                renderer()->Finish();
            });
        return t;
    }
};

// Keeps only the roots `keep` says yes to active (the others are switched off for the rest of
// the run).
template <class Keep>
void KeepRoots(Keep keep) {
    eng::World& w = eng::World::Get();
    for (std::size_t i = 0; i < w.rootCount(); ++i)
        if (!keep(w.root(i))) w.root(i)->SetActive(false);
}

const eng::Node* RootOf(const eng::Node* n) {
    while (n && n->parent()) n = n->parent();
    return n;
}

// One game in the process: a second window game after the first does not come up cleanly.
void BusyRunFrame(benchmark::State& state) {
    BusyRun run;
    if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
    eng::gfx::Renderer* r = run.renderer();
    const BlockLogic& track = BlockLogic::Instance();
    double blocks = 0, bombs = 0;
    FrameTimes busy;
    for (auto _ : state) {
        busy.Time([&] {
            BusyRun::Frame();
            r->Finish();
        });
        blocks += static_cast<double>(track.Blocks.size());
        bombs += static_cast<double>(track.Bombs.size());
    }
    const auto& list = r->lastFrame();
    state.counters["drawCalls"] = static_cast<double>(list.drawCalls());
    state.counters["stateChanges"] = static_cast<double>(list.stateChanges());
    // What the driver is handed, and the meshes left out as out of view.
    state.counters["indices"] = static_cast<double>(list.indices.size());
    state.counters["culledMeshes"] = static_cast<double>(list.culledMeshes);
    state.counters["blocksOnTrack"] = blocks / static_cast<double>(state.iterations());
    state.counters["bombsOnTrack"] = bombs / static_cast<double>(state.iterations());
    FrameTimes background, empty;
    std::map<std::string, double> parts;
    std::vector<std::string> order;
    bool gpu = false;
    {
        // Where the busy frame's time goes: the mean of each part over a second of frames.
        r->SetPassTiming(true);
        constexpr int kTimed = 60;
        for (int i = 0; i < kTimed + 1; ++i) {
            BusyRun::Frame();
            if (i == 0) continue;  // the figures arrive a frame late
            gpu = r->passTimes().gpu;
            for (const auto& p : r->passTimes().passes) {
                if (!parts.count(p.name)) order.push_back(p.name);
                parts[p.name] += p.ms / kTimed;
            }
        }
        r->SetPassTiming(false);
        // The track's background: the run's scene under the main camera, nothing on it, no HUD.
        const eng::Node* camRoot = eng::Camera::main() ? RootOf(eng::Camera::main()->node()) : nullptr;
        KeepRoots([&](const eng::Node* n) { return n == camRoot || n->name() == "ColorChange"; });
        background = run.TimeFrames(60);
        // Nothing at all: cleared, presented, swapped.
        KeepRoots([](const eng::Node*) { return false; });
        empty = run.TimeFrames(60);
    }
    const double busyMs = Median(busy.wall), emptyMs = Median(empty.wall);
    state.counters["emptyFrameMs"] = emptyMs;
    state.counters["backgroundFrameMs"] = Median(background.wall);
    state.counters["busyFrameMs"] = busyMs;
    state.counters["busyFrameP99Ms"] = Percentile(busy.wall, 0.99);
    state.counters["busyOverEmpty"] = emptyMs > 0 ? busyMs / emptyMs : 0;
    state.counters["emptyFrameCpuMs"] = Median(empty.cpu);
    state.counters["backgroundFrameCpuMs"] = Median(background.cpu);
    state.counters["busyFrameCpuMs"] = Median(busy.cpu);
    std::printf("busy frame by part (%s, mean ms):", gpu ? "timer queries" : "CPU, driver finished after each part");
    for (const std::string& name : order) {
        std::printf(" %s %.2f", name.c_str(), parts[name]);
        std::string key;
        for (char c : name)
            if (c != ' ') key += c;
        state.counters[key + "Ms"] = parts[name];
    }
    std::printf("\n");
}
// A couple of seconds of game time, so the track stays busy while it is measured.
BENCHMARK(BusyRunFrame)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
