// The collector on both stores: what it refuses, duplicates dropped, all-or-nothing batches,
// versioned migrations, and a dashboard that draws the store's counts with escaped names.
#include "libs/collector/collector.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <thread>

#include <httplib.h>

#include "tests/libs/collector/pg_cluster.h"
#include "tests/support/game_fixture.h"

namespace {

using collector::Collector;

// Built on the first call, so a run limited to the sqlite cases never builds a cluster.
pg_test::Cluster& Postgres() {
    static pg_test::Cluster cluster;  // one per test program; stopped at exit
    return cluster;
}

// Builds one event as JSON text. The strings are pasted in unescaped, so an argument must not hold
// a quote or a backslash. The time is in milliseconds since 1970.
std::string Ev(const std::string& id, const std::string& name, const std::string& install = "i1",
               long long time = 1798886726981) {
    return R"({"id":")" + id + R"(","name":")" + name + R"(","install":")" + install + R"(","time":)" +
           std::to_string(time) + R"(,"version":"1.0.0","seed":7})";
}

// The parameter names the store, and each TEST_P below runs once for each kind, so both have to
// give the same answers.
class CollectorTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string db;
        if (std::string(GetParam()) == "postgresql") {
            ASSERT_TRUE(Postgres().ok()) << Postgres().error();
            // A fresh schema per test on the shared server.
            std::string error;
            auto s = collector::OpenStore(Postgres().url(), &error);
            ASSERT_TRUE(s) << error;
            db = Postgres().url();
            // The server outlives the test, so its tables are dropped here and the second
            // OpenStore below builds them again from nothing.
            Wipe(db);
        } else {
            // No wipe is needed here, as the file lies in a directory made for this test alone.
            db = (dir_.path() / "events.db").string();
        }
        std::string error;
        auto store = collector::OpenStore(db, &error);
        ASSERT_TRUE(store) << error;
        c_ = std::make_unique<Collector>(std::move(store), "tok");
    }
    // Drops the migration record together with the events. Were it kept, the next open would find
    // its versions already applied and would not create the events table again. IF EXISTS lets it
    // pass on a database that has neither.
    static void Wipe(const std::string& url) {
        ASSERT_EQ(
            std::system(
                ("psql -q '" + url + "' -c 'DROP TABLE IF EXISTS events, schema_migrations' >/dev/null 2>&1").c_str()),
            0);
    }
    collector::Answer Post(const std::string& body, const std::string& auth = "Bearer tok") {
        return c_->PostEvents(body, auth);
    }

    // Declared before the collector and so destroyed after it: the store is closed before its
    // directory is removed.
    testing_support::TempDir dir_;
    std::unique_ptr<Collector> c_;
};

TEST_P(CollectorTest, RefusesBadBatchesAndWrongTokens) {
    // Each case breaks one thing. The token cases carry a valid event, so their 401 can come only
    // from the token, and the longer token shows that a matching prefix isn't enough. The
    // oversized body is two bytes over the limit because of its brackets, and would otherwise be a
    // valid empty array.
    struct Case {
        const char* what;
        std::string body, auth;
        int status;
    } cases[] = {
        {"not JSON", "[{", "Bearer tok", 400},
        {"not an array", R"({"id":"a","name":"x"})", "Bearer tok", 400},
        {"an array of numbers", "[1,2]", "Bearer tok", 400},
        {"no name", R"([{"id":"a"}])", "Bearer tok", 400},
        {"an empty name", R"([{"id":"a","name":""}])", "Bearer tok", 400},
        {"no id", R"([{"name":"x"}])", "Bearer tok", 400},
        {"time as text", R"([{"id":"a","name":"x","time":"noon"}])", "Bearer tok", 400},
        {"a negative seed", R"([{"id":"a","name":"x","seed":-1}])", "Bearer tok", 400},
        {"too large", "[" + std::string(Collector::kMaxBodyBytes, ' ') + "]", "Bearer tok", 413},
        {"no token", "[" + Ev("a", "x") + "]", "", 401},
        {"a wrong token", "[" + Ev("a", "x") + "]", "Bearer tak", 401},
        {"a longer token", "[" + Ev("a", "x") + "]", "Bearer tokk", 401},
        {"an empty batch", "[]", "Bearer tok", 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Post(k.body, k.auth).status, k.status);
    }
    // Covers the whole table at once: no refused batch left a row, and the empty one was accepted
    // without adding any.
    EXPECT_EQ(c_->store().Total(), 0);
}

