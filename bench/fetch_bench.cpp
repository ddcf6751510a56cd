// A 5 MB song downloaded from the loopback song server while the frame loop runs at 60 fps:
// throughput, and the longest frame with and without the download running. Frames are paced
// on the wall clock; the download runs only through the per-frame network pump.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/StartupScene.h"
#include "engine/backend/headless/headless_host.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "libs/songserver/song_server.h"
#include "music/UrlPath.h"
#include "music/WebLoadMgr.h"
#include "tests/support/mp3_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path MakeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "laneshot-bench-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
}

struct Paced {
    double maxFrameMs = 0;
    double lastFrameMs = 0;  // the frame that saw done() become true
    double maxBeforeLastMs = 0;
    int frames = 0;
};

// Runs frames at 60 fps until done() or the frame limit; records the longest frame.
template <class Done>
Paced RunAt60(Done done, int limit) {
    Paced p;
    const auto step = std::chrono::microseconds(16667);
    auto next = Clock::now();
    while (p.frames < limit && !done()) {
        const auto t0 = Clock::now();
        eng::FrameLoop::Get().Frame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        p.maxBeforeLastMs = p.maxFrameMs;
        p.maxFrameMs = std::max(p.maxFrameMs, ms);
        p.lastFrameMs = ms;
        if (std::getenv("FETCH_BENCH_TRACE")) std::fprintf(stderr, "frame %d %.3f ms\n", p.frames, ms);
        ++p.frames;
        next += step;
        std::this_thread::sleep_until(next);
    }
    return p;
}

void BM_DownloadFiveMegabytesAt60Fps(benchmark::State& state) {
    const fs::path songs = MakeTempDir(), data = MakeTempDir();
    const std::string song = testing_support::MakeMp3(5 << 20);
    eng::WriteFileAtomic(songs / "mp3" / "3001.mp3", song);
    songserver::Options o;
    o.root = songs;
    o.key = "benchkey";
    songserver::SongServer server(o);
    std::string err;
    if (!server.Start(&err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    eng::Settings::Set("songServerBaseUrl", server.baseUrl());
    eng::Settings::Set("signingKey", "benchkey");
    eng::Storage::SetDataDir(data, &err);
    eng::Resources::SetRoots(LANESHOT_BENCH_ASSETS);
    eng::HeadlessHost host(60);
    eng::FrameLoop::Get().SetHost(&host);
    BuildStartupScene();
    RunAt60([] { return false; }, 30);  // start-up settles

    const std::string url = UrlPath::Instance().SignedUrl(UrlPath::FallbackStamp(), 3001, false);
    double idleMax = 0, transferMax = 0, writeMax = 0, seconds = 0;
    for (auto _ : state) {
        idleMax = std::max(idleMax, RunAt60([] { return false; }, 60).maxFrameMs);
        std::error_code ec;
        fs::remove(data / "mp3" / "3001.mp3", ec);
        bool finished = false;
        WebLoadMgr::Instance().LoadFile(3001, url, [&](int) { finished = true; });
        const auto t0 = Clock::now();
        const Paced busy = RunAt60([&] { return finished; }, 600);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        transferMax = std::max(transferMax, busy.maxBeforeLastMs);
        writeMax = std::max(writeMax, busy.lastFrameMs);
        if (!finished) state.SkipWithError("download did not finish");
        WebLoadMgr::Instance().RemoveWebLoad(3001);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(song.size()));
    state.counters["MB_per_s_at_60fps"] =
        static_cast<double>(song.size()) * static_cast<double>(state.iterations()) / seconds / 1e6;
    state.counters["max_frame_ms_idle"] = idleMax;
    // While bytes arrive, and the one frame that writes the finished file (atomic write + fsync).
    state.counters["max_frame_ms_transfer"] = transferMax;
    state.counters["frame_ms_file_write"] = writeMax;
    state.counters["added_ms_transfer"] = transferMax - idleMax;
    eng::FrameLoop::Get().SetHost(nullptr);
    eng::ResetAll();
    std::error_code ec;
    fs::remove_all(songs, ec);
    fs::remove_all(data, ec);
}
BENCHMARK(BM_DownloadFiveMegabytesAt60Fps)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
