/*
 * Gives the harnesses a private directory tree and a small local HTTP server to feed inputs
 * through the game's own loaders. Init builds the tree once, points the resource and storage roots
 * at it, and must run before the write helpers, which build their paths from those roots.
 * AnswerServer replies from its own thread, sharing the answer text with the harness under a
 * mutex, while PumpUntil drives the client side on the calling thread.
 */
#include "fuzz/support.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/GameWiring.h"
#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "music/IEnumeratorMgr.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Empty until Init has made the directory, so it also serves as the flag that Init has run.
fs::path gScratch;

// Runs at exit, where a throw would end the process, so errors go into a code that is dropped.
void RemoveScratch() {
    std::error_code ec;
    if (!gScratch.empty()) fs::remove_all(gScratch, ec);
}

// Truncates first, so a short input leaves no tail of a longer one written before it.
void Write(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void Init() {
    if (!gScratch.empty()) return;
    // Memory-backed when there is one: every input is a file write.
    std::error_code ec;
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path(tmp && *tmp ? tmp : "/tmp");
    std::string pattern = (base / "laneshot-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the buffer must be writable and holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    gScratch = pattern;
    std::atexit(&RemoveScratch);
    WireGame();
    fs::create_directories(gScratch / "res" / "Resources", ec);
    fs::create_directories(gScratch / "res" / "StreamingAssets", ec);
    eng::Resources::SetRoots(gScratch / "res");
    std::string error;
    if (!eng::Storage::SetDataDir(gScratch / "data", &error)) {
        std::fprintf(stderr, "fuzz: %s\n", error.c_str());
        std::abort();
    }
    // On, into nothing: lines about lost data would otherwise go to stderr for every input.
    eng::Log::SetEnabled(true);
    eng::Log::SetSink([](const eng::LogLine&) {});
}

const fs::path& Scratch() { return gScratch; }

void WriteResource(const std::string& rel, std::string_view bytes) {
    Write(gScratch / "res" / "Resources" / rel, bytes);
}

void WriteData(const std::string& rel, std::string_view bytes) { Write(eng::Storage::DataDir() / rel, bytes); }

fs::path WriteScratch(const std::string& name, std::string_view bytes) {
    const fs::path file = gScratch / name;
    Write(file, bytes);
    return file;
}

struct AnswerServer::Impl {
    int listenFd = -1;
    int port = 0;
    std::mutex mu;
    std::string answer;
    std::atomic<bool> stop{false};
    std::thread thread;

    // Handles one connection from start to close on the server thread; the next client waits in
    // the listen queue meanwhile.
    void Serve(int fd) {
        // The request head, or whatever came within a second.
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            // The second is counted anew for each wait, so a client that sends slowly but steadily
            // is still read, up to the 64 KiB bound.
            if (::poll(&p, 1, 1000) <= 0) break;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        std::string bytes;
        {
            // Copied so that the lock is not held while sending; SetAnswer need not wait for a
            // slow client.
            std::lock_guard lock(mu);
            bytes = answer;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that has hung up into an error return instead of a SIGPIPE that would end the
            // process.
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // The end of the answer. Nothing unread may be left when the socket closes, or the
        // client gets a reset instead of the answer's end.
        ::shutdown(fd, SHUT_WR);
        // MSG_DONTWAIT takes what has already arrived and stops, so an idle client cannot hold the
        // thread here.
        while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {}
        ::close(fd);
    }
};

// The port is left at 0, so the kernel picks a free one and parallel processes do not collide;
// getsockname then tells which. A failed socket call shows up as a failed bind.
AnswerServer::AnswerServer() : impl_(new Impl) {
    impl_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(impl_->listenFd, 64) != 0) {
        std::perror("fuzz: answer server");
        std::abort();
    }
    socklen_t len = sizeof a;
    ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    impl_->port = ntohs(a.sin_port);
    impl_->thread = std::thread([im = impl_] {
        while (!im->stop) {
            pollfd p{im->listenFd, POLLIN, 0};
            // The 100 ms limit lets the loop look at the stop flag even when no client connects.
            if (::poll(&p, 1, 100) <= 0) continue;
            const int fd = ::accept(im->listenFd, nullptr, nullptr);
            if (fd >= 0) im->Serve(fd);
        }
    });
}

AnswerServer::~AnswerServer() {
    impl_->stop = true;
    // The thread uses the socket and Impl, so it has to be finished before either goes away.
    impl_->thread.join();
    ::close(impl_->listenFd);
    delete impl_;
}

void AnswerServer::SetAnswer(std::string_view bytes) {
    std::lock_guard lock(impl_->mu);
    impl_->answer.assign(bytes);
}

std::string AnswerServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

// Tests done() before the first frame and gives no sign of which limit ended the loop. Game time
// can gain up to 2000 x 10 = 20000 in one call, and it is not set back.
void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        eng::net::Http::Wait(5);
        eng::net::Http::Pump();
        // Game time runs fast, so the delayed calls a failure schedules come due at once.
        eng::Time::time += 10;
        ++eng::Time::frameCount;
        if (IEnumeratorMgr::Instance) IEnumeratorMgr::Instance->EngineUpdate(0);
    }
}

}  // namespace fuzz
