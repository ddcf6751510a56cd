#pragma once
// The analytics collector: POST /events takes a JSON array of events into the store, GET
// /dashboard draws what the store holds. A batch is all or nothing: one bad event refuses
// the whole batch (400) and nothing of it is stored, so a client may resend it unchanged
// once fixed; ids already stored are dropped and counted as duplicates.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "libs/collector/store.h"

namespace httplib {
class Server;
}
namespace songserver {
class HttpFront;
}

namespace collector {

struct Answer {
    int status = 200;
    std::string body;  // JSON, or the page
    std::string contentType = "application/json";
};

class Collector {
public:
    static constexpr std::size_t kMaxBodyBytes = 4 << 20;
    static constexpr std::size_t kMaxBatch = 10000;
    static constexpr std::size_t kMaxField = 512;

    // token: when not empty, POST /events needs "Authorization: Bearer <token>".
    Collector(std::unique_ptr<EventStore> store, std::string token);

    // The answer to a POST /events with this body and Authorization header.
    Answer PostEvents(std::string_view body, std::string_view authorization);
    Answer Dashboard();
    // Adds both routes to a server.
    void Register(httplib::Server& server);
    EventStore& store() { return *store_; }

private:
    std::unique_ptr<EventStore> store_;
    std::string token_;
    std::mutex mu_;  // one store connection, many workers
};

// The dashboard page from the store's answers (no script, no outside file; names escaped).
std::string DashboardPage(EventStore& store);
// Text safe inside HTML and SVG.
std::string Escape(std::string_view s);

struct ServerOptions {
    std::string db;  // a SQLite file or a postgresql:// address
    std::string token;
    std::string host = "127.0.0.1";
    int port = 0;
};

// A collector on its own port (the game's bundled one; tests).
class CollectorServer {
public:
    explicit CollectorServer(ServerOptions o);
    ~CollectorServer();
    bool Start(std::string* error);
    void Stop();
    int port() const { return port_; }
    std::string baseUrl() const;    // "http://host:port/"
    std::string eventsUrl() const;  // baseUrl() + "events"
    Collector* collector() { return collector_.get(); }

private:
    ServerOptions o_;
    std::unique_ptr<Collector> collector_;
    std::unique_ptr<songserver::HttpFront> front_;
    int port_ = 0;
};

}  // namespace collector
