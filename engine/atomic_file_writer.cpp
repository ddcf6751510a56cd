/*
 * Writes a file through a temporary one and renames it over the target once its data is flushed.
 * Append and Commit both open the temporary on demand through Open, and Discard closes and removes
 * whatever is left. The state is held in fd_ and tmp_, which are reset as soon as the descriptor
 * or name is given up, so later cleanup doesn't touch them again.
 */
#include "engine/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace fs = std::filesystem;

namespace {
AtomicFileWriter::FlushFn flush = ::fsync;
}  // namespace

void AtomicFileWriter::SetFlushForTest(FlushFn f) { flush = f ? f : ::fsync; }

bool AtomicFileWriter::Fail(const std::string& what) {
    // Keeps the first reason. It reads errno, so call it before any cleanup that could change it.
    if (error_.empty()) error_ = what + ": " + std::strerror(errno);
    return false;
}

bool AtomicFileWriter::Open() {
    if (fd_ >= 0) return true;
    if (!error_.empty()) return false;
    std::error_code ec;
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    fs::create_directories(dir, ec);
    // The temporary sits beside the target because rename cannot cross file systems. mkstemps
    // fills in the X's and needs the suffix length to find them.
    tmp_ = (dir / ("." + target_.filename().string() + ".XXXXXX" + kTemporarySuffix)).string();
    fd_ = ::mkstemps(tmp_.data(), static_cast<int>(std::char_traits<char>::length(kTemporarySuffix)));
    if (fd_ < 0) {
        tmp_.clear();
        return Fail("cannot create temporary file in " + dir.string());
    }
    ::fchmod(fd_, 0644);
    return true;
}

bool AtomicFileWriter::Append(std::string_view bytes) {
    if (!Open()) return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again. Short writes are handled by advancing p.
            if (errno == EINTR) continue;
            return Fail("cannot write " + target_.string());
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Every megabyte, start writing it out rather than leave all of it to Commit.
    const long long before = written_;
    written_ += static_cast<long long>(bytes.size());
    // True when this piece crosses a megabyte boundary: going from 1,000,000 to 1,100,000 bytes
    // changes the quotient from 0 to 1. The call starts the writing without waiting for it.
    if (written_ / kKickBytes != before / kKickBytes) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
    auto done = [&](bool ok) {
        if (!ok && error) *error = error_;
        return ok;
    };
    // With nothing appended this creates an empty temporary, so Commit then replaces the target
    // with an empty file.
    if (!Open()) return done(false);
    // The data must reach storage before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (flush(fd_) != 0) {
        Fail("cannot flush " + target_.string());
        Discard();
        return done(false);
    }
    ::close(fd_);
    fd_ = -1;
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) {
        Fail("cannot replace " + target_.string());
        Discard();
        return done(false);
    }
    tmp_.clear();
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    // The rename is a change to the directory, so the directory is flushed too. This is best
    // effort: a failure here does not alter the result.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return done(true);
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmp_.empty()) {
        ::unlink(tmp_.c_str());
        tmp_.clear();
    }
}

}  // namespace eng
