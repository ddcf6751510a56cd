// The song server with slow clients connected: how long a good request (the time service,
// through the game's HTTP client) takes while N connections each send one byte of a request
// every 2 s, and connect again whenever the server drops them. N = 0 is the baseline.
// Counters: the mean, 99th percentile and longest answer in ms, the slow connections open at
// the end, and how many the server dropped for taking too long.
//
// And the song server against nginx (when it is installed) on the same files, side by side:
// 32 kept-alive connections fetching a 64 KiB and a 2 MiB file for 5 s each. Counters:
// requests a second, the 99th percentile answer in ms, and for ours the ratio to nginx.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/http.h"
#include "engine/net/md5.h"
#include "engine/storage.h"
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

// One kept-alive connection's loop: request, read the head and Content-Length bytes, again.
struct LoadResult {
    std::uint64_t requests = 0, failures = 0;
    std::vector<double> ms;
};

LoadResult Load(int port, const std::string& path, int connections, double seconds) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::mutex mu;
    LoadResult all;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c)
        threads.emplace_back([&] {
            LoadResult mine;
            std::string buf;
            buf.resize(1 << 20);
            int fd = -1;
            while (Clock::now() < until) {
                if (fd < 0 && (fd = Connect(port)) < 0) {
                    ++mine.failures;
                    continue;
                }
                const auto t0 = Clock::now();
                bool ok =
                    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
                std::string head;
                std::size_t body = 0, got = 0;
                bool inBody = false;
                while (ok) {
                    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
                    if (n <= 0) {
                        ok = false;
                        break;
                    }
                    if (!inBody) {
                        head.append(buf.data(), static_cast<std::size_t>(n));
                        const std::size_t end = head.find("\r\n\r\n");
                        if (end == std::string::npos) continue;
                        const std::size_t cl = head.find("Content-Length: ");
                        body = cl == std::string::npos ? 0 : std::stoull(head.substr(cl + 16));
                        got = head.size() - end - 4;
                        inBody = true;
                        ok = head.rfind("HTTP/1.1 200", 0) == 0;
                    } else {
                        got += static_cast<std::size_t>(n);
                    }
                    if (got >= body) break;
                }
                if (!ok) {
                    ++mine.failures;
                    ::close(fd);
                    fd = -1;
                    continue;
                }
                if (head.find("Connection: close") != std::string::npos) {
                    ::close(fd);
                    fd = -1;
                }
                ++mine.requests;
                mine.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            if (fd >= 0) ::close(fd);
            std::lock_guard lock(mu);
            all.requests += mine.requests;
            all.failures += mine.failures;
            all.ms.insert(all.ms.end(), mine.ms.begin(), mine.ms.end());
        });
    for (auto& t : threads) t.join();
    std::sort(all.ms.begin(), all.ms.end());
    return all;
}

std::string Which(const char* program) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/usr/local/bin/"})
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return std::string(dir) + program;
    return {};
}

// nginx on a free port over root, its own files in dir; stopped with the object.
class Nginx {
public:
    Nginx(const fs::path& root, const fs::path& dir) {
        const std::string bin = Which("nginx");
        if (bin.empty()) return;
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::close(probe);
        std::ofstream(dir / "nginx.conf")
            << "worker_processes 2;\ndaemon off;\npid " << (dir / "nginx.pid").string() << ";\nerror_log "
            << (dir / "error.log").string()
            << ";\nevents { worker_connections 1024; }\nhttp { access_log off; sendfile on; tcp_nopush on; "
               "keepalive_requests 100;\n"
            << "client_body_temp_path " << dir.string() << "; proxy_temp_path " << dir.string()
            << "; fastcgi_temp_path " << dir.string() << "; uwsgi_temp_path " << dir.string() << "; scgi_temp_path "
            << dir.string() << ";\n"
            << "server { listen 127.0.0.1:" << port_ << "; root " << root.string() << "; } }\n";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(bin.c_str(), bin.c_str(), "-q", "-p", dir.c_str(), "-c", (dir / "nginx.conf").c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            const int fd = Connect(port_);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        port_ = 0;
    }
    ~Nginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

std::map<std::int64_t, double> gNginxRate;  // file size → nginx's requests a second

// range(0): 0 the song server, 1 nginx; range(1): the file's size.
void BM_ServeAgainstNginx(benchmark::State& state) {
    const bool nginx = state.range(0) == 1;
    const auto size = static_cast<std::size_t>(state.range(1));
    std::string tmpl = (fs::temp_directory_path() / "laneshot-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    const fs::path root = dir / "root";
    std::string file(size, '\0');
    for (std::size_t i = 0; i < size; ++i) file[i] = static_cast<char>(i * 131 % 251);
    eng::WriteFileAtomic(root / "mp3" / "2100.mp3", file);
    std::unique_ptr<songserver::SongServer> ours;
    std::unique_ptr<Nginx> theirs;
    int port = 0;
    std::string path = "/mp3/2100.mp3";
    if (nginx) {
        theirs = std::make_unique<Nginx>(root, dir);
        port = theirs->port();
        if (!port) {
            state.SkipWithError("nginx is not installed or did not start");
            return;
        }
    } else {
        ours = std::make_unique<songserver::SongServer>(songserver::Options{.root = root, .key = "benchkey"});
        std::string err;
        if (!ours->Start(&err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        port = ours->port();
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M", &tm);
        path = std::string("/") + stamp + "/" + eng::net::Md5Hex(std::string("benchkey") + stamp + path) + path;
    }
    LoadResult r;
    for (auto _ : state) r = Load(port, path, 32, 5.0);
    const double rate = static_cast<double>(r.requests) / 5.0;
    state.counters["req_per_s"] = rate;
    state.counters["failures"] = static_cast<double>(r.failures);
    if (!r.ms.empty()) state.counters["p99_ms"] = r.ms[std::min(r.ms.size() - 1, r.ms.size() * 99 / 100)];
    if (nginx)
        gNginxRate[state.range(1)] = rate;
    else if (auto it = gNginxRate.find(state.range(1)); it != gNginxRate.end() && it->second > 0)
        state.counters["vs_nginx"] = rate / it->second;
    ours.reset();
    theirs.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// nginx first, so that each of ours is given as a ratio to it.
BENCHMARK(BM_ServeAgainstNginx)
    ->Args({1, 64 << 10})
    ->Args({0, 64 << 10})
    ->Args({1, 2 << 20})
    ->Args({0, 2 << 20})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Long enough for the slow clients to be dropped at the request limit (5 s) and come back.
BENCHMARK(BM_GoodRequestAmongSlowClients)->Arg(0)->Arg(200)->MinTime(12)->UseRealTime()->Unit(benchmark::kMillisecond);
