// The shared store: PostgreSQL through libpq. One connection, one statement per batch (a
// multi-row INSERT is its own transaction).
#include <libpq-fe.h>

#include <chrono>
#include <stdexcept>

#include "libs/collector/queries.h"
#include "libs/collector/store.h"

namespace collector {
namespace {

// Owns one libpq result and clears it once. Copying is disabled because two copies would clear the
// same result.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return r_; }
    int rows() const { return PQntuples(r_); }
    std::string Text(int row, int col) const { return PQgetisnull(r_, row, col) ? "" : PQgetvalue(r_, row, col); }
    // NULL and empty text read as 0, which covers an aggregate over no rows.
    std::int64_t Int(int row, int col) const { return std::stoll(Text(row, col).empty() ? "0" : Text(row, col)); }

private:
    PGresult* r_;
};

// Owns the connection from construction on and closes it when destroyed. It does no locking of its
// own; Collector's mutex keeps requests from sharing the connection at the same time.
class PgStore : public EventStore {
public:
    explicit PgStore(PGconn* c) : c_(c) {}
    ~PgStore() override { PQfinish(c_); }

    // Runs sql with text parameters (nullptr for NULL); throws with the server's message.
    std::unique_ptr<Result> Run(const std::string& sql, const std::vector<const char*>& params = {}) {
        // PQexecParams takes a single statement and, with no types given, lets the server infer
        // them, so numbers can travel as text. The strings behind `params` must live until it
        // returns.
        auto r = std::make_unique<Result>(PQexecParams(c_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                                       params.data(), nullptr, nullptr, 0));
        const auto st = PQresultStatus(r->get());
        // The result already has an owner, so it is freed when this throws. A null result also
        // counts as an error status.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(c_));
        return r;
    }
    // PQexec accepts several statements in one string, which Run cannot; the first migration needs
    // this for its table and indexes.
    void Exec(const std::string& sql) {
        Result r(PQexec(c_, sql.c_str()));
        const auto st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(c_));
    }

    void Migrate() {
        Exec("SET client_min_messages TO WARNING");
        // Must come before the LOCK TABLE below, which fails on a table that does not exist.
        Exec(sql::kCreateMigrations);
        const auto& m = Migrations();
        // Two collectors starting at once on one database: the lock makes one wait.
        Exec("BEGIN");
        try {
            Exec("LOCK TABLE schema_migrations IN EXCLUSIVE MODE");
            // The version is read after the lock is granted, so a collector that had to wait sees
            // the other's steps and skips them. At version 0 this runs m[0] and records 1.
            for (int v = SchemaVersion(); v < static_cast<int>(m.size()); ++v) {
                Exec(m[static_cast<std::size_t>(v)]);
                const std::string ver = std::to_string(v + 1), now = std::to_string(NowMs());
                Run(sql::kRecordMigration, {ver.c_str(), now.c_str()});
            }
            Exec("COMMIT");
        } catch (...) {
            // PostgreSQL undoes schema changes too, so a failed step takes back the earlier ones
            // of this run together with their records.
            Exec("ROLLBACK");
            throw;
        }
    }

