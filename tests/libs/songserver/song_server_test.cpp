/*
 * Tests the song server at three levels: as a real HTTP server reached through the engine's
 * client, through raw sockets for clients that misbehave, and by direct calls that need no
 * connection. Song paths carry a time stamp and an MD5 signature, which Signed builds the way the
 * server checks them. The first group shares a fixture with one running server; the intake tests
 * build their own, because each needs different limits or files. Several tests rely on real time,
 * so their waits and limits have to stay in proportion.
 */
#include "libs/songserver/song_server.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/net/http.h"
#include "engine/net/md5.h"
#include "engine/storage.h"
#include "tests/support/game_fixture.h"
#include "tests/support/mp3_fixture.h"

namespace {

namespace fs = std::filesystem;
using eng::net::Http;
using eng::net::HttpRequest;
using songserver::SongServer;
using testing_support::TempDir;

// The key given to the servers here and the default for Signed, so a path signed with another key
// shows up as a wrong hash.
constexpr const char* kKey = "abcdefgh";

// Formats a time as the twelve digits of year, month, day, hour and minute in local time. The
// buffer of 16 leaves room for the terminating null.
std::string LocalStamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M", &tm);
    return buf;
}

// Builds /stamp/hash/path, where the hash covers key, stamp and path in that order. The path
// brings its own leading slash, which is hashed too, so no separator is added before it.
std::string Signed(const std::string& stamp, const std::string& path, const std::string& key = kKey) {
    return "/" + stamp + "/" + eng::net::Md5Hex(key + stamp + path) + path;
}

// Runs one request to its end, pumping the client because completion is delivered there. It
// returns the request itself, so that tests can look at errors and status as well as the body.
std::shared_ptr<HttpRequest> Fetch(const std::string& url, eng::net::HttpOptions o = {}) {
    auto r = HttpRequest::Get(url, o);
    r->Send();
    while (!r->isDone()) {
        Http::Wait(10);
        Http::Pump();
    }
    return r;
}

class SongServerTest : public testing::Test {
protected:
    void SetUp() override {
        song = testing_support::MakeMp3(20000);
        ASSERT_TRUE(eng::WriteFileAtomic(dir.path() / "mp3" / "2100.mp3", song));
        ASSERT_TRUE(eng::WriteFileAtomic(dir.path() / "mp3" / "reviewList" / "2100r.mp3", "preview"));
        // A file next to the root, not in it, for the tests that try to climb out. Its name is
        // derived from the temporary directory's, so fixtures with different directories do not
        // share it.
        ASSERT_TRUE(
            eng::WriteFileAtomic(dir.path().parent_path() / (dir.path().filename().string() + "-secret"), "secret"));
        songserver::Options o;
        o.root = dir.path();
        o.key = kKey;
        server = std::make_unique<SongServer>(o);
        std::string err;
        ASSERT_TRUE(server->Start(&err)) << err;
        base = "http://127.0.0.1:" + std::to_string(server->port());
    }
    // The server goes first, so it is gone before its files are. The secret lies outside the
    // temporary directory and has to be removed by name.
    void TearDown() override {
        server.reset();
        std::error_code ec;
        fs::remove(dir.path().parent_path() / (dir.path().filename().string() + "-secret"), ec);
    }
    TempDir dir;
    std::string song;
    std::unique_ptr<SongServer> server;
    std::string base;
};

TEST_F(SongServerTest, AnswersBySignatureStampAndFile) {
    const std::time_t now = std::time(nullptr);
    // The old stamp lies two hours back, past its validity, and the future one is in the year
    // 2088, so tests that use it do not depend on the clock.
    const std::string fresh = LocalStamp(now), old = LocalStamp(now - 2 * 3600), future = "208809090806";
    struct Case {
        std::string path;
        long status;
    } cases[] = {
        {Signed(fresh, "/mp3/2100.mp3"), 200},
        {Signed(fresh, "/mp3/reviewList/2100r.mp3"), 200},
        {Signed(future, "/mp3/2100.mp3"), 200},                     // valid until it expires, also ahead
        {Signed(fresh, "/mp3/2100.mp3", "otherkey"), 403},          // wrong hash
        {Signed(old, "/mp3/2100.mp3"), 403},                        // expired
        {Signed(fresh, "/mp3/9999.mp3"), 404},                      // missing file
        {Signed(fresh, "/mp3/%2e%2e/%2e%2e/x"), 403},               // encoded escape
        {"/2024/" + eng::net::Md5Hex("x") + "/mp3/2100.mp3", 403},  // not a stamp
        {"/mp3/2100.mp3", 403},
    };
    for (const auto& c : cases) {
        auto r = Fetch(base + c.path);
        // A refusal is still a complete HTTP answer: 403 and 404 must not look like a failed
        // connection to the client.
        EXPECT_FALSE(r->isNetworkError()) << c.path << ": " << r->error();
        EXPECT_EQ(r->responseCode(), c.status) << c.path;
        if (c.path == cases[0].path) {
            EXPECT_EQ(r->body(), song);
        }
    }
}

