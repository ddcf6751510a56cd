#pragma once
// Our analytics service: every event goes first to the queue file, then in batches by HTTP
// POST to the collector (setting analyticsUrl; with none, the collector bundled with the game
// runs in-process on 127.0.0.1 over the data directory). A batch that fails (refused, timed
// out, 5xx) stays queued and is retried with exponential back-off and jitter; the collector
// drops an event id it already stored, so a batch resent after a lost answer counts once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/analytics.h"
#include "engine/net/http.h"
#include "services/EventQueue.h"

namespace collector {
class CollectorServer;
}

struct DeliveryOptions {
    std::string url;    // the collector's POST /events address
    std::string token;  // sent as "Authorization: Bearer ..." when not empty
    std::string install;
    std::string version;
    std::uint64_t seed = 0;
    std::filesystem::path queueFile;
    std::size_t queueCap = 20000;
    std::size_t batchMax = 200;
    int minIntervalMs = 2000;  // between two batches while events keep coming
    int backoffBaseMs = 1000;
    int backoffMaxMs = 300000;
    long timeoutMs = 15000;
};

class AnalyticsDelivery : public eng::AnalyticsService {
public:
    explicit AnalyticsDelivery(DeliveryOptions o);
    ~AnalyticsDelivery() override;

    void CheckDependencies(std::function<void(const std::string& result)> done) override;
    void LogEvent(const std::string& name) override;

    // Once per frame on the main thread: takes a finished answer, starts the next batch when
    // one is due. nowMs: a steady clock in ms.
    void Pump(std::int64_t nowMs);
    // Sends what is due without waiting for the interval (tests, shutdown).
    void Flush() { nextMs_ = 0; }

    const EventQueue& queue() const { return queue_; }
    std::size_t delivered() const { return delivered_; }
    std::size_t failures() const { return failures_; }
    bool inFlight() const { return request_ != nullptr; }
    const DeliveryOptions& options() const { return o_; }

    // The body of a batch: a JSON array of the queued lines.
    static std::string BatchBody(const std::vector<std::string>& lines);
    // The delay before the attempt-th retry (1-based): base * 2^(attempt-1) up to max, then
    // scaled by a jitter factor in [0.5, 1.5).
    static int BackoffMs(int attempt, int baseMs, int maxMs, double jitter01);

private:
    void Finished(std::int64_t nowMs);
    std::string NewId();

    DeliveryOptions o_;
    EventQueue queue_;
    std::shared_ptr<eng::net::HttpRequest> request_;
    std::size_t batchSize_ = 0;  // events in the batch in flight
    std::size_t batchMax_;
    std::int64_t nextMs_ = 0;
    int attempts_ = 0;
    std::size_t delivered_ = 0, failures_ = 0;
    std::function<void(const std::string&)> checked_;
    // Ids and jitter from the system's entropy, never from the game's seeded stream: analytics
    // must not change what a seed plays.
    std::mt19937_64 rng_;
};

// Installs our analytics service as the settings say (starting the bundled collector when no
// analyticsUrl is set) and ties its pump to the frame loop. Once per start.
class AnalyticsSetup {
public:
    static void Install();
    static AnalyticsDelivery* Delivery();
    // The bundled collector when it runs, else null.
    static collector::CollectorServer* Embedded();
    // Sends what is queued, waiting at most budgetMs (leaving the game).
    static void DeliverBeforeExit(int budgetMs);
    static void Reset();
    // Declares the setup at its place in the game context's order.
    static void Reserve(eng::Context& c);
};
