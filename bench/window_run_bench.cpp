// The game in a window as a player runs it (SDL's offscreen driver and Mesa's software OpenGL,
// so it runs on any machine; the music on SDL's dummy output):
// - WindowedRun: a whole song played by the bot on the wall clock with the host's own pacing.
//   Counters: the presented frame intervals' 99th percentile and maximum (the histogram and
//   the longest gaps with their time in the run and where their time went are printed), the
//   frames over 34 ms, the resident memory once the song is over (and the most seen while it
//   played) and the pictures the driver holds a copy of. What is resident is printed by
//   mapping, with the allocator's figures; TRIM_PROBE=1 also prints it once the allocator has
//   given its free pages back. (The allocator's "held free" counts pages already given back
//   too.)
// - StartupToMainMenu: the game started as a process, from its start until the main menu has
//   been drawn (a script waits for it and writes a dump; the dump's appearance is the end).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/bot/Autoplay.h"
#include "engine/gfx/renderer.h"
#include "engine/loop.h"
#include "tests/support/game_fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A returning player past the tutorial.
void Player(const fs::path& data) {
    fs::create_directories(data / "json");
    std::ofstream(data / "json/userData.json")
        << R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1, "FirstDifficulty": 1,
               "songDatas": [{"songID": 2016, "Stars": 1, "topScore": 0, "difficultyModle": 0}]})";
}

double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// What is resident, by mapping: each file's pages under its name, anonymous memory as "[anon]"
// (the heap and every allocator's arenas, the game's and the driver's alike), largest first.
void PrintResidentByMapping() {
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, double> kb;
    std::string line, current = "[anon]";
    while (std::getline(smaps, line)) {
        if (line.empty()) continue;
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
            line.find(':') > line.find(' ')) {
            // "start-end perms offset dev inode [path]"
            std::istringstream in(line);
            std::string range, perms, offset, dev, inode, path;
            in >> range >> perms >> offset >> dev >> inode;
            std::getline(in, path);
            path.erase(0, path.find_first_not_of(' '));
            if (path.empty() || path == "[heap]") path = "[anon]";
            const std::size_t slash = path.rfind('/');
            current = slash == std::string::npos ? path : path.substr(slash + 1);
        } else if (line.rfind("Rss:", 0) == 0) {
            kb[current] += std::strtod(line.c_str() + 4, nullptr);
        }
    }
    std::vector<std::pair<double, std::string>> sorted;
    for (const auto& [name, k] : kb) sorted.push_back({k, name});
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("resident after the song, by mapping (MB):");
    for (std::size_t i = 0; i < sorted.size() && i < 10; ++i)
        std::printf(" %s %.1f", sorted[i].second.c_str(), sorted[i].first / 1024);
    std::printf("\n");
    // Of the anonymous memory, what the allocator has handed out and still holds free.
    const struct mallinfo2 m = mallinfo2();
    std::printf("allocator: in use %.1f MB (of which mapped blocks %.1f MB), held free %.1f MB\n",
                static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0, static_cast<double>(m.hblkhd) / 1048576.0,
                static_cast<double>(m.fordblks) / 1048576.0);
}

// Where one frame's time went: between frames (the bot's task), each phase of the frame loop,
// and the renderer's work on pictures.
struct FrameCost {
    double outsideMs = 0;
    double phaseMs[11] = {};
    eng::gfx::PictureWork pictures;
    std::size_t textureBytes = 0;  // the driver's copies of pictures after the frame
};

std::string Describe(const FrameCost& f) {
    char buf[96];
    std::string out;
    auto add = [&](const char* name, double ms) {
        if (ms < 2) return;
        std::snprintf(buf, sizeof buf, " %s %.1f", name, ms);
        out += buf;
    };
    add("between", f.outsideMs);
    for (int p = 0; p < 11; ++p) add(eng::FramePhaseName(static_cast<eng::FramePhase>(p)), f.phaseMs[p]);
    const eng::gfx::PictureWork& w = f.pictures;
    if (w.drawnUnready) {
        std::snprintf(buf, sizeof buf, " (%d pictures not ready: %.1f ms)", w.drawnUnready, w.unreadyMs);
        out += buf;
    }
    if (w.aheadMs >= 1) {
        std::snprintf(buf, sizeof buf, " (handing over ahead %.1f ms)", w.aheadMs);
        out += buf;
    }
    if (w.released) {
        std::snprintf(buf, sizeof buf, " (%d released)", w.released);
        out += buf;
    }
    return out;
}

