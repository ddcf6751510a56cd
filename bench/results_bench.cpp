// The end of a run: opening the results screen (building it from its template, paying the run
// and writing the player record), the frames of the open screen, and the frames of the death dialog's countdown, with
// the heap allocations per frame counted by the replaced global allocator below. Each iteration boots a fresh game, so
// the countdown's two sounds are loaded on their first tick every time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/loop.h"
#include "engine/reset.h"
#include "engine/time.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/SongStart.h"
#include "music/NativeAudioMgr.h"
#include "screens/Account/AccountsView.h"
#include "screens/Died/DiedView.h"
#include "tests/support/game_fixture.h"
#include "tests/support/heap_count.h"

namespace {

constexpr int kSong = 2016;  // packed with the game

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ResultsScreenOpen(benchmark::State& state) {
    std::vector<double> openMs;
    for (auto _ : state) {
        {
            testing_support::Game game;
            game.Frames(1);
            GameRunData& run = GameRunData::Instance();
            run.hitGoldCount = 30;
            run.SetStar(2);
            run.sorce = 400;
            BlockLogic& track = BlockLogic::Instance();
            track.ToPalyMp3Id = track.lastSongId = kSong;
            NativeAudioMgr::Instance().SongID = kSong;
            const auto t0 = Clock::now();
            AccountViewCtrl::Instance().OpenFrom();
            openMs.push_back(Ms(t0, Clock::now()));
        }
        eng::ResetAll();
    }
    state.counters["openMsMedian"] = Median(openMs);
}
BENCHMARK(BM_ResultsScreenOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// The frames of the open results screen: the stars popping in one after another, the coins
// flying to the counter, the fireworks and the suggestions' list, for 3 s after the opening
// (of a second run's results: the first one's made what is pooled).
void BM_ResultsScreenFrames(benchmark::State& state) {
    std::vector<double> frameMs;
    long long allocs = 0, frames = 0, framesAllocating = 0;
    for (auto _ : state) {
        {
            testing_support::Game game;
            game.Frames(1);
            GameRunData& run = GameRunData::Instance();
            run.hitGoldCount = 30;
            run.SetStar(3);
            run.sorce = 400;
            BlockLogic& track = BlockLogic::Instance();
            track.ToPalyMp3Id = track.lastSongId = kSong;
            NativeAudioMgr::Instance().SongID = kSong;
            // A first results screen makes the pooled coins, effects and tweens; the second,
            // for the next run, is measured.
            AccountViewCtrl::Instance().OpenFrom();
            game.RunMs(3000);
            AccountViewCtrl::RunReady();
            AccountViewCtrl::Instance().OpenFrom();
            for (int i = 0; i < 180; ++i) {
                const long long a0 = testing_support::HeapAllocations();
                const auto t0 = Clock::now();
                eng::FrameLoop::Get().Frame();
                frameMs.push_back(Ms(t0, Clock::now()));
                const long long a = testing_support::HeapAllocations() - a0;
                allocs += a;
                framesAllocating += a > 0 ? 1 : 0;
                ++frames;
            }
        }
        eng::ResetAll();
    }
    state.counters["frameMsMedian"] = Median(frameMs);
    state.counters["frameMsMax"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["allocsPerFrame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["framesAllocating"] =
        static_cast<double>(framesAllocating) / static_cast<double>(std::max(1, static_cast<int>(state.iterations())));
}
BENCHMARK(BM_ResultsScreenFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeathCountdownFrame(benchmark::State& state) {
    std::vector<double> frameMs;
    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        {
            testing_support::Game game;
            game.Frames(1);
            SongStart::Start(kSong, SongStart::Dialog::Play);
            GameLogic& logic = GameLogic::Instance();
            while (logic.State() != GameState::RunWait && eng::Time::time < 30) game.Frames(1);
            logic.GameStart();
            game.RunMs(2000);
            GameRunData::Instance().LostHealth(3);
            game.RunMs(500);  // the dialog has popped in
            // The countdown's frames until just before the results open.
            for (int i = 0; i < 240 && logic.State() == GameState::Died; ++i) {
                const long long a0 = testing_support::HeapAllocations();
                const auto t0 = Clock::now();
                eng::FrameLoop::Get().Frame();
                frameMs.push_back(Ms(t0, Clock::now()));
                allocs += testing_support::HeapAllocations() - a0;
                ++frames;
            }
        }
        eng::ResetAll();
    }
    state.counters["frameMsMedian"] = Median(frameMs);
    state.counters["frameMsMax"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["allocsPerFrame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_DeathCountdownFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
