/*
 * Runs the HTTP client against peers on the loopback address, inside the test process. A request
 * is created, sent, and then driven from the test's own thread by Http::Wait and Http::Pump until
 * it is done, aborted or dropped. OneSong puts a real song server behind a signed URL for the
 * ordinary paths; OneAnswer and a bare listening socket play the peers that announce a wrong
 * length or say nothing. The MD5 test comes first because OneSong signs its URL with that
 * function.
 */
#include "engine/net/http.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "engine/loop.h"
#include "engine/net/md5.h"
#include "engine/storage.h"
#include "libs/songserver/song_server.h"
#include "tests/support/game_fixture.h"
#include "tests/support/mp3_fixture.h"

namespace {

using eng::net::Http;
using eng::net::HttpRequest;

// A loopback port with nobody listening on it.
int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind lets the kernel pick a free one and getsockname tells which. The
    // socket never listens, and closing it gives the port back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Has no time limit of its own: it returns only once the request has ended, in success or in
// failure, so the request must have been sent.
void PumpUntilDone(const std::shared_ptr<HttpRequest>& r) {
    while (!r->isDone()) {
        Http::Wait(10);
        Http::Pump();
    }
}

TEST(Md5, KnownDigests) {
    EXPECT_EQ(eng::net::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(eng::net::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Http, RefusedAndUnsupportedUrlsAreNetworkErrors) {
    for (const std::string& url :
         std::vector<std::string>{"http://127.0.0.1:" + std::to_string(UnusedPort()) + "/x",
                                  std::string("file:///etc/passwd"), std::string("not a url")}) {
        auto r = HttpRequest::Get(url);
        r->Send();
        PumpUntilDone(r);
        // A failure before any HTTP answer has no status, hence code 0. The file URL must end the
        // same way, with no bytes of a local file in the body.
        EXPECT_TRUE(r->isNetworkError()) << url;
        EXPECT_EQ(r->responseCode(), 0) << url;
        EXPECT_TRUE(r->body().empty()) << url;
    }
}

// A song server on 127.0.0.1 serving one song at url.
struct OneSong {
    // The song is on disk before the server starts. The signature is the MD5 of key, stamp and
    // path joined without separators, so the key here must equal the one in Options. The outcome
    // of Start is kept in a field because a constructor cannot use ASSERT; each test checks it
    // first.
    explicit OneSong(std::string bytes) : song(std::move(bytes)) {
        eng::WriteFileAtomic(dir.path() / "mp3" / "1.mp3", song);
        server = std::make_unique<songserver::SongServer>(songserver::Options{.root = dir.path(), .key = "abcdefgh"});
        std::string err;
        started = server->Start(&err);
        const std::string stamp = "208809090806";
        url = server->baseUrl() + stamp + "/" + eng::net::Md5Hex("abcdefgh" + stamp + "/mp3/1.mp3") + "/mp3/1.mp3";
    }
    // Declared before the server and so destroyed after it: the directory outlives the server that
    // reads from it.
    testing_support::TempDir dir;
    std::string song;
    std::unique_ptr<songserver::SongServer> server;
    bool started = false;
    std::string url;
};

TEST(Http, ProgressCancelAndDispose) {
    OneSong one(testing_support::MakeMp3(4 << 20));
    ASSERT_TRUE(one.started);
    songserver::SongServer& server = *one.server;
    const std::string& song = one.song;
    const std::string& url = one.url;

    auto r = HttpRequest::Get(url);
    EXPECT_EQ(r->downloadProgress(), 0.0f);
    r->Send();
    float last = 0;
    bool sawPartial = false;
    while (!r->isDone()) {
        Http::Wait(5);
        Http::Pump();
        const float p = r->downloadProgress();
        EXPECT_GE(p, last);
        last = p;
        sawPartial |= p > 0 && p < 1;
    }
    EXPECT_EQ(r->downloadProgress(), 1.0f);
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->body(), song);
    (void)sawPartial;  // loopback may deliver all in one go

    // Cancel: the request ends as a network error and the pump forgets it.
    server.SetFileFaults({.delayMs = 5000});
    // The delay keeps this request in flight, so Abort meets it while it is still running.
    auto slow = HttpRequest::Get(url);
    slow->Send();
    Http::Pump();
    EXPECT_EQ(Http::running(), 1u);
    slow->Abort();
    // No pump runs between Abort and these checks: the error and the count must change at once.
    EXPECT_TRUE(slow->isNetworkError());
    EXPECT_EQ(Http::running(), 0u);
    // Dispose while running.
    auto gone = HttpRequest::Get(url);
    gone->Send();
    // Dropping the test's reference takes the request off the running count; the Pump below must
    // then cope without it.
    gone.reset();
    EXPECT_EQ(Http::running(), 0u);
    Http::Pump();
}

TEST(Http, StatusOnlyStopsBeforeTheBody) {
    OneSong one(testing_support::MakeMp3(8 << 20));
    ASSERT_TRUE(one.started);
    songserver::SongServer& server = *one.server;
    const std::string& url = one.url;
    struct Case {
        std::string url;
        long status;
    } cases[] = {{url, 200}, {url + "x", 403}, {server.baseUrl() + "time", 200}};
    // A refusal by the server is still an answer: the extra x breaks the signature and gives 403
    // with no network error.
    for (const auto& c : cases) {
        auto r = HttpRequest::Get(c.url, {.statusOnly = true});
        r->Send();
        PumpUntilDone(r);
        EXPECT_FALSE(r->isNetworkError()) << c.url << " " << r->error();
        EXPECT_EQ(r->responseCode(), c.status) << c.url;
        EXPECT_TRUE(r->body().empty()) << c.url;
        // Far less than the 8 MB song: at most what came with the headers.
        EXPECT_LT(r->downloadedBytes(), 1u << 20) << c.url;
    }
    // One GET for the song in the whole test: learning the status takes no second request.
    EXPECT_EQ(server.CountRequests("GET", "/mp3/1.mp3"), 1u);
}

// Answers one connection with these bytes, then closes.
class OneAnswer {
public:
    // The socket listens and its port is known before the thread starts, so a client may connect
    // at once and wait in the backlog until accept takes it.
    explicit OneAnswer(std::string answer) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 1);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, answer = std::move(answer)] {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            [[maybe_unused]] ssize_t n = ::recv(c, buf, sizeof buf, 0);
            // A client that refuses the answer may already have hung up; MSG_NOSIGNAL turns that
            // into an error return instead of a SIGPIPE that would end the process.
            n = ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::shutdown(c, SHUT_WR);
            // Reads until the client closes. Closing with unread data could reset the connection
            // and lose the answer on its way.
            while (::recv(c, buf, sizeof buf, 0) > 0) {}
            ::close(c);
        });
    }
    // Joins before closing, as the thread still uses the socket. The join waits for a client to
    // connect and hang up, so every OneAnswer needs one request made to it.
    ~OneAnswer() {
        thread_.join();
        ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int fd_ = -1, port_ = 0;
    std::thread thread_;
};