    InsertResult Insert(const std::vector<Event>& batch) override {
        InsertResult r;
        // VALUES with no rows would be a syntax error.
        if (batch.empty()) return r;
        std::string q = "INSERT INTO events (id, name, install, time, version, seed, received) VALUES ";
        std::vector<std::string> values;
        values.reserve(batch.size() * 7);
        std::vector<const char*> params;
        const std::string now = std::to_string(NowMs());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const Event& e = batch[i];
            if (i) q += ',';
            q += '(';
            // Numbering runs on across rows: the first event uses $1 to $7, the second $8 to $14.
            for (int k = 0; k < 7; ++k) q += (k ? ",$" : "$") + std::to_string(i * 7 + k + 1);
            q += ')';
            values.push_back(e.id);
            values.push_back(e.name);
            values.push_back(e.install);
            values.push_back(std::to_string(e.time));
            values.push_back(e.version);
            // The empty string only holds the seed's place, so that each event keeps seven values;
            // the next loop sends NULL instead.
            values.push_back(e.seed ? std::to_string(*e.seed) : std::string());
            values.push_back(now);
        }
        // Pointers are taken only once `values` is complete, as growth could move the strings and
        // leave them dangling. Index 12 is the second event's seed: 12 % 7 = 5 and 12 / 7 = 1.
        for (std::size_t i = 0; i < values.size(); ++i)
            params.push_back(i % 7 == 5 && !batch[i / 7].seed ? nullptr : values[i].c_str());
        q += " ON CONFLICT (id) DO NOTHING";
        auto res = Run(q, params);
        // The server counts only the rows it inserted. Of three events with one known id, two are
        // stored and one is a duplicate; an id repeated within the batch counts the same way.
        r.stored = static_cast<std::size_t>(std::stoll(PQcmdTuples(res->get())));
        r.duplicates = batch.size() - r.stored;
        return r;
    }

    std::int64_t Total() override { return Run(sql::kTotal)->Int(0, 0); }
    // Expects the key in column 0 and the count in column 1; a null `param` is for queries without
    // a placeholder.
    std::vector<Count> Counts(const char* query, const std::string* param = nullptr) {
        std::vector<const char*> p;
        if (param) p.push_back(param->c_str());
        auto res = Run(query, p);
        std::vector<Count> out;
        out.reserve(res->rows());
        for (int i = 0; i < res->rows(); ++i) out.push_back({res->Text(i, 0), res->Int(i, 1)});
        return out;
    }
    std::vector<Count> PerName() override { return Counts(sql::kPerName); }
    std::vector<Count> PerDay() override { return Counts(sql::kPerDay); }
    std::vector<Count> InstallsPerDayWithPrefix(const std::string& prefix) override {
        // The prefix is itself a LIKE pattern, so callers escape its underscores, as in "New\\_".
        const std::string p = prefix + "%";
        return Counts(sql::kPerDayWithPrefix, &p);
    }
    std::int64_t InstallsWithSuffix(const std::string& suffix) override {
        const std::string p = "%" + suffix;
        return Run(sql::kInstallsWithSuffix, {p.c_str()})->Int(0, 0);
    }
    // Needs at least one pattern, since the WHERE clause has no other condition. A row matching
    // several patterns comes back once.
    std::vector<NamedEvent> Matching(const std::vector<std::string>& like) override {
        std::string q = "SELECT install, name, time FROM events WHERE ";
        std::vector<const char*> p;
        for (std::size_t i = 0; i < like.size(); ++i) {
            q += (i ? " OR name LIKE $" : "name LIKE $") + std::to_string(i + 1) + " ESCAPE '\\'";
            p.push_back(like[i].c_str());
        }
        // SongRuns pairs each result with the run before it and depends on this order.
        q += " ORDER BY install, time";
        auto res = Run(q, p);
        std::vector<NamedEvent> out;
        out.reserve(res->rows());
        for (int i = 0; i < res->rows(); ++i) out.push_back({res->Text(i, 0), res->Text(i, 1), res->Int(i, 2)});
        return out;
    }
    int SchemaVersion() override { return static_cast<int>(Run(sql::kSchemaVersion)->Int(0, 0)); }

private:
    PGconn* c_;
};

}  // namespace

std::unique_ptr<EventStore> OpenPostgres(const std::string& url, std::string* error) {
    PGconn* c = PQconnectdb(url.c_str());
    // libpq returns null only when out of memory; a failed connection is still an object that has
    // to be finished.
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // The message names the host and the reason, never the password.
        if (error) *error = std::string("cannot connect to PostgreSQL: ") + (c ? PQerrorMessage(c) : "out of memory");
        PQfinish(c);
        return nullptr;
    }
    // The store owns the connection from here, so the early return below closes it without a
    // PQfinish.
    auto store = std::make_unique<PgStore>(c);
    try {
        store->Migrate();
    } catch (const std::exception& e) {
        if (error) *error = std::string("PostgreSQL: ") + e.what();
        return nullptr;
    }
    return store;
}

}  // namespace collector
