#pragma once
// The song server's connection intake. cpp-httplib gives each connection a worker thread for
// as long as the client takes to send its request, so a few clients that send slowly, or not
// at all, hold every worker and nobody else is answered. Here one thread accepts the
// connections and collects each request (head and body) without blocking, within a time
// limit counted from the connection's start; only a complete request goes to one of a fixed
// number of workers, which answers it through cpp-httplib's own request handling (routes,
// parsing, responses). A connection kept alive then goes back to the intake, which waits for
// its next request as for a new one (its idle time limited); otherwise it is closed.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "libs/songserver/song_server.h"

namespace songserver {

class HttpFront : public httplib::Server {
public:
    explicit HttpFront(IntakeLimits limits = {});
    ~HttpFront() override;

    // Binds host:port (0: a free one); the port, or -1 with a reason.
    int Bind(const std::string& host, int port, std::string* error);
    // Starts the intake thread and the workers.
    void Run();
    void Stop();
    // What a client that sends these bytes at once and then waits receives: the answer, or the
    // intake's refusal (408 when the request never completes). No sockets; for tests and fuzzing.
    std::string Answer(std::string_view request);
    // Connections closed unanswered: too slow, too large, malformed, or over a limit.
    std::uint64_t dropped() const { return dropped_; }

private:
    struct Pending {
        int fd;
        std::string received;
        std::int64_t deadlineMs;
        int served = 0;  // requests answered on this connection so far
    };
    struct Ready {
        int fd;
        std::string request;
        std::string rest;  // bytes after the request (a pipelined next one)
        int served = 0;
    };
    void Intake();
    void Work();
    // Answers the request; true when the connection stays open for another.
    bool Serve(int fd, const std::string& request, bool last);
    void KeepAlive(Pending p);
    void Refuse(int fd, int status);
    void Hand(Ready r);

    static constexpr int kFastNextMs = 2;
    IntakeLimits limits_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    std::thread intake_;
    std::vector<std::thread> workers_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Ready> queue_;
    std::deque<Pending> returned_;  // kept-alive connections, back from the workers
    std::set<int> serving_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace songserver
