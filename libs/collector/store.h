#pragma once
// Where the collector keeps events: SQLite (embedded, the default) or PostgreSQL (a studio's
// shared store, for a "postgresql://" address). Both hold the same schema, brought up to
// date by the same numbered migrations; an event id is unique, so a batch sent twice is
// stored once.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace collector {

// Wall time in Unix milliseconds: event times and migration stamps.
inline std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct Event {
    std::string id, name, install;
    std::int64_t time = 0;  // Unix ms
    std::string version;
    std::optional<std::uint64_t> seed;
};

struct InsertResult {
    std::size_t stored = 0, duplicates = 0;
};

// One row of a "GROUP BY" answer.
struct Count {
    std::string key;
    std::int64_t count = 0;
};

struct NamedEvent {
    std::string install, name;
    std::int64_t time = 0;
};

class EventStore {
public:
    virtual ~EventStore() = default;
    // All or nothing, in one transaction; throws on a store failure.
    virtual InsertResult Insert(const std::vector<Event>& batch) = 0;
    virtual std::int64_t Total() = 0;
    virtual std::vector<Count> PerName() = 0;
    // Key: the UTC day as "YYYY-MM-DD", oldest first.
    virtual std::vector<Count> PerDay() = 0;
    // Distinct installs with an event whose name ends with suffix.
    virtual std::int64_t InstallsWithSuffix(const std::string& suffix) = 0;
    // Events whose name ends with one of the suffixes' patterns (SQL LIKE, "%" already in),
    // ordered by install then time.
    virtual std::vector<NamedEvent> Matching(const std::vector<std::string>& likePatterns) = 0;
    // Per UTC day, distinct installs whose events start with prefix.
    virtual std::vector<Count> InstallsPerDayWithPrefix(const std::string& prefix) = 0;
    virtual int SchemaVersion() = 0;
};

// The migrations, in order; migration i brings the schema to version i + 1. The SQL is
// common to both stores.
const std::vector<std::string>& Migrations();

// "postgresql://..." (or "postgres://...") opens PostgreSQL, anything else is a SQLite file.
// Null with a reason when the store cannot be opened or migrated.
std::unique_ptr<EventStore> OpenStore(const std::string& db, std::string* error);
std::unique_ptr<EventStore> OpenSqlite(const std::string& file, std::string* error);
std::unique_ptr<EventStore> OpenPostgres(const std::string& url, std::string* error);

}  // namespace collector
