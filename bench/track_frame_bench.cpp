// One whole frame of game logic (scheduler, every manager, engine updates, no drawing) on a
// stress song: a generated beat map at 240 bpm with a note every quarter beat and a one-beat
// tailed note every bar, expert mode with moving blocks and bombs, the perfect bot playing.
// Reports the median and 99th percentile frame time and the heap allocations per frame
// during BlockRun after its first 5 s, counted by the replaced global allocator of
// tests/support/heap_count, for the first run after start-up and for a second run.
//
// LANESHOT_ALLOC_STACKS=N prints the N most frequent call stacks of those allocations after
// each benchmark. They need debug information: use the dev build, or a release tree
// configured with -DCMAKE_CXX_FLAGS=-g.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bot/AutoplayBot.h"
#include "core/PoolMgr.h"
#include "core/ScriptSupport.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "engine/time.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "tests/support/game_fixture.h"
#include "tests/support/heap_count.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSong = 2016;  // a packed song; its beat map and difficulty row are replaced

// Notes every quarter beat (8 units), a one-beat note (32 units, a tail) closing every bar.
std::string StressEntries(int bars) {
    std::string s;
    for (int b = 0; b < bars; ++b) {
        for (int q = 0; q < 12; ++q) s += "a1[L],";
        s += "a1[J],";
    }
    s += "empty[G]";
    return s;
}

