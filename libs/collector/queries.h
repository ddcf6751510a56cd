/*
 * Holds the fixed SQL for storing events, counting them and tracking the schema version. Callers
 * bind values by position, so the order of the numbered parameters must match their code.
 */
#pragma once
// The SQL both stores run ($n parameters work in SQLite and PostgreSQL alike).
namespace collector::sql {

// A row whose id is already present is skipped without an error, so the caller needs the
// changed-row count to tell a duplicate.
inline constexpr const char* kInsert =
    "INSERT INTO events (id, name, install, time, version, seed, received) VALUES ($1, $2, $3, $4, $5, $6, $7) "
    "ON CONFLICT (id) DO NOTHING";
inline constexpr const char* kTotal = "SELECT COUNT(*) FROM events";
inline constexpr const char* kPerName = "SELECT name, COUNT(*) FROM events GROUP BY name ORDER BY COUNT(*) DESC, name";
// The UTC day number; the page formats it.
inline constexpr const char* kPerDay = "SELECT time / 86400000 AS d, COUNT(*) FROM events GROUP BY d ORDER BY d";
inline constexpr const char* kInstallsWithSuffix =
    "SELECT COUNT(DISTINCT install) FROM events WHERE name LIKE $1 ESCAPE '\\'";
inline constexpr const char* kPerDayWithPrefix =
    "SELECT time / 86400000 AS d, COUNT(DISTINCT install) FROM events WHERE name LIKE $1 ESCAPE '\\' GROUP BY d ORDER "
    "BY d";
inline constexpr const char* kCreateMigrations =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied BIGINT NOT NULL)";
// MAX over an empty table is NULL; COALESCE makes it 0, so a new database starts at the first
// migration.
inline constexpr const char* kSchemaVersion = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
inline constexpr const char* kRecordMigration = "INSERT INTO schema_migrations (version, applied) VALUES ($1, $2)";

}  // namespace collector::sql