// A batch resent (its answer was lost) is stored once; a batch with one bad event stores
// nothing of it.
TEST_P(CollectorTest, ResentBatchCountsOnceAndBadBatchStoresNothing) {
    // Events a and c share a name yet both are stored, since only the id decides what is a
    // duplicate.
    const std::string batch = "[" + Ev("a", "x") + "," + Ev("b", "y") + "," + Ev("c", "x") + "]";
    EXPECT_EQ(Post(batch).body, R"({"duplicates":0,"stored":3})");
    EXPECT_EQ(Post(batch).body, R"({"duplicates":3,"stored":0})");
    // The same id twice within one batch is caught as well: the first is stored, the second
    // counted as a duplicate.
    EXPECT_EQ(Post("[" + Ev("d", "x") + "," + Ev("d", "x") + "]").body, R"({"duplicates":1,"stored":1})");
    EXPECT_EQ(Post("[" + Ev("e", "x") + R"(,{"id":"f"}])").status, 400);
    // 3 from the first batch, 0 from its resend, 1 from the pair of d, and 0 from the refused
    // batch, although e was valid by itself.
    EXPECT_EQ(c_->store().Total(), 4);
}

TEST_P(CollectorTest, MigrationsAreVersionedAndRunOnce) {
    // The version equals the number of migrations, so adding one to the list raises it by one.
    EXPECT_EQ(c_->store().SchemaVersion(), static_cast<int>(collector::Migrations().size()));
    Post("[" + Ev("a", "x") + "]");
    std::string error;
    // Opens the same database a second time while the first store is still in use. The version
    // must stay the same and the stored event must survive, which shows that the migrations didn't
    // run again.
    auto again = collector::OpenStore(
        std::string(GetParam()) == "postgresql" ? Postgres().url() : (dir_.path() / "events.db").string(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->SchemaVersion(), static_cast<int>(collector::Migrations().size()));
    EXPECT_EQ(again->Total(), 1);
}

TEST_P(CollectorTest, DashboardDrawsTheCountsWithEscapedNames) {
    // day1 is a whole multiple of 86400000, thus midnight UTC, so the offsets of a few
    // milliseconds below stay within their day.
    const long long day1 = 1798848000000, day2 = day1 + 86400000;  // two UTC days
    // Events 1 to 4 feed the funnel: p1 and p2 start, and only p1 goes on. Events 5 to 7 are two
    // plays of song 2016 and one finish with three stars. Event 9 has markup for a name, to test
    // the escaping.
    std::string batch = "[" + Ev("1", "New_Base_Lose_001StartPlaying", "p1", day1) + "," +
                        Ev("2", "New_Base_Tutorial_ThirdMiss", "p1", day1 + 1) + "," +
                        Ev("3", "New_Base_Lose_001EnterCheck", "p1", day1 + 2) + "," +
                        Ev("4", "New_Base_Lose_001StartPlaying", "p2", day1 + 3) + "," +
                        Ev("5", "Old_Base_Song_2016PlayCount", "p1", day2) + "," +
                        Ev("6", "Old_Base_Shop_FinishEquip2016", "p1", day2 + 1) + "," +
                        Ev("7", "Old_Base_Song_2016PlayCount", "p1", day2 + 2) + "," +
                        Ev("8", "Old_Base_Revive_Trigger", "p1", day2 + 3) + "," +
                        Ev("9", "<img src=x onerror=alert(1)>", "p2", day2 + 4) + "]";
    ASSERT_EQ(Post(batch).status, 200);
    const collector::Answer page = c_->Dashboard();
    ASSERT_EQ(page.status, 200);
    const std::string& html = page.body;
    // Class and id are searched as one string, so a chart drawn with the wrong kind fails too: the
    // two charts by day are lines, the other four bars.
    for (const char* id : {"per-day", "per-name", "funnel", "songs", "deaths", "first-day"})
        EXPECT_NE(html.find(std::string("<svg class=\"chart") +
                            (std::string(id) == "per-day" || std::string(id) == "first-day" ? " line" : " bar") +
                            "\" id=\"" + id + "\""),
                  std::string::npos)
            << id;
    // The name has to show up in its escaped form only; finding the raw tag anywhere would mean
    // that one place on the page prints names as they are.
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("9 events stored"), std::string::npos);
    // One three-star finish over two plays gives 50%.
    EXPECT_NE(html.find("2 runs, 50% with 3 stars"), std::string::npos);
    // The funnel: two started, one reached the third miss, one finished.
    const std::regex funnel(
        R"(tutorial started</text>.*?>2 players</text>.*?third miss in the tutorial</text>.*?>1 players</text>.*?tutorial finished</text>.*?>1 players</text>)");
    // A dot doesn't match a line break, so the three steps must be drawn in this order on a single
    // line of the page.
    EXPECT_TRUE(std::regex_search(html, funnel));
    EXPECT_NE(html.find("2027-01-02"), std::string::npos);  // the first day on the axis
}