// The signatures and the stamp are valid here, so the 403 has to come from the path check. Check
// is called directly to hand it the decoded path with its dots and backslashes unchanged.
TEST_F(SongServerTest, RefusesPathsThatLeaveTheRoot) {
    const std::string stamp = "208809090806";
    const std::string secret = "/../" + dir.path().filename().string() + "-secret";
    std::error_code ec;
    // The link makes /up/ lead to the root's parent. That path has no dots in it, so looking at
    // the text alone would not refuse it.
    fs::create_directory_symlink(dir.path().parent_path(), dir.path() / "up", ec);
    ASSERT_FALSE(ec) << ec.message();
    // Decoded paths, as the server sees them after percent-decoding.
    for (const std::string& rest :
         std::vector<std::string>{secret, "/mp3/../.." + secret, "/mp3/./2100.mp3", "/mp3//2100.mp3", "/mp3\\..\\x",
                                  "/up/" + dir.path().filename().string() + "-secret"}) {
        EXPECT_EQ(server->Check(Signed(stamp, rest), std::time(nullptr), nullptr), 403) << rest;
    }
}

TEST_F(SongServerTest, ServesTheTimeAndLogsEachRequest) {
    auto r = Fetch(base + "/time");
    ASSERT_EQ(r->responseCode(), 200);
    EXPECT_NE(r->body().find("\"data\":{\"t\":\""), std::string::npos) << r->body();
    const std::string path = Signed("208809090806", "/mp3/2100.mp3");
    Fetch(base + path);
    const auto log = server->log();
    ASSERT_EQ(log.size(), 2u);
    // Entry 0 is the /time request. The line holds the full signed path, the status and the number
    // of body bytes sent.
    EXPECT_EQ(log[1].Line(), "GET " + path + " 200 " + std::to_string(song.size()));
    // Counting goes by the file's path, without the stamp and hash before it.
    EXPECT_EQ(server->CountRequests("GET", "/mp3/2100.mp3"), 1u);
}

// Faults are set on the running server and stay in force until the next call replaces them. Each
// step therefore sets its own before it fetches the same signed URL.
TEST_F(SongServerTest, InjectedFaults) {
    const std::string url = base + Signed("208809090806", "/mp3/2100.mp3");
    server->SetFileFaults({.status = 503});
    auto r = Fetch(url);
    EXPECT_EQ(r->responseCode(), 503);
    EXPECT_FALSE(r->isNetworkError());

    // A cut body and a dropped connection both have to end as network errors, and the client must
    // not hand out the part it received.
    for (songserver::Faults f : {songserver::Faults{.truncate = true}, songserver::Faults{.drop = true}}) {
        server->SetFileFaults(f);
        r = Fetch(url);
        EXPECT_TRUE(r->isNetworkError()) << "truncate " << f.truncate;
        EXPECT_TRUE(r->body().empty());
    }

    // Without a length the end of the connection is the end of the body: half looks whole.
    server->SetFileFaults({.unframed = true});
    r = Fetch(url);
    EXPECT_FALSE(r->isNetworkError()) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->body(), song.substr(0, song.size() / 2));

    // The body is announced as gzip but is not a valid stream. The client must return the bytes as
    // they came and not try to unpack them.
    server->SetFileFaults({.body = std::string("\x1f\x8b\x08 not decoded"), .contentEncoding = "gzip"});
    r = Fetch(url);
    EXPECT_EQ(r->body(), "\x1f\x8b\x08 not decoded");

    server->SetFileFaults({.delayMs = 3000});
    // The limit of 200 ms lies well below the delay of 3000 ms, so the client gives up first. The
    // text searched for leaves out the first letter to match either case.
    r = Fetch(url, {.timeoutMs = 200});
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_NE(r->error().find("imed out"), std::string::npos) << r->error();

    // Half the body, then silence: only a stall limit ends it.
    server->SetFileFaults({.stall = true});
    // The request sets no total time of its own; one second without new bytes is what ends it.
    r = Fetch(url, {.stallMs = 1000});
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_TRUE(r->body().empty());
}

}  // namespace

