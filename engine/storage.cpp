/*
 * Finds and prepares the directory the game writes to, and provides the whole-file reads and the
 * atomic write. SetDataDir creates the directory, tries a write in it, records it in the game
 * context and then sweeps out leftovers of broken writes. WriteFileAtomic passes its bytes through
 * an AtomicFileWriter. ReadFile takes a file of any size and reports failure without a reason,
 * while ReadSmallFile checks kind and size and tells the failures apart.
 */
#include "engine/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/atomic_file_writer.h"

namespace eng {

namespace fs = std::filesystem;

fs::path Storage::DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "laneshot";
    // With HOME unset or empty the path starts at ".", the working directory.
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "laneshot";
}

// The recorded directory changes only after every check has passed, so a failed call keeps the
// earlier one.
bool Storage::SetDataDir(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        if (error)
            *error = "cannot create data directory " + dir.string() + ": " + (ec ? ec.message() : "not a directory");
        return false;
    }
    // Only a real write shows that files can be made here; the directory may exist on a read-only
    // mount.
    const fs::path probe = dir / ".write-test";
    std::string why;
    if (!WriteFileAtomic(probe, "ok", &why)) {
        if (error) *error = "data directory " + dir.string() + " is not writable: " + why;
        return false;
    }
    fs::remove(probe, ec);
    state().dir = dir;
    // Must follow the assignment, because the sweep reads the recorded directory.
    SweepTemporaries();
    return true;
}

// Atomic writes name their temporary ".<target>.XXXXXX" + the writer's own suffix; one
// process owns the storage, so any such file at start belongs to a write that never finished.
static bool IsTemporaryName(const std::string& n) {
    const std::string_view suffix = AtomicFileWriter::kTemporarySuffix;
    // 9 is the shortest part before the suffix: a dot, a target of one character, a dot and six
    // characters. In ".a.Ab12Cd" end is 9, so the second dot is at 2 and the six run from 3 to 8.
    if (n.size() < 9 + suffix.size() || n[0] != '.' || !n.ends_with(suffix)) return false;
    const std::size_t end = n.size() - suffix.size();
    if (n[end - 7] != '.') return false;
    // The cast matters because isalnum is undefined for a negative char.
    for (std::size_t i = end - 6; i < end; ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

// The game writes in the storage directory and in its folders (json/, mp3/, audition/), so
// only those are swept.
void Storage::SweepTemporaries() {
    std::error_code ec;
    if (state().dir.empty()) return;
    for (auto it = fs::recursive_directory_iterator(state().dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Entries of the directory itself have depth 0. Inside its folders the depth is 1, where
        // files are still examined but further folders are not entered.
        if (it.depth() >= 1) it.disable_recursion_pending();
        // is_regular_file follows links, so a link to a file has to be ruled out separately.
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && IsTemporaryName(it->path().filename().string()))
            fs::remove(it->path(), ec);
    }
}

// The target is replaced only by Commit, so a failed Append leaves it as it was.
bool WriteFileAtomic(const fs::path& path, std::string_view bytes, std::string* error) {
    AtomicFileWriter w(path);
    if (!w.Append(bytes)) {
        if (error) *error = w.error();
        return false;
    }
    return w.Commit(error);
}

// An empty file gives an empty string, not nullopt: copying no characters sets a fail flag on ss,
// which is not tested.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

// out is assigned only on success, so after a failure the caller's string is unchanged.
SmallFileStatus ReadSmallFile(const fs::path& path, std::string& out, std::string* error, std::uintmax_t maxBytes) {
    auto fail = [&](SmallFileStatus st, const std::string& why) {
        if (error) *error = why;
        return st;
    };
    // Non-blocking, so that opening a FIFO does not wait for a writer; fstat then judges the
    // very file that was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return fail(SmallFileStatus::Missing, "no such file (or a link to nothing)");
        return fail(SmallFileStatus::Unreadable, std::string("cannot open: ") + std::strerror(errno));
    }
    // Closes the descriptor on each return below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(SmallFileStatus::Unreadable, std::string("cannot stat: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(SmallFileStatus::NotRegular, "not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes >> 10) + " KiB";
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return fail(SmallFileStatus::TooLarge, tooLarge);
    // Non-blocking mode was wanted for the open alone, so it is taken off before reading.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before it got anything, so it is tried again.
            if (errno == EINTR) continue;
            return fail(SmallFileStatus::Unreadable, std::string("cannot read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        // The file may have grown since fstat, so the limit is tested again before each append.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return fail(SmallFileStatus::TooLarge, tooLarge);
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    out = std::move(bytes);
    return SmallFileStatus::Ok;
}

}  // namespace eng
