#include "engine/storage.h"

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
    dir_ = dir;
    return true;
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
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace eng
