// Delivery of analytics events: the queue file survives crashes and keeps its cap, and a
// collector that is down for a while gets every event once when it comes back.
#include "services/AnalyticsDelivery.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/net/http.h"
#include "libs/collector/collector.h"
#include "tests/data/data_test_util.h"
#include "tests/libs/collector/pg_cluster.h"

namespace {

using data_test::WriteText;
namespace fs = std::filesystem;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Delivery : public data_test::StorageTest {};

// A crash in the middle of an append leaves a cut line: it alone is dropped, and the next
// append starts on a line of its own.
TEST_F(Delivery, CutLastLineIsDroppedAndAppendsGoOn) {
    const fs::path file = DataDir() / "q.jsonl";
    WriteText(file, "{\"id\":\"1\"}\n{\"id\":\"2\"}\n{\"id\":\"3\",\"na");
    {
        EventQueue q(file, 100);
        EXPECT_EQ(q.size(), 2u);
        q.Append("{\"id\":\"4\"}");
    }
    EXPECT_EQ(data_test::ReadText(file), "{\"id\":\"1\"}\n{\"id\":\"2\"}\n{\"id\":\"4\"}\n");
}

// kill -9 while a process appends as fast as it can: every line found is whole, none is lost
// but the one being written.
TEST_F(Delivery, KillNineWhileAppendingLosesAtMostTheLastLine) {
    const fs::path file = DataDir() / "q.jsonl";
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipefd[0]);
        EventQueue q(file, 1u << 30);
        const std::string pad(200, 'x');
        for (long i = 0;; ++i) {
            q.Append("{\"id\":\"" + std::to_string(i) + "\",\"pad\":\"" + pad + "\"}");
            if (i == 100) (void)!::write(pipefd[1], "g", 1);  // well under way
        }
    }
    ::close(pipefd[1]);
    char c;
    ASSERT_EQ(::read(pipefd[0], &c, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipefd[0]);
    const auto text = data_test::ReadText(file);
    const std::size_t whole = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EventQueue q(file, 1u << 30);
    EXPECT_GT(q.size(), 100u);
    EXPECT_EQ(q.size(), whole);
    // Ids run 0, 1, 2, ... without a gap.
    const auto lines = q.Front(q.size());
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(nlohmann::json::parse(lines[i])["id"], std::to_string(i));
}

TEST_F(Delivery, TheCapDropsTheOldestWithOneWarning) {
    const fs::path file = DataDir() / "q.jsonl";
    {
        EventQueue q(file, 10);
        for (int i = 0; i < 25; ++i) q.Append("{\"id\":\"" + std::to_string(i) + "\"}");
        EXPECT_LE(q.size(), 10u);
        EXPECT_EQ(nlohmann::json::parse(q.Front(q.size()).back())["id"], "24");
        EXPECT_EQ(q.overflowed(), 25 - q.size());
    }
    EXPECT_EQ(data_test::CountLog("the queue was full", eng::LogLevel::Warning), 1);
    EXPECT_EQ(data_test::CountLog("oldest events", eng::LogLevel::Warning), 1);
    EventQueue reread(file, 10);
    EXPECT_LE(reread.size(), 10u);
}

TEST(DeliveryBackoff, GrowsDoublingUpToTheCapWithJitter) {
    struct Case {
        int attempt;
        double jitter;
        int ms;
    } cases[] = {{1, 0.5, 1000},   {2, 0.5, 2000},    {3, 0.5, 4000},   {3, 0.0, 2000},
                 {3, 0.999, 5996}, {20, 0.5, 300000}, {99, 0.0, 150000}};
    for (const Case& c : cases)
        EXPECT_EQ(AnalyticsDelivery::BackoffMs(c.attempt, 1000, 300000, c.jitter), c.ms)
            << c.attempt << " " << c.jitter;
}

// Pumps the delivery like frames until cond holds or ms pass.
template <class Cond>
bool PumpUntil(AnalyticsDelivery& d, Cond cond, int ms) {
    const std::int64_t end = NowMs() + ms;
    while (NowMs() < end) {
        d.Pump(NowMs());
        eng::net::Http::Pump();
        if (cond()) return true;
        eng::net::Http::Wait(5);
    }
    return cond();
}

// The collector is down, then answers 500, then comes back: nothing lost, nothing doubled.
class DownThenUp : public data_test::StorageTest, public testing::WithParamInterface<const char*> {};

TEST_P(DownThenUp, NothingLostNothingDoubled) {
    std::string db = (DataDir() / "events.db").string();
    if (std::string(GetParam()) == "postgresql") {
        static pg_test::Cluster cluster;  // stopped at the program's exit
        pg_test::Cluster* pg = &cluster;
        ASSERT_TRUE(pg->ok()) << pg->error();
        db = pg->url();
        ASSERT_EQ(
            std::system(
                ("psql -q '" + db + "' -c 'DROP TABLE IF EXISTS events, schema_migrations' >/dev/null 2>&1").c_str()),
            0);
    }
    const int port = pg_test::FreePort();
    DeliveryOptions o;
    o.url = "http://127.0.0.1:" + std::to_string(port) + "/events";
    o.install = "install-1";
    o.version = "1.0.0";
    o.queueFile = DataDir() / "analytics" / "queue.jsonl";
    o.batchMax = 7;
    o.minIntervalMs = 0;
    o.backoffBaseMs = 5;
    o.backoffMaxMs = 40;
    o.timeoutMs = 2000;
    {
        AnalyticsDelivery d(o);
        for (int i = 0; i < 30; ++i) d.LogEvent("E" + std::to_string(i));
        ASSERT_TRUE(PumpUntil(
            d, [&] { return d.failures() >= 3; }, 5000));  // nothing listens
        EXPECT_EQ(d.queue().size(), 30u);
    }
    // The game restarts with its queue; the collector is back.
    collector::CollectorServer server({db, "", "127.0.0.1", port});
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    AnalyticsDelivery d(o);
    EXPECT_EQ(d.queue().size(), 30u);
    for (int i = 30; i < 40; ++i) d.LogEvent("E" + std::to_string(i));
    ASSERT_TRUE(PumpUntil(
        d, [&] { return d.queue().size() == 0 && !d.inFlight(); }, 10000));
    EXPECT_EQ(server.collector()->store().Total(), 40);
    const auto names = server.collector()->store().PerName();
    EXPECT_EQ(names.size(), 40u);
    for (const auto& n : names) EXPECT_EQ(n.count, 1) << n.key;
    EXPECT_EQ(data_test::ReadText(o.queueFile), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, DownThenUp, testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
