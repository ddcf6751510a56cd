/*
 * Lists the schema steps in order and picks the store from the form of the database address.
 */
#include "libs/collector/store.h"

namespace collector {

// An entry's position is its version: entry 0 leads to version 1. Stores skip the entries already
// recorded, so new steps belong at the end.
const std::vector<std::string>& Migrations() {
    static const std::vector<std::string> m{
        // 1: the events. seed as text: an unsigned 64-bit number fits no signed column.
        "CREATE TABLE events ("
        " id TEXT PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " install TEXT NOT NULL,"
        " time BIGINT NOT NULL,"
        " version TEXT NOT NULL,"
        " seed TEXT,"
        " received BIGINT NOT NULL);"
        "CREATE INDEX events_name ON events (name);"
        "CREATE INDEX events_time ON events (time);"
        "CREATE INDEX events_install ON events (install, time);",
    };
    return m;
}

std::unique_ptr<EventStore> OpenStore(const std::string& db, std::string* error) {
    // Anything without these prefixes is taken as SQLite.
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return OpenPostgres(db, error);
    return OpenSqlite(db, error);
}

}  // namespace collector