void WindowedRun(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing_support::TempDir data;
    Player(data.path());
    testing_support::Game game({.dataDir = data.path(), .window = true, .wallClock = true});
    if (game.frameHost().headless()) return state.SkipWithError("no offscreen OpenGL");
    std::vector<double> intervals;
    std::vector<double> playRss;  // resident while the run's frames were drawn, sampled once a second
    std::vector<FrameCost> costs;
    eng::gfx::Renderer* renderer = game.frameHost().renderer();
    FrameCost cost;
    Clock::time_point phaseStart{};
    int phase = -1;
    auto closePhase = [&](Clock::time_point now) {
        if (phase >= 0) cost.phaseMs[phase] += std::chrono::duration<double, std::milli>(now - phaseStart).count();
    };
    eng::FrameLoop::Get().onPhase = [&](eng::FramePhase p) {
        const auto now = Clock::now();
        closePhase(now);
        phase = static_cast<int>(p);
        phaseStart = now;
    };
    for (auto _ : state) {
        intervals.clear();
        costs.clear();
        AutoplayOptions o;
        o.song = 2016;
        o.longMode = true;
        Clock::time_point last{};
        const auto started = Clock::now();
        std::string err;
        auto run = Autoplay::Run(o, eng::FrameLoop::Get().clock(), &err);
        const int status = eng::DriveTask(run, [&] {
            Autoplay::BeforeFrame();
            const auto begin = Clock::now();
            if (last != Clock::time_point{})
                cost.outsideMs = std::chrono::duration<double, std::milli>(begin - last).count();
            const bool more = eng::FrameLoop::Get().Frame();
            const auto now = Clock::now();
            closePhase(now);
            phase = -1;
            if (renderer) {
                cost.pictures = renderer->pictureWork();
                cost.textureBytes = renderer->textureBytes();
            }
            if (last != Clock::time_point{}) {
                intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
                costs.push_back(cost);
                if (intervals.size() % 60 == 1) playRss.push_back(ResidentMb());
            }
            cost = {};
            last = now;
            return more && now - started < std::chrono::minutes(4);
        });
        if (status != 0) return state.SkipWithError(err.c_str());
    }
    eng::FrameLoop::Get().onPhase = nullptr;
    if (intervals.empty()) return state.SkipWithError("no frames");
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double p99 =
        sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(std::ceil(0.99 * sorted.size())) - 1)];
    double sum = 0;
    int over34 = 0;
    for (double ms : intervals) {
        sum += ms;
        over34 += ms > 34;
    }
    state.counters["p99IntervalMs"] = p99;
    state.counters["maxIntervalMs"] = sorted.back();
    state.counters["medianIntervalMs"] = sorted[sorted.size() / 2];
    state.counters["framesOver34Ms"] = over34;
    state.counters["frames"] = static_cast<double>(intervals.size());
    state.counters["runSeconds"] = sum / 1000;
    state.counters["rssMb"] = ResidentMb();
    if (!playRss.empty()) {
        // The most at any time (the run's start, before the menus' pictures are given back), and
        // the middle of the song.
        state.counters["playRssMaxMb"] = *std::max_element(playRss.begin(), playRss.end());
        state.counters["playRssMidRunMb"] = playRss[playRss.size() / 2];
    }
    if (getenv("TRIM_PROBE")) {
        malloc_trim(0);
        std::printf("resident after giving the allocator's free pages back: %.1f MB\n", ResidentMb());
    }
    if (const eng::gfx::Renderer* r = game.frameHost().renderer()) {
        constexpr double kMb = 1024.0 * 1024.0;
        state.counters["texturesMb"] = static_cast<double>(r->textureBytes()) / kMb;
        // Mid-song (the menus' pictures given back) and the most at any time.
        std::size_t peak = 0;
        for (const FrameCost& c : costs) peak = std::max(peak, c.textureBytes);
        state.counters["texturesMbMidRun"] = static_cast<double>(costs[costs.size() / 2].textureBytes) / kMb;
        state.counters["texturesMbPeak"] = static_cast<double>(peak) / kMb;
    }
    PrintResidentByMapping();
    // HEAP_PROBE_EXIT=1 ends the process here, the game still up: under heaptrack, what it
    // then reports as leaked is what the process held after the song (heaptrack_print -l).
    if (getenv("HEAP_PROBE_EXIT")) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    // The longest gaps and when in the run they came (seconds from its first frame).
    std::vector<std::size_t> longest(intervals.size());
    for (std::size_t i = 0; i < longest.size(); ++i) longest[i] = i;
    const std::size_t shown = std::min<std::size_t>(8, longest.size());
    std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(shown), longest.end(),
                      [&](std::size_t a, std::size_t b) { return intervals[a] > intervals[b]; });
    std::vector<double> at(intervals.size());
    double elapsed = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) at[i] = (elapsed += intervals[i]) / 1000;
    std::printf("longest frame gaps (ms at s):");
    for (std::size_t i = 0; i < shown; ++i) std::printf(" %.1f at %.2f", intervals[longest[i]], at[longest[i]]);
    std::printf("\n");
    for (std::size_t i = 0; i < shown; ++i)
        std::printf("  %.1f ms at %.2f s:%s\n", intervals[longest[i]], at[longest[i]],
                    Describe(costs[longest[i]]).c_str());
    // Histogram of presented intervals, 2 ms wide.
    std::vector<int> bins(21, 0);
    for (double ms : intervals) ++bins[std::min<std::size_t>(20, static_cast<std::size_t>(ms / 2))];
    std::printf("frame intervals of a windowed run (%zu frames):\n", intervals.size());
    for (std::size_t i = 0; i < bins.size(); ++i) {
        if (!bins[i]) continue;
        if (i < 20)
            std::printf("  %2zu-%2zu ms %6d\n", i * 2, i * 2 + 2, bins[i]);
        else
            std::printf("  >=40 ms  %6d\n", bins[i]);
    }
}
BENCHMARK(WindowedRun)->Iterations(1)->Unit(benchmark::kSecond);

