/*
 * Accepts event batches over HTTP, hands them to a store and serves a page drawn from that store.
 * A posted batch passes the token, size, JSON and per-event checks in that order before the store
 * sees it, so a refusal leaves the store untouched. Both request paths take the same mutex around
 * the store and turn its exceptions into a 500 answer. CollectorServer ties a store, a collector
 * and an HTTP front together; its port and addresses mean something only after Start() has
 * succeeded.
 */
#include "libs/collector/collector.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "libs/songserver/http_front.h"

namespace collector {
namespace {

using Json = nlohmann::json;

Answer Error(int status, const std::string& why) { return {status, Json{{"error", why}}.dump(), "application/json"}; }

// A string field: absent is "", present must be a string of at most kMaxField bytes.
bool StringField(const Json& o, const char* key, bool required, std::string& out, std::string& why) {
    auto it = o.find(key);
    // An explicit null counts as absent. For an optional field that is a success which leaves
    // `out` as it was.
    if (it == o.end() || it->is_null()) {
        if (required) why = std::string("an event has no ") + key;
        return !required;
    }
    if (!it->is_string()) {
        why = std::string(key) + " must be a string";
        return false;
    }
    out = it->get<std::string>();
    if (required && out.empty()) {
        why = std::string("an event has an empty ") + key;
        return false;
    }
    // Counts bytes, so text outside ASCII reaches the limit with fewer characters.
    if (out.size() > Collector::kMaxField) {
        why = std::string(key) + " is longer than " + std::to_string(Collector::kMaxField) + " bytes";
        return false;
    }
    return true;
}

// Fills `e` as it goes, so after a failure it may be half set; PostEvents then drops the whole
// batch.
bool ParseEvent(const Json& o, Event& e, std::string& why) {
    if (!o.is_object()) {
        why = "the batch must be a JSON array of objects";
        return false;
    }
    if (!StringField(o, "name", true, e.name, why) || !StringField(o, "id", true, e.id, why) ||
        !StringField(o, "install", false, e.install, why) || !StringField(o, "version", false, e.version, why))
        return false;
    // The arrival time stands in when the event has no time or a null one.
    e.time = NowMs();
    if (auto t = o.find("time"); t != o.end() && !t->is_null()) {
        if (!t->is_number_integer()) {
            why = "time must be a whole number of milliseconds";
            return false;
        }
        e.time = t->get<std::int64_t>();
    }
    if (auto s = o.find("seed"); s != o.end() && !s->is_null()) {
        // The unsigned test admits seeds above the signed 64-bit range. Fractions and negative
        // numbers are refused.
        if (!s->is_number_unsigned() && !(s->is_number_integer() && s->get<std::int64_t>() >= 0)) {
            why = "seed must be a non-negative whole number";
            return false;
        }
        e.seed = s->get<std::uint64_t>();
    }
    return true;
}

bool TokenMatches(std::string_view authorization, const std::string& token) {
    constexpr std::string_view kBearer = "Bearer ";
    // substr cuts short when the header is shorter than the prefix, so a missing header simply
    // fails to match. The prefix is case-sensitive.
    if (authorization.substr(0, kBearer.size()) != kBearer) return false;
    const std::string_view given = authorization.substr(kBearer.size());
    // Constant time: the answer's timing tells nothing about how much of a guess was right.
    return given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

}  // namespace

Collector::Collector(std::unique_ptr<EventStore> store, std::string token)
    : store_(std::move(store)), token_(std::move(token)) {}

Answer Collector::PostEvents(std::string_view body, std::string_view authorization) {
    if (!token_.empty() && !TokenMatches(authorization, token_)) return Error(401, "a valid token is required");
    if (body.size() > kMaxBodyBytes)
        return Error(413, "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    // The last argument turns parse exceptions off; bad JSON comes back as a discarded value,
    // tested next.
    Json batch = Json::parse(body, nullptr, false);
    if (batch.is_discarded() || !batch.is_array()) return Error(400, "the batch must be a JSON array of objects");
    if (batch.size() > kMaxBatch) return Error(413, "more than " + std::to_string(kMaxBatch) + " events in one batch");
    // The whole batch is parsed before the lock is taken, so slow or bad input does not hold up
    // other requests. Events are counted from 0 in the error: a fault in the third reads "event
    // 2".
    std::vector<Event> events(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        std::string why;
        if (!ParseEvent(batch[i], events[i], why)) return Error(400, "event " + std::to_string(i) + ": " + why);
    }
    InsertResult r;
    try {
        std::lock_guard lock(mu_);
        r = store_->Insert(events);
    } catch (const std::exception& e) {
        return Error(500, std::string("the store failed: ") + e.what());
    }
    return {200, Json{{"stored", r.stored}, {"duplicates", r.duplicates}}.dump(), "application/json"};
}

Answer Collector::Dashboard() {
    try {
        // Held until the page is built, so no batch posted to this collector lands between its
        // queries.
        std::lock_guard lock(mu_);
        return {200, DashboardPage(*store_), "text/html; charset=utf-8"};
    } catch (const std::exception& e) {
        return {500, "<!doctype html><title>Error</title><p>The store failed: " + Escape(e.what()) + "</p>",
                "text/html; charset=utf-8"};
    }
}

// The handlers keep a bare `this`, so the collector must outlive the server's use of them.
void Collector::Register(httplib::Server& server) {
    server.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
        const Answer a = PostEvents(req.body, req.get_header_value("Authorization"));
        res.status = a.status;
        // HTTP requires a 401 to name the scheme it expects.
        if (a.status == 401) res.set_header("WWW-Authenticate", "Bearer");
        res.set_content(a.body, a.contentType);
    });
    server.Get("/dashboard", [this](const httplib::Request&, httplib::Response& res) {
        const Answer a = Dashboard();
        res.status = a.status;
        // The page runs nothing and loads nothing; the browser is told so too.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_content(a.body, a.contentType);
    });
}

// ---- the bundled server ----------------------------------------------------------------

CollectorServer::CollectorServer(ServerOptions o) : o_(std::move(o)) {}

CollectorServer::~CollectorServer() { Stop(); }

bool CollectorServer::Start(std::string* error) {
    // The store opens first, so a bad database fails before any port is bound.
    auto store = OpenStore(o_.db, error);
    if (!store) return false;
    collector_ = std::make_unique<Collector>(std::move(store), o_.token);
    songserver::IntakeLimits limits;
    // The same limit as PostEvents applies, so the two must change together.
    limits.maxBodyBytes = Collector::kMaxBodyBytes;
    limits.workers = 2;
    front_ = std::make_unique<songserver::HttpFront>(limits);
    collector_->Register(*front_);
    // port_ takes what Bind returns, not the port asked for, so that baseUrl() names the bound
    // one. Anything not positive is a failure.
    port_ = front_->Bind(o_.host, o_.port, error);
    if (port_ <= 0) {
        port_ = 0;
        front_.reset();
        return false;
    }
    front_->Run();
    return true;
}

// May be called twice or without Start(), as it checks front_. The collector and its store stay,
// so collector() still works afterwards.
void CollectorServer::Stop() {
    if (front_) front_->Stop();
    front_.reset();
}

std::string CollectorServer::baseUrl() const { return "http://" + o_.host + ":" + std::to_string(port_) + "/"; }
std::string CollectorServer::eventsUrl() const { return baseUrl() + "events"; }

}  // namespace collector
