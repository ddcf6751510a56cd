// The run's world per frame: an old-style scene scrolling with its judgement line wobbling,
// the camera breathing (pull-back and return, the rig with the finger, a tilt on
// every hit), a hit effect for every block, a coin sparkle now and then, a repaint every
// colour run and one weapon line animating. Reports the median and 99th percentile of one
// whole frame of logic (no drawing) and the heap allocations per frame after the first 5 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "app/StartupScene.h"
#include "data/UserData.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/render/line_renderer.h"
#include "engine/res/scene.h"
#include "engine/reset.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "gameplay/CameraLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/LineRebdererAni.h"
#include "gameplay/SceneMgr.h"
#include "tests/support/heap_count.h"

namespace {

namespace fs = std::filesystem;

class BenchHost : public eng::Host {
public:
    eng::HostEvents BeginFrame() override {
        eng::Time::deltaTime = 1.0f / 60;
        eng::Time::time += 1.0 / 60;
        ++eng::Time::frameCount;
        eng::Input::BeginFrame();
        return {};
    }
    void EndFrame() override {}
    void SetTargetFrameRate(int) override {}
    int targetFrameRate() const override { return 60; }
    bool headless() const override { return true; }
    void InjectLongFrame(double) override {}
};

void WorldFrame(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / "laneshot-world-bench";
    std::vector<double> frameNs;
    frameNs.reserve(static_cast<std::size_t>(state.max_iterations) * 60 * 60);
    long long steadyAllocs = 0, steadyFrames = 0;
    for (auto _ : state) {
        fs::remove_all(data);
        std::string err;
        eng::Storage::SetDataDir(data, &err);
        eng::Resources::SetRoots(LANESHOT_BENCH_ASSETS);
        BenchHost host;
        eng::FrameLoop::Get().SetHost(&host);
        BuildStartupScene();
        UserDataCtrl::Instance().WriteNovice();  // no tutorial run
        eng::FrameLoop::Get().Frame();
        bool ready = false;
        SceneMgr::Instance().ChangeSceneAsyc("OldScene_Harbor", [&ready] { ready = true; });
        for (int i = 0; i < 600 && !ready; ++i) eng::FrameLoop::Get().Frame();
        if (!ready) {
            state.SkipWithError("the scene did not load");
            break;
        }
        CameraLogic& cam = CameraLogic::Instance();
        cam.SetCamerMoveScale(160);
        eng::Node* line = eng::Node::Create("Line1");
        line->AddComponent<eng::LineRenderer>();
        auto* ani = line->AddComponent<LineRebdererAni>();
        ani->lengthOfLineRenderer = 14;
        ani->DingDian = {0, 0, 6};
        ani->SuiJi = {0.015f, 0.015f, 0};
        ani->PingPong = {0.06f, 0.04f, 0};
        ani->Follow = true;
        ani->DingDianJuli = 6;

        constexpr int kFrames = 60 * 60, kWarmUp = 5 * 60;
        long long allocsAtWarm = 0;
        for (int f = 0; f < kFrames; ++f) {
            if (f == kWarmUp) allocsAtWarm = testing_support::HeapAllocations();
            // With no song the track would end a BlockRun at once and start the coin shower, so
            // the run is held in Died: the camera's motions and tilt run (only the follow does not)
            // and the track and coins stay out of the measurement.
            if (GameLogic::Instance().State() != GameState::Died) GameLogic::Instance().SetState(GameState::Died);
            const auto t0 = std::chrono::steady_clock::now();
            if (f % 8 == 0) {
                EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_GunChip_BlueSce, EffectDimensionality::_3D,
                                                 {24 + static_cast<float>(f % 5) * 0.7f, 0, 2}, {0, 0, 0}, 0.5f, false,
                                                 false, false);
                cam.ShakeCamera();
            }
            if (f % 45 == 0)
                EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_Money_001, EffectDimensionality::_3D, {25, 0, 2},
                                                 {0, 0, 0}, 1, false, false, true);
            if (f % 90 == 0) SceneMgr::Instance().ChangeSceneColor();
            if (f % 240 == 0) cam.GoRetreat();
            if (f % 240 == 150) cam.GoForward();
            if (f % 120 == 0) cam.HandRetreat();
            if (f % 120 == 60) cam.HandForward();
            eng::FrameLoop::Get().Frame();
            const auto t1 = std::chrono::steady_clock::now();
            if (f >= kWarmUp) frameNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        }
        steadyAllocs += testing_support::HeapAllocations() - allocsAtWarm;
        steadyFrames += kFrames - kWarmUp;
        eng::FrameLoop::Get().SetHost(nullptr);
        eng::ResetAll();
    }
    fs::remove_all(data);
    std::sort(frameNs.begin(), frameNs.end());
    state.counters["frame_median_us"] = frameNs.empty() ? 0 : frameNs[frameNs.size() / 2] / 1000;
    state.counters["frame_p99_us"] = frameNs.empty() ? 0 : frameNs[frameNs.size() * 99 / 100] / 1000;
    state.counters["allocs_per_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : 0;
}
BENCHMARK(WorldFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