TEST(Http, TheAnnouncedLengthIsNotTrusted) {
    struct Case {
        std::string answer;
        std::size_t maxBody;
        std::string error;
    } cases[] = {
        // Terabytes announced: refused before the body (three bytes are sent).
        {"HTTP/1.1 200 OK\r\nContent-Length: 7222222222222\r\n\r\nabc", 64 << 20, "answer larger than 67108864 bytes"},
        // A length under the cap is the server's word all the same.
        {"HTTP/1.1 200 OK\r\nContent-Length: 7000\r\n\r\nabc", 64 << 20, "transfer closed"},
        {"HTTP/1.0 200 OK\r\n\r\n" + std::string(5000, 'x'), 1000, "answer larger than 1000 bytes"},
    };
    // The third answer carries no length, so its cap of 1000 can only be met by counting the 5000
    // bytes as they arrive. The server is declared before the request, which is therefore gone
    // when the server's destructor waits.
    for (const auto& c : cases) {
        OneAnswer server(c.answer);
        auto r = HttpRequest::Get(server.url(), {.maxBodyBytes = c.maxBody});
        r->Send();
        PumpUntilDone(r);
        EXPECT_TRUE(r->isNetworkError());
        EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        // Bytes that came before the failure are not handed out, such as the abc of the second
        // answer.
        EXPECT_TRUE(r->body().empty());
    }
}

TEST(Http, SilentPeerFailsAtTheStallLimit) {
    // Accepts connections (the backlog does) but never answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    auto r = HttpRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x", {.stallMs = 1000});
    r->Send();
    // The listening socket stays open until the request has ended; closing it sooner could reset
    // the connection and bring a different error than the stall.
    PumpUntilDone(r);
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_NE(r->error().find("too slow"), std::string::npos) << r->error();
    ::close(fd);
}

}  // namespace
