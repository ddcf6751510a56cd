/*
 * Runs a real song server on a temporary directory and checks it mostly over HTTP on the loopback
 * address, through the engine's own client. The fixture writes a song, a preview and a secret file
 * beside the root, then starts the server; the tests build signed URLs with Signed, fetch them
 * with Fetch and compare status, body and request log. Path refusals are put to the server's Check
 * directly, and fault injection shows how the client reports a broken transfer.
 */
#include "tools/laneshot-server/song_server.h"

#include <gtest/gtest.h>

#include <filesystem>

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

constexpr const char* kKey = "abcdefgh";

// Twelve digits in local time, cut to the minute: 2088-09-09 08:06 becomes 208809090806.
std::string LocalStamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M", &tm);
    return buf;
}

// The hash covers key, stamp and path exactly as passed in, so a percent-encoded path is signed in
// its encoded form. The URL reads /stamp/hash/path.
std::string Signed(const std::string& stamp, const std::string& path, const std::string& key = kKey) {
    return "/" + stamp + "/" + eng::net::Md5Hex(key + stamp + path) + path;
}

// Drives the client by hand until the request is done. The loop has no limit of its own, so a test
// of a silent server must pass a timeout or stall limit.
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
        // 20000 / 417 + 1 gives 48 frames, so the song is 20016 bytes long.
        song = testing_support::MakeMp3(20000);
        ASSERT_TRUE(eng::WriteFileAtomic(dir.path() / "mp3" / "2100.mp3", song));
        ASSERT_TRUE(eng::WriteFileAtomic(dir.path() / "mp3" / "reviewList" / "2100r.mp3", "preview"));
        // Lies next to the root and carries its name, so a path that climbs out of the root has a
        // real file to hit.
        ASSERT_TRUE(eng::WriteFileAtomic(dir.path().parent_path() / (dir.path().filename().string() + "-secret"), "secret"));
        songserver::Options o;
        o.root = dir.path();
        o.key = kKey;
        server = std::make_unique<SongServer>(o);
        std::string err;
        ASSERT_TRUE(server->Start(&err)) << err;
        // The options name no port, so the address is built from the one the server reports once
        // started.
        base = "http://127.0.0.1:" + std::to_string(server->port());
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        // The secret is outside the root and has to be removed by name; with the error code a
        // failed removal does not throw.
        fs::remove(dir.path().parent_path() / (dir.path().filename().string() + "-secret"), ec);
    }
    TempDir dir;
    std::string song;
    std::unique_ptr<SongServer> server;
    std::string base;
};

TEST_F(SongServerTest, AnswersBySignatureStampAndFile) {
    const std::time_t now = std::time(nullptr);
    const std::string fresh = LocalStamp(now), old = LocalStamp(now - 2 * 3600), future = "208809090806";
    struct Case {
        std::string path;
        long status;
    } cases[] = {
        {Signed(fresh, "/mp3/2100.mp3"), 200},
        {Signed(fresh, "/mp3/reviewList/2100r.mp3"), 200},
        {Signed(future, "/mp3/2100.mp3"), 200},                // valid until it expires, also ahead
        {Signed(fresh, "/mp3/2100.mp3", "otherkey"), 403},      // wrong hash
        {Signed(old, "/mp3/2100.mp3"), 403},                    // expired
        {Signed(fresh, "/mp3/9999.mp3"), 404},                  // missing file
        {Signed(fresh, "/mp3/%2e%2e/%2e%2e/x"), 403},           // encoded escape
        {"/2024/" + eng::net::Md5Hex("x") + "/mp3/2100.mp3", 403},  // not a stamp
        {"/mp3/2100.mp3", 403},
    };
    for (const auto& c : cases) {
        auto r = Fetch(base + c.path);
        EXPECT_FALSE(r->isNetworkError()) << c.path << ": " << r->error();
        EXPECT_EQ(r->responseCode(), c.status) << c.path;
        if (c.path == cases[0].path) {
            EXPECT_EQ(r->body(), song);
        }
    }
}

TEST_F(SongServerTest, RefusesPathsThatLeaveTheRoot) {
    // Stamp and hash are both valid here, which leaves the path as the only reason for a 403.
    const std::string stamp = "208809090806";
    const std::string secret = "/../" + dir.path().filename().string() + "-secret";
    std::error_code ec;
    // A link inside the root that points above it: the path through it has no dot segments and
    // still leads outside.
    fs::create_directory_symlink(dir.path().parent_path(), dir.path() / "up", ec);
    ASSERT_FALSE(ec) << ec.message();
    // Decoded paths, as the server sees them after percent-decoding.
    for (const std::string& rest : std::vector<std::string>{secret, "/mp3/../.." + secret, "/mp3/./2100.mp3", "/mp3//2100.mp3",
                                   "/mp3\\..\\x", "/up/" + dir.path().filename().string() + "-secret"}) {
        // The "/./" and "//" spellings would name the existing song once normalised; they are
        // refused all the same.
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
    // Entry 0 is the /time request. The log line keeps the full signed path, while CountRequests
    // is asked for the bare file path.
    EXPECT_EQ(log[1].Line(), "GET " + path + " 200 " + std::to_string(song.size()));
    EXPECT_EQ(server->CountRequests("GET", "/mp3/2100.mp3"), 1u);
}

TEST_F(SongServerTest, InjectedFaults) {
    const std::string url = base + Signed("208809090806", "/mp3/2100.mp3");
    server->SetFileFaults({.status = 503});
    auto r = Fetch(url);
    EXPECT_EQ(r->responseCode(), 503);
    EXPECT_FALSE(r->isNetworkError());

    for (songserver::Faults f : {songserver::Faults{.truncate = true}, songserver::Faults{.drop = true}}) {
        server->SetFileFaults(f);
        r = Fetch(url);
        EXPECT_TRUE(r->isNetworkError()) << "truncate " << f.truncate;
        // A failed transfer must not hand over the part that did arrive.
        EXPECT_TRUE(r->body().empty());
    }

    // Without a length the end of the connection is the end of the body: half looks whole.
    server->SetFileFaults({.unframed = true});
    r = Fetch(url);
    EXPECT_FALSE(r->isNetworkError()) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    // Half of 20016 bytes, 10008, arrives as an apparent success.
    EXPECT_EQ(r->body(), song.substr(0, song.size() / 2));

    // The header announces gzip, but the client must return the bytes as they came.
    server->SetFileFaults({.body = std::string("\x1f\x8b\x08 not decoded"), .contentEncoding = "gzip"});
    r = Fetch(url);
    EXPECT_EQ(r->body(), "\x1f\x8b\x08 not decoded");

    server->SetFileFaults({.delayMs = 3000});
    r = Fetch(url, {.timeoutMs = 200});
    EXPECT_TRUE(r->isNetworkError());
    // Leaves out the first letter so that "Timed out" and "timed out" both match.
    EXPECT_NE(r->error().find("imed out"), std::string::npos) << r->error();

    // Half the body, then silence: only a stall limit ends it.
    server->SetFileFaults({.stall = true});
    r = Fetch(url, {.stallMs = 1000});
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_TRUE(r->body().empty());
}

}  // namespace
