/*
 * Sets up the one data directory the program writes to, and provides whole-file reading and atomic
 * writing. SetDataDir creates the directory, proves it writable with a real atomic write, then
 * sweeps out temporaries left by earlier runs.
 */
#include "engine/storage.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/atomic_file_writer.h"

namespace eng {

namespace fs = std::filesystem;
fs::path Storage::dir_;

fs::path Storage::DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "laneshot";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "laneshot";
}

bool Storage::SetDataDir(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        if (error) *error = "cannot create data directory " + dir.string() + ": " + (ec ? ec.message() : "not a directory");
        return false;
    }
    const fs::path probe = dir / ".write-test";
    std::string why;
    if (!WriteFileAtomic(probe, "ok", &why)) {
        if (error) *error = "data directory " + dir.string() + " is not writable: " + why;
        return false;
    }
    fs::remove(probe, ec);
    // Stored only after the probe succeeded, so a failed call keeps the previous directory, and
    // before the sweep, which works on dir_.
    dir_ = dir;
    SweepTemporaries();
    return true;
}

// Atomic writes name their temporary ".<target>.XXXXXX" (mkstemp); one process owns the
// storage, so any such file at start belongs to a write that never finished.
static bool IsTemporaryName(const std::string& n) {
    // ".save.json.aB3x9Z" matches: a leading dot, a dot seven from the end and six letters or
    // digits. Nine characters is the shortest such name, with a target of one character.
    if (n.size() < 9 || n[0] != '.' || n[n.size() - 7] != '.') return false;
    for (std::size_t i = n.size() - 6; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

void Storage::SweepTemporaries() {
    std::error_code ec;
    if (dir_.empty()) return;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Depth 0 is the data directory's own entries, so files up to two directories down are
        // examined.
        if (it.depth() > 2) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && IsTemporaryName(it->path().filename().string())) fs::remove(it->path(), ec);
    }
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, std::string* error) {
    AtomicFileWriter w(path);
    if (!w.Append(bytes)) {
        if (error) *error = w.error();
        return false;
    }
    return w.Commit(error);
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit on ss, not on in, so it yields an empty string and not
    // nullopt.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace eng
