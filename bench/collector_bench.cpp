// Throughput of one analytics collector over HTTP (the intake, the checks, the store), on
// SQLite and on PostgreSQL, with batches of 1, 50 and 500 events from 1 and 4 clients.
// Counters: events accepted per second, and the 99th percentile of a batch's round trip.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "libs/collector/collector.h"
#include "tests/libs/collector/pg_cluster.h"
#include "tests/support/game_fixture.h"

namespace {

// Shared by all client threads and both stores, so no event id is sent twice in one process.
std::atomic<long> gNextId{0};

// Builds a JSON array of n events. The install cycles through 97 values: 50 events carry 50
// different installs, while 500 reuse each of the 97 at least five times.
std::string Batch(int n) {
    std::string b = "[";
    for (int i = 0; i < n; ++i) {
        if (i) b += ',';
        b += R"({"id":")" + std::to_string(gNextId++) + R"(","name":"New_Base_Lose_003Played040","install":")" +
             std::to_string(i % 97) + R"(","time":1798886726981,"version":"1.0.0","seed":1})";
    }
    return b + "]";
}

// Members are destroyed in reverse order, so the server goes before the cluster or folder that
// holds its database.
struct Store {
    std::unique_ptr<testing_support::TempDir> dir;
    std::unique_ptr<pg_test::Cluster> pg;
    std::unique_ptr<collector::CollectorServer> server;
};

// Starts a store's collector on first use and keeps it until the process exits, so later batch
// sizes and client counts post into a database that already holds the earlier events.
collector::CollectorServer* Server(bool postgres) {
    static Store stores[2];
    Store& s = stores[postgres ? 1 : 0];
    if (!s.server) {
        std::string db;
        if (postgres) {
            s.pg = std::make_unique<pg_test::Cluster>();
            if (!s.pg->ok()) return nullptr;
            db = s.pg->url();
        } else {
            s.dir = std::make_unique<testing_support::TempDir>();
            db = (s.dir->path() / "events.db").string();
        }
        // Port 0 has the system pick a free port; clients ask the server for it.
        s.server = std::make_unique<collector::CollectorServer>(collector::ServerOptions{db, "", "127.0.0.1", 0});
        std::string error;
        if (!s.server->Start(&error)) return nullptr;
    }
    return s.server.get();
}

void BM_Collector(benchmark::State& state, bool postgres) {
    collector::CollectorServer* server = Server(postgres);
    if (!server) {
        state.SkipWithError("no collector (is PostgreSQL installed?)");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    httplib::Client cli("127.0.0.1", server->port());
    std::vector<double> mine;
    for (auto _ : state) {
        // Building the body is kept out of the measured time.
        state.PauseTiming();
        const std::string body = Batch(n);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        auto r = cli.Post("/events", body, "application/json");
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!r || r->status != 200) {
            const std::string why = r ? "a batch was refused: " + std::to_string(r->status) + " " + r->body
                                      : "no answer: " + httplib::to_string(r.error());
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (mine.empty()) return;
    // Sorting lets the percentile be read by index: 200 batches give index 198, the second
    // slowest, and 100 or fewer give the slowest.
    std::sort(mine.begin(), mine.end());
    // Each client's own 99th percentile, averaged over the clients.
    state.counters["p99_ms"] =
        benchmark::Counter(mine[std::min(mine.size() - 1, mine.size() * 99 / 100)], benchmark::Counter::kAvgThreads);
}

// Six runs per store. Wall time is used because a client mostly waits while the server's threads
// work.
void Args(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(50)->Arg(500)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Collector, sqlite, false)->Apply(Args);
BENCHMARK_CAPTURE(BM_Collector, postgresql, true)->Apply(Args);

}  // namespace