namespace {

// A raw connection to the server, for clients that misbehave.
class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval tv{10, 0};  // a server that never answers fails the test instead of hanging it
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a closed connection into a false result; otherwise SIGPIPE
    // could end the whole test program. A partly sent buffer counts as failure too.
    bool Send(std::string_view bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything until the server closes (or the receive limit passes).
    std::string ReadAll() {
        // recv gives 0 when the server closes and -1 on the receive limit or an error; both end
        // the loop, and what came before is kept.
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// ScanRequest looks at the bytes received so far and says whether a whole request is there. Size
// is set for complete requests and covers head and body: 37 bytes of head with 4 of body make 41.
// Bytes of a following request are not counted, so 27 stays 27. A refusal carries the status to
// answer with.
TEST(SongServerIntake, FindsWhereARequestEnds) {
    // Small limits keep the cases short. A head of 125 bytes is refused with 431 although its end
    // has not come, and one of 108 bytes although it is complete. A body of 11 is refused by its
    // announced length, before any of it arrives.
    const songserver::IntakeLimits limits{.maxHeadBytes = 100, .maxBodyBytes = 10};
    using E = songserver::RequestExtent;
    struct Case {
        std::string bytes;
        E::State state;
        std::size_t size;
        int status;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", E::Complete, 27, 0},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\nGET / HTTP/1.1", E::Complete, 27, 0},
        {"GET / HTTP/1.0\n\n", E::Complete, 16, 0},
        {"GET / HTTP/1.1\r\nHost: x\r\n", E::Incomplete, 0, 0},
        {"GET / HTTP/1.1\r\ncontent-LENGTH: 4\r\n\r\nab", E::Incomplete, 0, 0},
        {"GET / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd", E::Complete, 41, 0},
        {"GET / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", E::Refused, 0, 413},
        {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", E::Refused, 0, 400},
        {"GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", E::Refused, 0, 400},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", E::Refused, 0, 411},
        {"GET /" + std::string(120, 'a'), E::Refused, 0, 431},
        {"GET /" + std::string(90, 'a') + " HTTP/1.1\r\n\r\n", E::Refused, 0, 431},
    };
    for (const auto& c : cases) {
        const E e = songserver::ScanRequest(c.bytes, limits);
        EXPECT_EQ(e.state, c.state) << c.bytes;
        EXPECT_EQ(e.bytes, c.size) << c.bytes;
        EXPECT_EQ(e.status, c.status) << c.bytes;
    }
}

// Answer takes the bytes of a request and returns those of the response, so the server is not
// started and no port is used.
TEST(SongServerIntake, AnswersRequestsGivenWhole) {
    TempDir dir;
    ASSERT_TRUE(eng::WriteFileAtomic(dir.path() / "mp3" / "2100.mp3", std::string(4000, 'x')));
    songserver::SongServer server({.root = dir.path(), .key = kKey});
    EXPECT_EQ(server.Answer("GET /time HTTP/1.1\r\nHost: x\r\n\r\n").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // Ranges: exactly the bytes asked for; one reaching past the end returns (it once spun).
    const std::string song = "GET " + Signed("208809090806", "/mp3/2100.mp3") + " HTTP/1.1\r\n";
    const std::string part = server.Answer(song + "Range: bytes=10-19\r\n\r\n");
    EXPECT_EQ(part.rfind("HTTP/1.1 206 ", 0), 0u) << part;
    EXPECT_EQ(part.substr(part.find("\r\n\r\n") + 4), std::string(10, 'x'));
    server.Answer(song + "Range: bytes=0-90299,0-\r\n\r\n");
    EXPECT_EQ(server.Answer("GET /x/y/z HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 403 ", 0), 0u);
    // The blank line is missing, so the request is incomplete. As no more bytes can follow, it
    // gets the 408 of a client that ran out of time.
    EXPECT_EQ(server.Answer("GET /time HTTP/1.1\r\n").rfind("HTTP/1.1 408 ", 0), 0u);
    EXPECT_EQ(server.Answer("\x01\x02\r\n\r\n").rfind("HTTP/1.1 400 ", 0), 0u);
}

// A range is answered with exactly its bytes and their place; one that starts past the end is
// 416 with the file's size; several ranges, or a header that is no byte range, get the whole
// file.
TEST(SongServerIntake, RangesAreAnsweredAsAsked) {
    TempDir dir;
    std::string file(4000, '\0');
    // A repeating alphabet instead of one letter, so that a range starting at the wrong byte
    // shows: bytes 10 to 19 are "klmnopqrst".
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(eng::WriteFileAtomic(dir.path() / "mp3" / "2100.mp3", file));
    songserver::SongServer server({.root = dir.path(), .key = kKey});
    const std::string song = "GET " + Signed("208809090806", "/mp3/2100.mp3") + " HTTP/1.1\r\n";
    struct Case {
        const char* range;
        int status;
        const char* contentRange;  // empty: none
        // The slice of the file expected as body. For 416 it is empty; for 200 it is the whole
        // file.
        std::size_t first, length;
    } cases[] = {
        {"bytes=10-19", 206, "bytes 10-19/4000", 10, 10},
        {"bytes=3990-", 206, "bytes 3990-3999/4000", 3990, 10},
        {"bytes=-5", 206, "bytes 3995-3999/4000", 3995, 5},
        {"bytes=-9000", 206, "bytes 0-3999/4000", 0, 4000},
        {"bytes=3995-999999", 206, "bytes 3995-3999/4000", 3995, 5},
        {"bytes=4000-", 416, "bytes */4000", 0, 0},
        {"bytes=99999999999-", 416, "bytes */4000", 0, 0},
        {"bytes=-0", 416, "bytes */4000", 0, 0},
        {"bytes=0-90299,0-", 200, "", 0, 4000},
        {"bytes=1-2,5-6", 200, "", 0, 4000},
        {"items=1-2", 416, "", 0, 0},  // the HTTP parser refuses other units before us
        {"bytes=5-2", 416, "", 0, 0},  // refused by the parser, as nginx refuses it
    };
    for (const auto& c : cases) {
        const std::string a = server.Answer(song + "Range: " + c.range + "\r\n\r\n");
        EXPECT_EQ(a.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << c.range << "\n" << a.substr(0, 300);
        // The head keeps the line break of its last header, so a search for a header between two
        // line breaks also finds the last one.
        const std::string head = a.substr(0, a.find("\r\n\r\n") + 2);
        if (*c.contentRange)
            EXPECT_NE(head.find(std::string("\r\nContent-Range: ") + c.contentRange + "\r\n"), std::string::npos)
                << c.range << head;
        else
            EXPECT_EQ(head.find("Content-Range"), std::string::npos) << c.range << head;
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(c.length) + "\r\n"), std::string::npos)
            << c.range << head;
        EXPECT_EQ(a.substr(a.find("\r\n\r\n") + 4), file.substr(c.first, c.length)) << c.range;
    }
}

// HTTP/1.1 connections stay open for the next request, pipelined or not, up to the cap on
// requests (the last answer says so) and while not idle for too long.
TEST(SongServerIntake, ConnectionsAreKeptAliveWithinLimits) {
    TempDir dir;
    // Three requests per connection and 400 ms of idle time, small enough for both limits to be
    // reached quickly.
    songserver::SongServer server(
        {.root = dir.path(), .key = kKey, .limits = {.keepAliveMs = 400, .maxRequestsPerConnection = 3}});
    std::string err;
    ASSERT_TRUE(server.Start(&err)) << err;
    const std::string time = "GET /time HTTP/1.1\r\nHost: x\r\n\r\n";
    auto count = [](const std::string& s, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    };
    {
        // Four pipelined: three answered, the third closing the connection.
        RawClient c(server.port());
        // All four requests go out before anything is read, so the server has to find the later
        // ones in bytes it already holds. The fourth stays unanswered, as the third answer closes
        // the connection.
        ASSERT_TRUE(c.Send(time + time + time + time));
        const std::string all = c.ReadAll();
        EXPECT_EQ(count(all, "HTTP/1.1 200 OK\r\n"), 3u) << all;
        EXPECT_EQ(count(all, "Connection: close\r\n"), 1u) << all;
    }
    {
        // One after the other on the same connection, then closed once idle.
        RawClient c(server.port());
        ASSERT_TRUE(c.Send(time));
        // Well under the 400 ms of idle time, so the second request still finds the connection
        // open.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(c.Send(time));
        const auto start = std::chrono::steady_clock::now();
        const std::string all = c.ReadAll();
        EXPECT_EQ(count(all, "HTTP/1.1 200 OK\r\n"), 2u) << all;
        // The bound lies below the client's receive limit of 10 seconds. It therefore shows that
        // the server closed the connection, not that the client stopped waiting.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // HTTP/1.0 without keep-alive is closed after its answer.
    RawClient old(server.port());
    ASSERT_TRUE(old.Send("GET /time HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(count(old.ReadAll(), "HTTP/1.1 200 OK\r\n"), 1u);
    // Three pipelined, two in turn and one over HTTP/1.0 make six. Closing an idle connection
    // after its answers does not count as dropped.
    EXPECT_EQ(server.CountRequests("GET", "/time"), 6u);
    EXPECT_EQ(server.dropped(), 0u);
}

// Clients that send nothing, or a byte now and then, hold no worker: with one worker and
// several of them connected a good request is answered, and each slow one is closed once its
// time for the whole request has passed, however steadily it trickles.
TEST(SongServerIntake, SlowClientsHoldNoWorker) {
    TempDir dir;
    songserver::SongServer server({.root = dir.path(), .key = kKey, .limits = {.requestMs = 1500, .workers = 1}});
    std::string err;
    ASSERT_TRUE(server.Start(&err)) << err;
    std::vector<std::unique_ptr<RawClient>> idle;
    // These connect and send nothing. With one worker, a single one of them holding it would block
    // the good request below.
    for (int i = 0; i < 5; ++i) {
        idle.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    RawClient trickle(server.port());
    ASSERT_TRUE(trickle.Send("G"));
    auto r = Fetch(server.timeUrl(), {.timeoutMs = 10000});
    EXPECT_FALSE(r->isNetworkError()) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    // A byte every 100 ms never lets a read time out, but the request's time runs out.
    std::string answer;
    // With the first G this makes a valid start of a request, but the blank line that ends it is
    // not sent. All 130 bytes would take 13 seconds, far beyond the 1.5 allowed.
    for (char c : std::string("ET /time HTTP/1.1\r\nX-Padding: ") + std::string(100, 'x')) {
        // A failed send means the server has closed the connection; its answer can then be read.
        if (!trickle.Send(std::string_view(&c, 1))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(trickle.ReadAll().rfind("HTTP/1.1 408 ", 0), 0u);
    for (auto& c : idle) EXPECT_EQ(c->ReadAll().rfind("HTTP/1.1 408 ", 0), 0u);
    // Five idle clients and the trickling one. Their requests were not completed, so the count for
    // /time holds just the good one.
    EXPECT_EQ(server.dropped(), 6u);
    EXPECT_EQ(server.CountRequests("GET", "/time"), 1u);
}

TEST(SongServerIntake, TheLongestWaitingMakesRoomWhenFull) {
    TempDir dir;
    // Two connections may wait for their request. The 60 seconds allowed for a request exceed the
    // client's receive limit, so an answer to the first client cannot come from that timeout.
    songserver::SongServer server({.root = dir.path(), .key = kKey, .limits = {.requestMs = 60000, .maxPending = 2}});
    std::string err;
    ASSERT_TRUE(server.Start(&err)) << err;
    RawClient first(server.port());
    // The pauses let the server take in the connections one by one, which settles which has waited
    // longest. The fetch is the third connection and pushes out the first, which is told 503.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RawClient second(server.port());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto r = Fetch(server.timeUrl(), {.timeoutMs = 10000});
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(first.ReadAll().rfind("HTTP/1.1 503 ", 0), 0u);
}

}  // namespace
