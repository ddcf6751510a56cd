// The embedded store: one SQLite file in WAL mode (readers never wait for the writer), one
// transaction per batch.
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

#include "libs/collector/queries.h"
#include "libs/collector/store.h"

namespace collector {
namespace {

// Owns one prepared statement and finalises it on scope exit, also when an exception passes
// through. Copying is off because two owners would finalise the same handle twice. Parameters
// count from 1, result columns from 0.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    void Text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as the
        // std::to_string result in Insert may die before Step runs.
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void Int(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void Null(int i) { sqlite3_bind_null(s_, i); }
    bool Step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // Resetting alone would keep the old values bound; clearing sets each parameter back to NULL
    // for the next row.
    void Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    // A NULL column becomes an empty string. SQLite converts numbers to text here, which is how
    // the day number of kPerDay becomes a key.
    std::string ColText(int i) {
        const auto* t = sqlite3_column_text(s_, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    std::int64_t ColInt(int i) { return sqlite3_column_int64(s_, i); }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// Takes over the open handle and closes it at the end. The methods keep their statements local, so
// none is left open to make sqlite3_close refuse.
class SqliteStore : public EventStore {
public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override { sqlite3_close(db_); }

    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "unknown error";
            sqlite3_free(err);
            throw std::runtime_error(why);
        }
    }

    // Applies the migrations the file still lacks, each in its own transaction together with its
    // version record. After a failure the earlier ones stay applied and the next opening resumes
    // at the one that failed.
    void Migrate() {
        // Comes before the first BEGIN, since SQLite cannot switch to WAL inside a transaction.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec(sql::kCreateMigrations);
        const auto& m = Migrations();
        // The stored version is also the index of the next migration: at version 2 with five
        // migrations, m[2], m[3] and m[4] run and record 3, 4 and 5.
        for (int v = SchemaVersion(); v < static_cast<int>(m.size()); ++v) {
            Exec("BEGIN IMMEDIATE");
            try {
                Exec(m[static_cast<std::size_t>(v)]);
                Stmt rec(db_, sql::kRecordMigration);
                rec.Int(1, v + 1);
                rec.Int(2, NowMs());
                rec.Step();
                Exec("COMMIT");
            } catch (...) {
                Exec("ROLLBACK");
                throw;
            }
        }
    }

    InsertResult Insert(const std::vector<Event>& batch) override {
        InsertResult r;
        // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
        // halfway through the batch.
        Exec("BEGIN IMMEDIATE");
        try {
            Stmt s(db_, sql::kInsert);
            const std::int64_t now = NowMs();
            for (const Event& e : batch) {
                s.Text(1, e.id);
                s.Text(2, e.name);
                s.Text(3, e.install);
                s.Int(4, e.time);
                s.Text(5, e.version);
                // A seed can exceed SQLite's signed 64-bit integers (from 9223372036854775808 up),
                // so it is bound as decimal text.
                if (e.seed)
                    s.Text(6, std::to_string(*e.seed));
                else
                    s.Null(6);
                s.Int(7, now);
                s.Step();
                // ON CONFLICT DO NOTHING leaves the change count at 0, also for an id that appears
                // twice within this batch.
                if (sqlite3_changes(db_) > 0)
                    ++r.stored;
                else
                    ++r.duplicates;
                // SQLite refuses new bindings on a statement that was stepped and not reset.
                s.Reset();
            }
            Exec("COMMIT");
        } catch (...) {
            Exec("ROLLBACK");
            throw;
        }
        return r;
    }

    std::int64_t Total() override {
        Stmt s(db_, sql::kTotal);
        return s.Step() ? s.ColInt(0) : 0;
    }
    // Runs a query whose first column is the key and second the count, keeping the row order. A
    // given param is bound to $1 and need live only for this call.
    std::vector<Count> Counts(const char* query, const std::string* param = nullptr) {
        Stmt s(db_, query);
        if (param) s.Text(1, *param);
        std::vector<Count> out;
        while (s.Step()) out.push_back({s.ColText(0), s.ColInt(1)});
        return out;
    }
    std::vector<Count> PerName() override { return Counts(sql::kPerName); }
    std::vector<Count> PerDay() override { return Counts(sql::kPerDay); }
    std::vector<Count> InstallsPerDayWithPrefix(const std::string& prefix) override {
        const std::string p = prefix + "%";
        return Counts(sql::kPerDayWithPrefix, &p);
    }
    std::int64_t InstallsWithSuffix(const std::string& suffix) override {
        Stmt s(db_, sql::kInstallsWithSuffix);
        s.Text(1, "%" + suffix);
        return s.Step() ? s.ColInt(0) : 0;
    }
    // Needs at least one pattern, as WHERE must have a condition. Only parameter numbers go into
    // the SQL text; two patterns give "name LIKE $1 ... OR name LIKE $2 ...", and the patterns
    // themselves are bound.
    std::vector<NamedEvent> Matching(const std::vector<std::string>& like) override {
        std::string q = "SELECT install, name, time FROM events WHERE ";
        for (std::size_t i = 0; i < like.size(); ++i)
            q += (i ? " OR name LIKE $" : "name LIKE $") + std::to_string(i + 1) + " ESCAPE '\\'";
        q += " ORDER BY install, time";
        Stmt s(db_, q.c_str());
        for (std::size_t i = 0; i < like.size(); ++i) s.Text(static_cast<int>(i + 1), like[i]);
        std::vector<NamedEvent> out;
        while (s.Step()) out.push_back({s.ColText(0), s.ColText(1), s.ColInt(2)});
        return out;
    }
    int SchemaVersion() override {
        Stmt s(db_, sql::kSchemaVersion);
        return s.Step() ? static_cast<int>(s.ColInt(0)) : 0;
    }

private:
    sqlite3* db_;
};

}  // namespace

std::unique_ptr<EventStore> OpenSqlite(const std::string& file, std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it holds the message, so it
        // is read first and closed after.
        if (error) *error = "cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Set before migrating, so that BEGIN IMMEDIATE there waits up to 5 seconds for another writer
    // too.
    sqlite3_busy_timeout(db, 5000);
    // From here the store owns the handle: the early return after a failed migration closes it.
    auto store = std::make_unique<SqliteStore>(db);
    try {
        store->Migrate();
    } catch (const std::exception& e) {
        if (error) *error = file + ": " + e.what();
        return nullptr;
    }
    return store;
}

}  // namespace collector