void WriteOverlay(const fs::path& root) {
    fs::create_directories(root / "Resources/csv");
    fs::create_directories(root / "Resources/Json/song");
    std::ifstream in(testing_support::AssetsDir() / "Resources/csv/difficulty.csv");
    std::string line, table;
    while (std::getline(in, line))
        if (line.rfind(std::to_string(kSong) + ",", 0) != 0) table += line + "\n";
    // Expert: a moving block every 3rd block, a bomb attempt every 4th, always made.
    table += std::to_string(kSong) + ",240.0,240.0,4,-1,8,32,3,2.0\n";
    std::ofstream(root / "Resources/csv/difficulty.csv") << table;
    const nlohmann::json map = {{"id", kSong},
                                {"name", "stress"},
                                {"author", "bench"},
                                {"chapters",
                                 {{{"bpm", 240.0},
                                   {"beats", "4/4"},
                                   {"baseBeats", "1/32"},
                                   {"periods", {{{"main", StressEntries(80)}, {"second", ""}}}}}}}};
    std::ofstream(root / ("Resources/Json/song/" + std::to_string(kSong) + "_all.json")) << map.dump();
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// Objects the game makes to keep: pooled track objects and effect instances. A frame that
// makes one has met more of a kind at once than ever before (or a kind for the first time).
long long KeptObjects() {
    long long n = 0;
    for (const auto& [type, pools] : PoolMgr::Instance().poolsDic) n += pools.allCreate;
    for (const auto& [type, effects] : EffectMgr::Instance().allEffects)
        n += static_cast<long long>(effects->Parteicles.size());
    return n;
}

struct StressRun {
    std::unique_ptr<testing_support::TempDir> overlay;
    std::unique_ptr<testing_support::Game> game;
    std::unique_ptr<AutoplayBot> bot;

    StressRun() : overlay(std::make_unique<testing_support::TempDir>()) {
        WriteOverlay(overlay->path());
        testing_support::GameOptions o;
        o.resourcesOverlay = overlay->path();
        o.settings = {{"Invincible", true}};  // a bomb the bot brushes must not end the run
        game = std::make_unique<testing_support::Game>(o);
        game->Frames(1);
        UserDataCtrl::Instance().data().ExpertMd = 1;
        // A player who has seen the first expert offer: its explanation would cover the start area.
        UserDataCtrl::Instance().data().FirstDifficulty = 1;
        bot = std::make_unique<AutoplayBot>(BotLevel::Perfect, 1, eng::FrameLoop::Get().clock());
    }
    ~StressRun() {
        bot.reset();
        game.reset();
        eng::ResetAll();
    }
    void Frame() {
        bot->BeforeFrame();
        eng::FrameLoop::Get().Frame();
    }
    // A touch down and up at the centre of a screen's node, through hit testing.
    static bool Tap(const std::string& path) {
        std::string why;
        const auto at = ScriptSupport::TapTarget(path, &why);
        if (!at) return false;
        eng::Input::QueueTouchDown(*at);
        eng::FrameLoop::Get().Frame();
        eng::Input::QueueTouchUp();
        eng::FrameLoop::Get().Frame();
        return true;
    }
    // As the song list starts a song: prepared, ready, started from the start area; false if
    // it never got that far.
    bool Start() {
        BlockLogic& track = BlockLogic::Instance();
        GameLogic& logic = GameLogic::Instance();
        track.ToPalyMp3Id = kSong;
        track.PrepareBlockAndSong(kSong);
        for (int i = 0; i < 600 && logic.State() != GameState::RunWait; ++i) Frame();
        if (logic.State() != GameState::RunWait) return false;
        // Expert mode on the short length, past the picker (on a fresh record expert mode is
        // locked until the song has three stars).
        track.songLenth = SongLenth::Short;
        track.SetDifficultyModel(DifficultyModel::Difficulty);
        return Tap("GameRunView:start") && logic.State() == GameState::BlockRun;
    }
    // To the end of the run: the song, the coin run, the gun's exit, the results' coins landing,
    // and the player collecting them, which leaves the results for the song list.
    bool Finish() {
        GameLogic& logic = GameLogic::Instance();
        for (int i = 0; i < 120 * 60 && !logic.runRewardEnded; ++i) Frame();
        bot->Release();
        for (int i = 0; i < 10 * 60 && logic.State() != GameState::Wind; ++i) eng::FrameLoop::Get().Frame();
        if (!logic.runRewardEnded || logic.State() != GameState::Wind || !Tap("AccountsView:bottom/RewardBtn"))
            return false;
        // The rate prompt comes after a first good run: declined, as it would cover the start area.
        for (int i = 0; i < 60; ++i) eng::FrameLoop::Get().Frame();
        Tap("GradeView:No");
        return true;
    }
};

// Plays `earlier` whole runs of the stress song, then measures the next one: every frame
// after its first 5 s while it stays in BlockRun.
void MeasureRun(benchmark::State& state, int earlier) {
    StressRun run;
    for (int i = 0; i < earlier; ++i)
        if (!run.Start() || !run.Finish()) {
            state.SkipWithError("an earlier run did not play through");
            return;
        }
    if (!run.Start()) {
        state.SkipWithError("the run did not start");
        return;
    }
    for (int i = 0; i < 300; ++i) run.Frame();

    const char* stacksEnv = std::getenv("LANESHOT_ALLOC_STACKS");
    const int stacks = stacksEnv ? std::atoi(stacksEnv) : 0;
    std::vector<double> ms;
    std::vector<long long> allocs, made;
    ms.reserve(4000);
    allocs.reserve(4000);
    made.reserve(4000);
    GameLogic& logic = GameLogic::Instance();
    for (auto _ : state) {
        if (logic.State() != GameState::BlockRun) {
            state.SkipWithError("the run left BlockRun before the measurement ended");
            break;
        }
        run.bot->BeforeFrame();  // the player's side, not the game's
        const long long kept0 = KeptObjects();
        const long long a0 = testing_support::HeapAllocations();
        if (stacks > 0) testing_support::RecordAllocationStacks(true);
        const auto t0 = std::chrono::steady_clock::now();
        eng::FrameLoop::Get().Frame();
        const auto t1 = std::chrono::steady_clock::now();
        if (stacks > 0) testing_support::RecordAllocationStacks(false);
        allocs.push_back(testing_support::HeapAllocations() - a0);
        made.push_back(KeptObjects() - kept0);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (!ms.empty()) {
        long long total = 0, worst = 0, framesWith = 0, objects = 0, growthFrames = 0, other = 0;
        for (std::size_t i = 0; i < allocs.size(); ++i) {
            total += allocs[i];
            worst = std::max(worst, allocs[i]);
            framesWith += allocs[i] > 0 ? 1 : 0;
            objects += made[i];
            growthFrames += made[i] > 0 ? 1 : 0;
            if (made[i] == 0) other += allocs[i];
        }
        const BlockLogic& track = BlockLogic::Instance();
        state.counters["median_ms"] = Quantile(ms, 0.5);
        state.counters["p99_ms"] = Quantile(ms, 0.99);
        state.counters["allocs_per_frame"] = static_cast<double>(total) / static_cast<double>(allocs.size());
        state.counters["max_allocs_frame"] = static_cast<double>(worst);
        state.counters["frames_allocating"] = static_cast<double>(framesWith);
        // Of those: frames that made objects to keep, and every allocation in the other frames.
        state.counters["objects_made"] = static_cast<double>(objects);
        state.counters["frames_making_objects"] = static_cast<double>(growthFrames);
        state.counters["allocs_other_frames"] = static_cast<double>(other);
        state.counters["live_blocks"] = static_cast<double>(track.Blocks.size());
        state.counters["bombs_spawned"] = track.counters.bombsSpawned;
        state.counters["moving_blocks"] = track.counters.movingBlocks;
    }
    if (stacks > 0) testing_support::PrintAllocationStacks(stacks);
}

// The first run after start-up: the pools hold what the warm-up made, and grow when this
// song has more of a kind on the track at once than that.
void BM_TrackFrameStressSong(benchmark::State& state) { MeasureRun(state, 0); }
// The same song again: the pools and effect caches are as large as the first run needed.
void BM_TrackFrameStressSongSecondRun(benchmark::State& state) { MeasureRun(state, 1); }

// 50 s of frames at 60 a second, all inside the song's 60 s short length.
BENCHMARK(BM_TrackFrameStressSong)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFrameStressSongSecondRun)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace
