// One whole frame of game logic (scheduler, every manager, engine updates, no drawing) on a
// stress song: a generated beat map at 240 bpm with a note every quarter beat and a one-beat
// tailed note every bar, expert mode with moving blocks and bombs, the perfect bot playing.
// Reports the median and 99th percentile frame time and the heap allocations per frame
// during BlockRun after its first 5 s, counted by the replaced global allocator below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "engine/time.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/bot/AutoplayBot.h"
#include "tests/support/game_fixture.h"

// Every heap allocation of the process, counted. The compiler cannot see that new and delete
// are replaced as a pair and warns about malloc/free behind them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long long> g_allocs{0};
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    const nlohmann::json map = {
        {"id", kSong}, {"name", "stress"}, {"author", "bench"},
        {"chapters", {{{"bpm", 240.0}, {"beats", "4/4"}, {"baseBeats", "1/32"},
                       {"periods", {{{"main", StressEntries(80)}, {"second", ""}}}}}}}};
    std::ofstream(root / ("Resources/Json/song/" + std::to_string(kSong) + "_all.json")) << map.dump();
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

void BM_TrackFrameStressSong(benchmark::State& state) {
    testing_support::TempDir overlay;
    WriteOverlay(overlay.path());
    testing_support::GameOptions o;
    o.resourcesOverlay = overlay.path();
    o.settings = {{"Invincible", true}};  // a bomb the bot brushes must not end the run
    auto game = std::make_unique<testing_support::Game>(o);
    game->Frames(1);
    UserDataCtrl::Instance().data().ExpertMd = 1;
    BlockLogic& track = BlockLogic::Instance();
    GameLogic& logic = GameLogic::Instance();
    track.SetDifficultyModel(DifficultyModel::Difficulty);
    track.ToPalyMp3Id = kSong;
    track.PrepareBlockAndSong(kSong);
    AutoplayBot bot(BotLevel::Perfect, 1);
    auto frame = [&] {
        bot.BeforeFrame();
        eng::FrameLoop::Get().Frame();
    };
    for (int i = 0; i < 600 && logic.State() != GameState::RunWait; ++i) frame();
    if (logic.State() != GameState::RunWait) {
        state.SkipWithError("the run did not become ready");
        return;
    }
    logic.GameStart();
    // The first 5 s of the run fill the pools and caches.
    for (int i = 0; i < 300; ++i) frame();

    std::vector<double> ms;
    std::vector<long long> allocs;
    ms.reserve(4000);
    allocs.reserve(4000);
    for (auto _ : state) {
        if (logic.State() != GameState::BlockRun) {
            state.SkipWithError("the run left BlockRun before the measurement ended");
            break;
        }
        bot.BeforeFrame();  // the player's side, not the game's
        const long long a0 = g_allocs.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        eng::FrameLoop::Get().Frame();
        const auto t1 = std::chrono::steady_clock::now();
        allocs.push_back(g_allocs.load(std::memory_order_relaxed) - a0);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (!ms.empty()) {
        long long total = 0, worst = 0, framesWith = 0;
        for (long long a : allocs) {
            total += a;
            worst = std::max(worst, a);
            framesWith += a > 0 ? 1 : 0;
        }
        state.counters["median_ms"] = Quantile(ms, 0.5);
        state.counters["p99_ms"] = Quantile(ms, 0.99);
        state.counters["allocs_per_frame"] = static_cast<double>(total) / static_cast<double>(allocs.size());
        state.counters["max_allocs_frame"] = static_cast<double>(worst);
        state.counters["frames_allocating"] = static_cast<double>(framesWith);
        state.counters["live_blocks"] = static_cast<double>(track.Blocks.size());
        state.counters["bombs_spawned"] = track.counters.bombsSpawned;
        state.counters["moving_blocks"] = track.counters.movingBlocks;
    }
    game.reset();
    eng::ResetAll();
}
// 50 s of frames at 60 a second, all inside the song's 60 s short length.
BENCHMARK(BM_TrackFrameStressSong)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace
