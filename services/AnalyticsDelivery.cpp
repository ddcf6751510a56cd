/*
 * Turns logged events into JSON lines, keeps them in the queue file and posts them in batches, one
 * request at a time. LogEvent only appends to the queue; Pump, driven by the frame timer, starts a
 * batch when one is due, and on a later call passes the answer to Finished, which drops the
 * events, shrinks the batch or backs off. The setup half turns settings into options, starts the
 * bundled collector when no address is set, and shares the live delivery through Setup(), where
 * its destructor and Reset clear it.
 */
#include "services/AnalyticsDelivery.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/AppConstant.h"
#include "core/TimeMgr.h"
#include "core/TimeTool.h"
#include "data/InstallId.h"
#include "engine/context.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "libs/collector/collector.h"

namespace {

// The delivery (owned by eng::Analytics) and the bundled collector when it runs.
struct Installed {
    // Not owned: cleared by the delivery's destructor and by Reset, so users test it for null.
    AnalyticsDelivery* delivery = nullptr;
    std::unique_ptr<collector::CollectorServer> collector;
};
Installed& Setup() { return eng::Context::Current().Get<Installed>(); }

// Steady rather than wall time, so a changed system clock neither stalls nor hurries a retry.
std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The initialisers read o_, not the moved-from o, which works because o_ is declared before the
// other members. A batchMax of 0 becomes 1, since an empty batch would never shorten the queue.
AnalyticsDelivery::AnalyticsDelivery(DeliveryOptions o)
    : o_(std::move(o)),
      queue_(o_.queueFile, o_.queueCap),
      batchMax_(std::max<std::size_t>(1, o_.batchMax)),
      rng_(std::random_device{}()) {}

AnalyticsDelivery::~AnalyticsDelivery() {
    // Found, not made: the delivery may go after its setup's part.
    if (Installed* s = eng::Context::Current().Find<Installed>(); s && s->delivery == this) s->delivery = nullptr;
}

// Holds one callback: a second call before the next Pump replaces the first.
void AnalyticsDelivery::CheckDependencies(std::function<void(const std::string& result)> done) {
    // Answered on the next pump, from the main thread, as a service's callback would be.
    checked_ = std::move(done);
}

// Two 64-bit draws give 32 hex digits, lowest four bits first: a draw ending in 0x1f starts its
// half with "f1".
std::string AnalyticsDelivery::NewId() {
    static const char* hex = "0123456789abcdef";
    std::string s(32, '0');
    std::uint64_t a = rng_(), b = rng_();
    for (int i = 0; i < 16; ++i) s[i] = hex[(a >> (i * 4)) & 0xf], s[16 + i] = hex[(b >> (i * 4)) & 0xf];
    return s;
}

void AnalyticsDelivery::LogEvent(const std::string& name) {
    nlohmann::json e{{"id", NewId()},         {"name", name},
                     {"install", o_.install}, {"time", TimeTool::ToMillTimestamp()},
                     {"version", o_.version}, {"seed", o_.seed}};
    // Indent -1 keeps the event on one line, as the queue file needs, and the replace handler
    // substitutes invalid UTF-8 in a name where dump would otherwise throw.
    queue_.Append(e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The lines are already JSON, so they are joined without parsing; no lines give "[]".
std::string AnalyticsDelivery::BatchBody(const std::vector<std::string>& lines) {
    std::string body = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) body += ',';
        body += lines[i];
    }
    return body + "]";
}

// With base 1000, attempt 4 grows to 8000 ms, and jitter01 0.25 scales that by 0.75 to 6000. The
// jitter comes after the cap, so with a max of 300000 a wait can come close to 450000. The
// exponent is clamped to 30 to keep the power bounded.
int AnalyticsDelivery::BackoffMs(int attempt, int baseMs, int maxMs, double jitter01) {
    const double grown = static_cast<double>(baseMs) * std::pow(2.0, std::clamp(attempt - 1, 0, 30));
    const double capped = std::min(grown, static_cast<double>(maxMs));
    return static_cast<int>(capped * (0.5 + jitter01));
}

void AnalyticsDelivery::Pump(std::int64_t nowMs) {
    if (checked_) {
        auto done = std::move(checked_);
        // Cleared before the call, as a moved-from std::function has no guaranteed state; the
        // callback may then register a new one without losing it.
        checked_ = nullptr;
        done(o_.url.empty() ? "no collector" : "available");
    }
    if (request_) {
        if (request_->isDone()) Finished(nowMs);
        return;
    }
    // Without an address the events just stay queued.
    if (o_.url.empty() || queue_.size() == 0 || nowMs < nextMs_) return;
    const auto lines = queue_.Front(batchMax_);
    batchSize_ = lines.size();
    std::vector<std::string> headers{"Content-Type: application/json"};
    if (!o_.token.empty()) headers.push_back("Authorization: Bearer " + o_.token);
    eng::net::HttpOptions opt;
    opt.timeoutMs = o_.timeoutMs;
    opt.maxBodyBytes = 64 * 1024;
    request_ = eng::net::HttpRequest::Post(o_.url, BatchBody(lines), std::move(headers), opt);
    request_->Send();
}

void AnalyticsDelivery::Finished(std::int64_t nowMs) {
    // Moving the request out leaves request_ null, so inFlight() turns false and the next Pump may
    // send again, whichever branch below is taken.
    auto r = std::move(request_);
    const long status = r->responseCode();
    if (!r->isNetworkError() && status >= 200 && status < 300) {
        queue_.Drop(batchSize_);
        delivered_ += batchSize_;
        attempts_ = 0;
        // A limit halved by a 413 returns to the configured size after one success.
        batchMax_ = std::max<std::size_t>(1, o_.batchMax);
        queue_.ReportOverflow();
        // More waiting: the next batch follows at once; otherwise wait for new events.
        nextMs_ = queue_.size() >= batchMax_ ? nowMs : nowMs + o_.minIntervalMs;
        return;
    }
    ++failures_;
    // Halves what was actually sent, not the limit: with a limit of 200 and 60 events sent,
    // halving the limit to 100 would resend the same 60, while this gives 30. attempts_ stays as
    // it is, so no back-off applies.
    if (!r->isNetworkError() && status == 413 && batchSize_ > 1) {
        // Too large for this collector: smaller batches from now on, at once.
        batchMax_ = std::max<std::size_t>(1, batchSize_ / 2);
        nextMs_ = nowMs;
        return;
    }
    // A 413 gets here only for a single event, which cannot be split further; a 400 gives up the
    // whole batch. Neither adds to delivered_.
    if (!r->isNetworkError() && (status == 400 || status == 413)) {
        // The collector will never take these; keeping them would stop every later event.
        eng::Log::Warning("analytics: the collector refused " + std::to_string(batchSize_) + " events (" +
                          std::to_string(status) + "); they are dropped");
        queue_.Drop(batchSize_);
        nextMs_ = nowMs;
        return;
    }
    // Network errors and the remaining statuses end here with the queue untouched, so the same
    // events go out again after the wait.
    ++attempts_;
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    const int wait = BackoffMs(attempts_, o_.backoffBaseMs, o_.backoffMaxMs, jitter(rng_));
    nextMs_ = nowMs + wait;
    eng::Log::Warning("analytics: delivery failed (" +
                      (r->isNetworkError() ? r->error() : "status " + std::to_string(status)) + "); " +
                      std::to_string(queue_.size()) + " events kept, next try in " + std::to_string(wait) + " ms");
}

// ---- setup ---------------------------------------------------------------------------------

void AnalyticsSetup::Install() {
    if (eng::Analytics::service()) return;  // a test installed its own
    DeliveryOptions o;
    o.install = InstallId::Get();
    o.version = AppConstant::Version;
    o.seed = eng::Random::seed();
    o.token = eng::Settings::Get<std::string>("analyticsToken", "");
    o.url = eng::Settings::Get<std::string>("analyticsUrl", "");
    o.queueFile = eng::Storage::DataDir() / "analytics" / "queue.jsonl";
    const double cap = eng::Settings::Get<double>("analyticsQueueMax", static_cast<double>(o.queueCap));
    // A value out of range leaves the default cap, whereas the two times below are clamped to
    // their limits.
    if (cap >= 1 && cap <= 10000000) o.queueCap = static_cast<std::size_t>(cap);
    o.minIntervalMs = static_cast<int>(
        std::clamp(eng::Settings::Get<double>("analyticsIntervalMs", o.minIntervalMs), 0.0, 3600000.0));
    // At least 1 ms, because doubling a base of 0 would never grow.
    o.backoffBaseMs =
        static_cast<int>(std::clamp(eng::Settings::Get<double>("analyticsBackoffMs", o.backoffBaseMs), 1.0, 3600000.0));
    if (o.url.empty()) {
        // A player's own machine keeps its own statistics.
        collector::ServerOptions so;
        const auto dir = eng::Storage::DataDir() / "analytics";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        so.db = (dir / "events.db").string();
        so.token = o.token;
        auto server = std::make_unique<collector::CollectorServer>(so);
        std::string error;
        // On failure the url stays empty, so Pump sends nothing while LogEvent goes on filling the
        // queue.
        if (server->Start(&error)) {
            o.url = server->eventsUrl();
            eng::Log::Info("analytics: bundled collector at " + server->baseUrl());
            Setup().collector = std::move(server);
        } else {
            eng::Log::Error("analytics: cannot start the bundled collector (" + error + "); events stay queued");
        }
    }
    auto d = std::make_unique<AnalyticsDelivery>(o);
    // Taken before the move below hands ownership to eng::Analytics.
    Setup().delivery = d.get();
    eng::Analytics::SetService(std::move(d));
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Float, [](int, float) {
            // Looks the delivery up on each tick instead of capturing it, so the callback does
            // nothing once the delivery is gone.
            if (AnalyticsDelivery* live = Setup().delivery) live->Pump(SteadyMs());
        });
}

AnalyticsDelivery* AnalyticsSetup::Delivery() { return Setup().delivery; }

void AnalyticsSetup::DeliverBeforeExit(int budgetMs) {
    AnalyticsDelivery* d = Setup().delivery;
    if (!d || d->options().url.empty()) return;
    const std::int64_t end = SteadyMs() + budgetMs;
    std::size_t lastFailures = d->failures();
    while (SteadyMs() < end && (d->queue().size() > 0 || d->inFlight())) {
        // Makes the next batch due now, even in the middle of a back-off wait.
        if (!d->inFlight()) d->Flush();
        d->Pump(SteadyMs());
        if (d->failures() != lastFailures) break;  // unreachable now; next start retries
        eng::net::Http::Pump();
        eng::net::Http::Wait(10);
    }
}

collector::CollectorServer* AnalyticsSetup::Embedded() { return Setup().collector.get(); }

// The service is reset before the collector it may be posting to is stopped.
void AnalyticsSetup::Reset() {
    eng::Analytics::Reset();
    Installed& s = Setup();
    s.delivery = nullptr;
    if (s.collector) s.collector->Stop();
    s.collector.reset();
}

void AnalyticsSetup::Reserve(eng::Context& c) {
    c.Reserve<Installed>("analytics setup", [](Installed&) { Reset(); });
}
