// Cost of one scheduler dispatch per frame with the game's typical number of callbacks.
#include <benchmark/benchmark.h>

#include "core/TimeMgr.h"
#include "engine/node.h"
#include "engine/reset.h"

static void BM_DispatchThirtyCallbacks(benchmark::State& state) {
    TimeMgr* mgr = eng::Node::Create("root")->AddComponent<TimeMgr>();
    eng::FrameClock clock;
    mgr->RunOn(clock);
    long long sink = 0;
    // As in a run: three on Float, the rest on Share.
    for (int i = 0; i < 30; ++i)
        mgr->AddEvent(i < 3 ? TimeState::Float : TimeState::Share,
                      [&sink](int, float t2) { sink += static_cast<long long>(t2); });
    double ms = 0;
    for (auto _ : state) {
        ms += 16.667;
        clock.BeginFrame(ms / 1000.0, 0.016667);
        mgr->Tick();
    }
    benchmark::DoNotOptimize(sink);
    state.SetLabel("per frame, 30 callbacks");
    eng::ResetAll();
}
BENCHMARK(BM_DispatchThirtyCallbacks);

static void BM_DispatchEmpty(benchmark::State& state) {
    TimeMgr* mgr = eng::Node::Create("root")->AddComponent<TimeMgr>();
    eng::FrameClock clock;
    mgr->RunOn(clock);
    double ms = 0;
    for (auto _ : state) {
        ms += 16.667;
        clock.BeginFrame(ms / 1000.0, 0.016667);
        mgr->Tick();
    }
    state.SetLabel("per frame, sentinel only");
    eng::ResetAll();
}
BENCHMARK(BM_DispatchEmpty);