INSTANTIATE_TEST_SUITE_P(Stores, CollectorTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return std::string(p.param); });

// Over HTTP: bound to 127.0.0.1, the intake refuses an oversized body before reading it.
TEST(CollectorServer, ServesOnLoopbackAndRefusesOversizedBodies) {
    testing_support::TempDir dir;
    // Port 0 lets the system pick a free one, so the port is asked from the server afterwards and
    // the address is checked only up to its colon.
    collector::CollectorServer server({(dir.path() / "e.db").string(), "", "127.0.0.1", 0});
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    EXPECT_EQ(server.baseUrl().rfind("http://127.0.0.1:", 0), 0u);
    httplib::Client cli("127.0.0.1", server.port());
    auto ok = cli.Post("/events", "[" + Ev("a", "x") + "]", "application/json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"({"duplicates":0,"stored":1})");
    // Plain sockets are used from here on, because the tests below must decide what goes out in
    // each send.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Head and body in packets of their own, as most clients send a POST: both are taken.
    for (const char* id : {"s1", "s2"}) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        const std::string body = "[" + Ev(id, "x") + "]";
        const std::string head =
            "POST /events HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        ASSERT_EQ(::send(s, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        // The pause gives the server time to read the head by itself; without it both sends could
        // arrive in one read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(::send(s, body.data(), body.size(), 0), static_cast<ssize_t>(body.size()));
        char answer[16] = {};
        // Waits for all 12 bytes, the length of "HTTP/1.1 200", even if the answer comes in
        // pieces.
        ASSERT_GT(::recv(s, answer, 12, MSG_WAITALL), 11);
        ::close(s);
        EXPECT_EQ(std::string(answer, 12), "HTTP/1.1 200") << id;
    }
    // Refused from the announced length, before any of the body is read.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string head =
        "POST /events HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(Collector::kMaxBodyBytes + 10) +
        "\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    char buf[64] = {};
    // No body is ever sent, so a server that waited for one would leave this call without an
    // answer.
    const ssize_t got = ::recv(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    ASSERT_GT(got, 12);
    EXPECT_EQ(std::string(buf, 12), "HTTP/1.1 413");
    // A refused request must not stop the server from answering the next one.
    auto page = cli.Get("/dashboard");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The policy forbids by default whatever it doesn't list, as a second barrier behind the
    // escaping of names.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
}

}  // namespace
