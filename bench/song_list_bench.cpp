// The song list opened from nothing and flung from the top to the bottom and back, every row
// binding its song's cover: the opening and its first frame,
// frame logic per frame (the whole frame of the game, no drawing) and heap allocations per
// frame once the list has settled (after a first round trip has made its rows). Run on the
// packed song table and on a long one of 1000 songs, each with a cover of the atlas.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "data/UserData.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "screens/Song/SongView.h"
#include "screens/common/M_VerticalScrollRect.h"
#include "tests/support/game_fixture.h"
#include "tests/support/heap_count.h"

namespace {

namespace fs = std::filesystem;

// The packed table's rows repeated to n songs, ids made unique, covers kept.
void WriteLongTable(const fs::path& root, int n) {
    std::ifstream in(testing_support::AssetsDir() / "Resources/csv/song_list.csv");
    std::string header, line;
    std::getline(in, header);
    std::vector<std::string> rows;
    while (std::getline(in, line)) rows.push_back(line.substr(line.find(',')));
    fs::create_directories(root / "Resources/csv");
    std::ofstream out(root / "Resources/csv/song_list.csv");
    out << header << "\n";
    for (int i = 0; i < n; ++i) out << 10000 + i << rows[static_cast<std::size_t>(i) % rows.size()] << "\n";
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

void BM_SongListFling(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    testing_support::TempDir overlay;
    testing_support::GameOptions o;
    if (songs > 0) {
        WriteLongTable(overlay.path(), songs);
        o.resourcesOverlay = overlay.path();
    }
    auto game = std::make_unique<testing_support::Game>(o);
    game->Frames(2);
    // Opening the list from nothing (start-up opened it with everything else): built from its
    // template, the rows made and bound, then the frame that lays them out.
    SongViewCtrl::Instance().DisposeFrom();
    const auto o0 = std::chrono::steady_clock::now();
    SongViewCtrl::Instance().OpenFrom();
    const auto o1 = std::chrono::steady_clock::now();
    eng::FrameLoop::Get().Frame();
    const auto o2 = std::chrono::steady_clock::now();
    SongView* view = SongViewCtrl::Instance().ViewAs<SongView>();
    if (!view || !view->isOpen()) {
        state.SkipWithError("the song list did not open");
        return;
    }
    M_VerticalScrollRect& list = *view->scrollRect;
    const int last = static_cast<int>(view->songsData.size()) - 1;
    auto atEnd = [&](bool down) {
        const VerticalItem* e = list.EndItem();
        return down ? e && e->dataIndex == last : list.FirstItem && list.FirstItem->dataIndex == 0;
    };
    std::vector<double> ms;
    std::vector<long long> allocs;
    // One round trip: flung again whenever it slows, until each end is reached and at rest.
    auto roundTrip = [&](bool measure) {
        for (const float speed : {7000.0f, -7000.0f}) {
            bool reached = false;
            for (int f = 0; f < 20000; ++f) {
                reached = reached || atEnd(speed > 0);
                if (reached && list.m_Velocity == 0) break;
                if (!reached && f % 15 == 0) list.m_Velocity = speed;
                const long long a0 = testing_support::HeapAllocations();
                const auto t0 = std::chrono::steady_clock::now();
                eng::FrameLoop::Get().Frame();
                const auto t1 = std::chrono::steady_clock::now();
                if (!measure) continue;
                allocs.push_back(testing_support::HeapAllocations() - a0);
                ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        }
    };
    roundTrip(false);  // the rows are made and their texts sized
    for (auto _ : state) roundTrip(true);
    if (!ms.empty()) {
        long long total = 0, framesWith = 0;
        for (long long a : allocs) {
            total += a;
            framesWith += a > 0 ? 1 : 0;
        }
        state.counters["songs"] = static_cast<double>(view->songsData.size());
        state.counters["frames"] = static_cast<double>(ms.size());
        state.counters["median_ms"] = Quantile(ms, 0.5);
        state.counters["p99_ms"] = Quantile(ms, 0.99);
        state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
        state.counters["allocs_per_frame"] = static_cast<double>(total) / static_cast<double>(allocs.size());
        state.counters["frames_allocating"] = static_cast<double>(framesWith);
        state.counters["rows_made"] = list.rowsCreated();
        state.counters["open_ms"] = std::chrono::duration<double, std::milli>(o1 - o0).count();
        state.counters["first_frame_ms"] = std::chrono::duration<double, std::milli>(o2 - o1).count();
    }
    game.reset();
    eng::ResetAll();
}
// 0: the packed table; 1000: a long one.
BENCHMARK(BM_SongListFling)->Arg(0)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
