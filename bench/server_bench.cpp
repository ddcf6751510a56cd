// The song server with slow clients connected: how long a good request (the time service,
// through the game's HTTP client) takes while N connections each send one byte of a request
// every 2 s, and connect again whenever the server drops them. N = 0 is the baseline.
// Counters: the mean, 99th percentile and longest answer in ms, the slow connections open at
// the end, and how many the server dropped for taking too long.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <thread>
#include <vector>

#include "engine/net/http.h"
#include "libs/songserver/song_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// N connections that each send the next byte of a request every 2 s.
class SlowClients {
public:
    SlowClients(int port, int n) : port_(port), fds_(static_cast<std::size_t>(n), -1), sent_(fds_.size(), 0) {
        for (auto& fd : fds_) fd = Connect(port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowClients() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    int open() const { return open_; }

private:
    void Run() {
        static const std::string request = "GET /time HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow\r\n\r\n";
        while (!stop_) {
            int open = 0;
            for (std::size_t i = 0; i < fds_.size(); ++i) {
                int& fd = fds_[i];
                const char c = request[sent_[i] % request.size()];
                if (fd < 0 || ::send(fd, &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                    // Dropped by the server: come back.
                    if (fd >= 0) ::close(fd);
                    fd = Connect(port_);
                    sent_[i] = 0;
                    continue;
                }
                ++sent_[i];
                ++open;
            }
            open_ = open;
            for (int t = 0; t < 20 && !stop_; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    int port_;
    std::vector<int> fds_;
    std::vector<std::size_t> sent_;
    std::atomic<bool> stop_{false};
    std::atomic<int> open_{0};
    std::thread thread_;
};

void BM_GoodRequestAmongSlowClients(benchmark::State& state) {
    std::string tmpl = (fs::temp_directory_path() / "laneshot-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(tmpl.data());
    songserver::SongServer server({.root = root, .key = "benchkey"});
    std::string err;
    if (!server.Start(&err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    SlowClients slow(server.port(), static_cast<int>(state.range(0)));
    // Let every slow client get its first byte in.
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0) ? 500 : 0));
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto r = eng::net::HttpRequest::Get(server.timeUrl(), {.timeoutMs = 30000});
        r->Send();
        while (!r->isDone()) {
            eng::net::Http::Wait(1);
            eng::net::Http::Pump();
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (r->responseCode() != 200) {
            state.SkipWithError(("no answer: " + r->error()).c_str());
            break;
        }
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    if (!ms.empty()) {
        state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["max_ms"] = ms.back();
    }
    state.counters["slow_open"] = slow.open();
    state.counters["dropped"] = static_cast<double>(server.dropped());
    server.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

// Long enough for the slow clients to be dropped at the request limit (5 s) and come back.
BENCHMARK(BM_GoodRequestAmongSlowClients)->Arg(0)->Arg(200)->MinTime(12)->UseRealTime()->Unit(benchmark::kMillisecond);