void StartupToMainMenu(benchmark::State& state) {
    testing_support::TempDir work;
    const fs::path data = work.path() / "data", dump = work.path() / "menu.json";
    Player(data);
    std::ofstream(work.path() / "settings.json") << "{}";
    std::ofstream(work.path() / "script.json")
        << R"([{"wait_for": {"screen": "MainView", "open": true}, "timeout_ms": 10000}, {"dump": ")" << dump.string()
        << R"("}, {"quit": true}])";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string launcher = testing_support::LauncherPath().string();
    const std::string settings = (work.path() / "settings.json").string(),
                      script = (work.path() / "script.json").string(), dataDir = data.string();
    std::vector<double> ms;
    for (auto _ : state) {
        fs::remove(dump);
        const char* argv[] = {launcher.c_str(), "--data-dir", dataDir.c_str(), "--settings",
                              settings.c_str(), "--script",   script.c_str(),  nullptr};
        const auto t0 = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, launcher.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return state.SkipWithError("cannot start the game");
        // The dump is written the frame after the menu was first drawn.
        while (!fs::exists(dump) && Clock::now() - t0 < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        int st = 0;
        waitpid(pid, &st, 0);
        if (!fs::exists(dump)) return state.SkipWithError("the main menu never showed");
        state.SetIterationTime(took);
        ms.push_back(took * 1000);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["startupMs"] = ms[ms.size() / 2];
}
BENCHMARK(StartupToMainMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
