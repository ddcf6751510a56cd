/*
 * Serves HTTP by doing the socket work itself and giving cpp-httplib whole requests to process.
 * One intake thread accepts connections and collects their bytes until ScanRequest finds a
 * complete request, then queues it; worker threads run the handlers and write the answers, and a
 * connection kept alive travels back through returned_ and the wake pipe. A descriptor has one
 * owner at a time: the intake's pending list, the queue, a worker or returned_. mu_ guards what
 * the threads exchange: queue_, returned_, serving_ and stopping_. Bind comes before Run, and Stop
 * joins all the threads before it closes what is left.
 */
#include "libs/songserver/http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

namespace songserver {

namespace {

// The steady clock keeps deadlines right when the system's wall time is changed.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips '\r' at the back too, since header lines are split at '\n' and may still end in one. The
// result points into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

const char* Reason(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// The zero length tells the client that nothing follows, so it need not wait for a body.
std::string RefusalText(int status) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A request already received whole: reads serve it and then end, so nothing ever waits for
// more from the client.
class WholeRequestStream : public httplib::Stream {
public:
    // Holds only a view: the request text must outlive the stream.
    explicit WholeRequestStream(std::string_view request) : request_(request) {}
    bool is_readable() const override { return pos_ < request_.size(); }
    ssize_t read(char* ptr, size_t size) override {
        // pos_ never passes the end, so the subtraction cannot wrap; at the end n is 0, which
        // reads as end of stream.
        const std::size_t n = std::min(size, request_.size() - pos_);
        std::memcpy(ptr, request_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

private:
    std::string_view request_;
    std::size_t pos_ = 0;
};

// ... answered on its socket.
class SocketAnswerStream final : public WholeRequestStream {
public:
    // Borrows the descriptor; closing it stays with the worker.
    SocketAnswerStream(int fd, std::string_view request, int writeStallMs)
        : WholeRequestStream(request), fd_(fd), writeStallMs_(writeStallMs) {}
    bool is_writable() const override { return WaitWritable(); }
    // The answer's head said "Connection: close" (a handler asked for it): the connection
    // must end after this answer.
    bool closeAsked() const { return closeAsked_; }
    // Sends all the bytes or returns -1. The stall limit applies to each wait for buffer space,
    // not to the whole answer, so a large answer to a client that keeps reading may take longer.
    ssize_t write(const char* ptr, size_t size) override {
        if (!headDone_) WatchHead(std::string_view(ptr, size));
        std::size_t done = 0;
        while (done < size) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
            // SIGPIPE, which by default ends the process.
            const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitWritable()) return -1;
            } else {
                return -1;
            }
        }
        return static_cast<ssize_t>(done);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(&::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(&::getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    // Gathers the start of the answer, which may arrive in several writes, until the blank line or
    // kHeadWatch bytes, and then looks once for the close header.
    void WatchHead(std::string_view bytes) {
        // Takes no more than still fits: with 16000 bytes held, at most 384 more are added.
        head_.append(bytes.substr(0, std::min(bytes.size(), kHeadWatch - std::min(kHeadWatch, head_.size()))));
        const std::size_t end = head_.find("\r\n\r\n");
        if (end == std::string::npos && head_.size() < kHeadWatch) return;
        headDone_ = true;
        // end + 2 keeps the line break of the last header, so the search below also matches when
        // "Connection: close" is that last one.
        std::string lower = head_.substr(0, end == std::string::npos ? head_.size() : end + 2);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        closeAsked_ = lower.find("\r\nconnection: close\r\n") != std::string::npos;
        head_.clear();
    }
    static constexpr std::size_t kHeadWatch = 16 * 1024;
    std::string head_;
    bool headDone_ = false, closeAsked_ = false;

    // False on a timeout, an error or a hang-up alike; write then gives the answer up.
    bool WaitWritable() const {
        pollfd p{fd_, POLLOUT, 0};
        int rc;
        do rc = ::poll(&p, 1, writeStallMs_);
        while (rc < 0 && errno == EINTR);
        return rc > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP));
    }
    // Takes getpeername or getsockname, which share a signature. If the call fails, ip stays empty
    // and port 0.
    void Address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        // Large enough for an IPv4 or an IPv6 address; the family filled in says which one it is.
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        ip.clear();
        port = 0;
        if (get(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
        char host[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
            ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
            ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
            port = ntohs(v6->sin6_port);
        }
        ip = host;
    }

    int fd_;
    int writeStallMs_;
};

// ... answered into a string.
class MemoryAnswerStream final : public WholeRequestStream {
public:
    using WholeRequestStream::WholeRequestStream;
    bool is_writable() const override { return true; }
    ssize_t write(const char* ptr, size_t size) override {
        answer.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    // There is no connection behind this stream, so no descriptor to give.
    socket_t socket() const override { return INVALID_SOCKET; }
    std::string answer;
};

}  // namespace

// Decides from the bytes so far whether a request is whole, must be refused or needs more. It
// keeps no state and starts from the top on each call, so it does not matter how the network split
// the request.
RequestExtent ScanRequest(std::string_view received, const IntakeLimits& limits) {
    RequestExtent r;
    auto refuse = [&](int status) {
        r.state = RequestExtent::Refused;
        r.status = status;
        return r;
    };
    const std::size_t crlf = received.find("\r\n\r\n");
    const std::size_t lf = received.find("\n\n");
    // Accepts a blank line in either style, whichever ends first. npos is the largest value, so
    // min ignores a style that was not found. "GET / HTTP/1.1\r\n\r\n" has its blank line at 14
    // and ends at 18.
    const std::size_t headEnd = std::min(crlf == std::string_view::npos ? std::string_view::npos : crlf + 4,
                                         lf == std::string_view::npos ? std::string_view::npos : lf + 2);
    // Without an end of head the request may still grow, but not past the limit.
    if (headEnd == std::string_view::npos) return received.size() > limits.maxHeadBytes ? refuse(431) : r;
    if (headEnd > limits.maxHeadBytes) return refuse(431);

    std::string_view head = received.substr(0, headEnd);
    std::size_t body = 0;
    bool sawLength = false;
    // Dropped so that a colon in the URL is not taken for a header's.
    head.remove_prefix(std::min(head.size(), head.find('\n') + 1));  // the request line
    while (!head.empty()) {
        const std::size_t nl = head.find('\n');
        const std::string_view line = head.substr(0, nl);
        head.remove_prefix(nl == std::string_view::npos ? head.size() : nl + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        // Such a body has no length in the head, and without one the end of the request cannot be
        // found here.
        if (name == "transfer-encoding") return refuse(411);
        if (name != "content-length") continue;
        // 18 digits always fit in 64 bits, so the conversion below cannot overflow or throw.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refuse(400);
        const std::size_t n = std::stoull(std::string(value));
        // Two different lengths would leave the end of the body open to two readings; a repeated
        // equal one is accepted.
        if (sawLength && n != body) return refuse(400);
        sawLength = true;
        body = n;
    }
    // Tested before the body is waited for, so a request too large is refused from its head alone.
    if (body > limits.maxBodyBytes) return refuse(413);
    if (received.size() < headEnd + body) return r;
    r.state = RequestExtent::Complete;
    // With a head of 120 bytes and a length of 30 this is 150; bytes after that belong to the next
    // request.
    r.bytes = headEnd + body;
    return r;
}

// cpp-httplib's handlers stop sending an answer once the server's own listening socket is
// gone, which it takes as shutting down. We do the listening, so the field only says whether
// we serve: any value but INVALID_SOCKET (never a descriptor; httplib only compares it).
constexpr socket_t kServing = std::numeric_limits<socket_t>::max();

// httplib takes whole seconds, so the idle time is rounded up and is at least 1: 2500 ms becomes
// 3.
HttpFront::HttpFront(IntakeLimits limits) : limits_(limits) {
    svr_sock_ = kServing;
    // What the Keep-Alive header tells clients.
    set_keep_alive_timeout(std::max(1, (limits_.keepAliveMs + 999) / 1000));
    set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, limits_.maxRequestsPerConnection)));
}

HttpFront::~HttpFront() { Stop(); }

// Opens the listening socket and returns its port, or -1 with a reason. Nothing is accepted until
// Run starts the intake.
int HttpFront::Bind(const std::string& host, int port, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + why;
        return -1;
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        return fail(::gai_strerror(rc));
    std::string why = "no address";
    // Tries the addresses in turn until one listens; if none does, the reason of the last failed
    // bind or listen is reported.
    for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
        // Non-blocking, so the intake's accept loop ends when no client is left waiting.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
            listenFd_ = fd;
        } else {
            // Read before the close, which may overwrite errno.
            why = std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listenFd_ < 0) return fail(why);
    // Asks the system for the port, since with port 0 only it knows which one was chosen.
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    return a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

// Does nothing without a bound socket or when already running.
void HttpFront::Run() {
    if (listenFd_ < 0 || intake_.joinable()) return;
    // If the pipe fails, poll skips the -1 descriptor and the intake still looks at returned_ at
    // least once a second.
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    intake_ = std::thread([this] { Intake(); });
    for (int i = 0; i < std::max(1, limits_.workers); ++i) workers_.emplace_back([this] { Work(); });
}

void HttpFront::Stop() {
    svr_sock_ = INVALID_SOCKET;
    {
        // The flag changes under the lock, so a worker about to wait cannot miss it. Connections
        // being served are shut down and not closed, because their workers still own the
        // descriptors.
        std::lock_guard lock(mu_);
        stopping_ = true;
        // Writes in progress end at once.
        for (int fd : serving_) ::shutdown(fd, SHUT_RDWR);
    }
    cv_.notify_all();
    if (wake_[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
    // All threads must end before the containers are emptied without the lock, and before the pipe
    // closes, as workers write to it.
    if (intake_.joinable()) intake_.join();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    workers_.clear();
    for (const Ready& r : queue_) ::close(r.fd);
    queue_.clear();
    for (const Pending& p : returned_) ::close(p.fd);
    returned_.clear();
    // Setting -1 makes a second Stop, such as the destructor's, skip descriptors already closed.
    auto closeFd = [](int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    };
    closeFd(listenFd_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

// Makes one attempt that does not wait, so a client that is not reading may miss the answer.
// Closes the descriptor; callers must not use it afterwards.
void HttpFront::Refuse(int fd, int status) {
    const std::string text = RefusalText(status);
    [[maybe_unused]] const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    ++dropped_;
}

// Takes the connection over in either case: it is queued, or refused when the queue is full or the
// server is stopping. The refusal is sent after the lock is released, so the workers need not wait
// for it.
void HttpFront::Hand(Ready r) {
    {
        std::lock_guard lock(mu_);
        if (!stopping_ && queue_.size() < limits_.maxQueued) {
            queue_.push_back(std::move(r));
            cv_.notify_one();
            return;
        }
    }
    Refuse(r.fd, 503);
}

// Runs on the intake thread alone, so pending needs no lock. Each pass polls, takes back
// kept-alive connections, reads, times out, closes the gaps and accepts new clients last.
void HttpFront::Intake() {
    std::deque<Pending> pending;  // in order of arrival
    std::vector<pollfd> fds;
    char buf[16 * 1024];
    // Room for the largest permitted request and one more buffer. Once this much has arrived,
    // ScanRequest finds either a whole request or a reason to refuse, so a connection cannot get
    // stuck at the cap.
    const std::size_t cap = limits_.maxHeadBytes + limits_.maxBodyBytes + sizeof buf;
    for (;;) {
        {
            std::lock_guard lock(mu_);
            if (stopping_) break;
        }
        const std::int64_t now = NowMs();
        int timeout = 1000;
        // Sleeps no longer than the nearest deadline: with 300 and 700 ms left the timeout is 300,
        // and a deadline already past gives 0.
        for (const Pending& p : pending)
            timeout = static_cast<int>(std::clamp<std::int64_t>(p.deadlineMs - now, 0, timeout));
        // Slot 0 is the wake pipe and slot 1 the listener, so pending[i] is at fds[i + 2] below.
        fds.assign({{wake_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}});
        for (const Pending& p : pending) fds.push_back({p.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;

        // Drained before the kept-alive connections are taken: a wake that comes after this
        // finds its connection on the next pass instead of being lost.
        if (fds[0].revents) {
            char drain[64];
            while (::read(wake_[0], drain, sizeof drain) > 0) {}
        }
        // Connections kept alive join the others; one may hold its next request already.
        std::vector<Pending> back;
        {
            std::lock_guard lock(mu_);
            back.assign(std::make_move_iterator(returned_.begin()), std::make_move_iterator(returned_.end()));
            returned_.clear();
        }
        const std::size_t before = pending.size();
        for (Pending& p : back) pending.push_back(std::move(p));
        // These were not part of the poll, so POLLIN is preset to have them read in this pass. The
        // sockets do not block, so an idle one just reports that nothing is there.
        for (std::size_t i = before; i < pending.size(); ++i) fds.push_back({pending[i].fd, POLLIN, POLLIN});

        // Read what came; a request that is complete goes to the workers.
        std::vector<bool> gone(pending.size(), false);
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (!fds[i + 2].revents) continue;
            Pending& p = pending[i];
            bool closed = false;
            while (p.received.size() < cap) {
                const ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
                if (n > 0) {
                    p.received.append(buf, static_cast<std::size_t>(n));
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // 0 means the client closed its sending side; EAGAIN only means nothing more is
                // there yet.
                closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                break;
            }
            // Scanned even after a close: a client may send a whole request, end its sending side
            // and still wait for the answer.
            const RequestExtent e = ScanRequest(p.received, limits_);
            if (e.state == RequestExtent::Complete) {
                // Bytes of a following request are copied out before the resize cuts them off.
                std::string rest = p.received.substr(e.bytes);
                p.received.resize(e.bytes);
                Hand({p.fd, std::move(p.received), std::move(rest), p.served});
            } else if (e.state == RequestExtent::Refused) {
                Refuse(p.fd, e.status);
            } else if (closed && p.served > 0 && p.received.empty()) {
                ::close(p.fd);  // a kept-alive client went away between requests: nothing lost
            } else if (closed) {
                Refuse(p.fd, 400);  // the client stopped sending halfway
            } else {
                continue;
            }
            gone[i] = true;
        }
        // Too slow: the request had its time.
        const std::int64_t later = NowMs();
        // Comes after the reading, so a request completed in this pass is served even if its
        // deadline has just passed.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (gone[i] || pending[i].deadlineMs > later) continue;
            // An idle kept-alive connection simply ends; one halfway through a request is late.
            if (pending[i].served > 0 && pending[i].received.empty())
                ::close(pending[i].fd);
            else
                Refuse(pending[i].fd, 408);
            gone[i] = true;
        }
        // Closes the gaps in place and keeps the order of arrival: of three with the second gone,
        // the third moves to index 1 and the size becomes 2.
        std::size_t keep = 0;
        // Never a move onto itself: that empties what a connection sent so far, and a request
        // whose head and body came in separate packets would then never complete.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (gone[i]) continue;
            if (keep != i) pending[keep] = std::move(pending[i]);
            ++keep;
        }
        pending.resize(keep);

        // New clients are added after the indexed loops, as they have no slot in fds until the
        // next pass.
        if (fds[1].revents) {
            for (;;) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                // An answer's last small piece goes at once, not after the client's delayed ack
                // of the one before (which a kept-alive connection would wait for every time).
                const int yes = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                // Full: the connection that has waited longest makes room.
                if (pending.size() >= limits_.maxPending) {
                    Refuse(pending.front().fd, 503);
                    pending.pop_front();
                }
                // The deadline covers the whole request from its acceptance; more bytes arriving
                // do not extend it.
                pending.push_back({fd, {}, later + limits_.requestMs});
            }
        }
    }
    for (const Pending& p : pending) ::close(p.fd);
}

// Takes one connection at a time from the queue, answers it and then passes it on: refused, kept
// alive or closed.
void HttpFront::Work() {
    for (;;) {
        Ready r;
        {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping wins over queued work; Stop closes the connections left in the queue.
            if (stopping_) return;
            r = std::move(queue_.front());
            queue_.pop_front();
            // Done under the same lock as the pop, so Stop finds the connection either in the
            // queue or among those being served.
            serving_.insert(r.fd);
        }
        int served = r.served;
        std::string request = std::move(r.request), rest = std::move(r.rest);
        bool open = true;
        int refusal = 0;
        // A client that sends its next request at once (as soon as it has the answer) is
        // served here without a trip through the intake; one that does not within
        // kFastNextMs goes back to the intake, so no client holds a worker by being slow.
        while (open && !request.empty()) {
            ++served;
            // The answer that reaches the limit is marked as the last: with a limit of 100, the
            // hundredth request ends the connection.
            open = Serve(r.fd, request, served >= limits_.maxRequestsPerConnection);
            request.clear();
            if (!open) break;
            // One time budget for the whole wait, not a new one for each read.
            const std::int64_t until = NowMs() + kFastNextMs;
            for (;;) {
                // Scanned before polling, since rest may already hold a full request the client
                // sent ahead.
                const RequestExtent e = ScanRequest(rest, limits_);
                if (e.state == RequestExtent::Complete) {
                    request = rest.substr(0, e.bytes);
                    rest.erase(0, e.bytes);
                    break;
                }
                if (e.state == RequestExtent::Refused) {
                    refusal = e.status;
                    open = false;
                    break;
                }
                const std::int64_t left = until - NowMs();
                pollfd p{r.fd, POLLIN, 0};
                // Leaves open true and request empty, so the outer loop ends and KeepAlive gets
                // the connection with what has arrived.
                if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
                char buf[16 * 1024];
                const ssize_t n = ::recv(r.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) {
                    rest.append(buf, static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    open = false;  // the client went away between requests
                    break;
                }
            }
        }
        {
            // Must come before the descriptor is closed: its number could be reused at once, and
            // Stop would then shut down a different connection.
            std::lock_guard lock(mu_);
            serving_.erase(r.fd);
        }
        if (refusal)
            Refuse(r.fd, refusal);
        else if (open)
            KeepAlive({r.fd, std::move(rest), 0, served});
        else
            ::close(r.fd);
    }
}

// Ranges are answered by the file handler, which knows the file's size (cpp-httplib's own
// range answers get past-the-end and multiple ranges wrong); the Range header stays for it.
static void TakeRangesAway(httplib::Request& req) { req.ranges.clear(); }

// Runs the handlers for one whole request and says whether the connection may carry another. Any
// of four things ends it: a failure, the request limit, httplib's own close or a close header in
// the answer.
bool HttpFront::Serve(int fd, const std::string& request, bool last) {
    SocketAnswerStream stream(fd, request, limits_.writeStallMs);
    bool closed = false;
    const bool ok = process_request(stream, last, closed, TakeRangesAway);
    return ok && !last && !closed && !stream.closeAsked();
}

void HttpFront::KeepAlive(Pending p) {
    // The idle limit counts from the end of the answer; a request begun has the time a new
    // one has; a pipelined request is looked at at once.
    p.deadlineMs = NowMs() + (p.received.empty() ? limits_.keepAliveMs : limits_.requestMs);
    {
        std::lock_guard lock(mu_);
        // Closed here, as a stopping intake takes no more connections.
        if (stopping_) {
            ::close(p.fd);
            return;
        }
        returned_.push_back(std::move(p));
    }
    // Written after the push: the intake drains the pipe before it reads returned_, so it finds
    // the connection. If the pipe is full, unread bytes wake it anyway.
    if (wake_[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
}

// Runs one request through the same scan and handlers without a socket and returns the raw answer,
// head included. Bytes after the first request are ignored.
std::string HttpFront::Answer(std::string_view request) {
    const RequestExtent e = ScanRequest(request, limits_);
    if (e.state == RequestExtent::Refused) return RefusalText(e.status);
    // No more bytes can come here, so a partial request is answered at once as a timeout.
    if (e.state == RequestExtent::Incomplete) return RefusalText(408);
    MemoryAnswerStream stream(request.substr(0, e.bytes));
    bool closed = false;
    process_request(stream, true, closed, TakeRangesAway);
    return stream.answer;
}

}  // namespace songserver
