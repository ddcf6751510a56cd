/*
 * Keeps events in order as single JSON lines, in memory and in a file that outlives the process.
 * Appending adds one line to the open file, while removing from the front rewrites the file from
 * memory through an atomic replace and reopens it. Readers are served from memory, so the queue
 * still works when the file cannot be opened.
 */
#include "services/EventQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/storage.h"

// A cap of 0 becomes 1, so the newest event can be held.
EventQueue::EventQueue(std::filesystem::path file, std::size_t cap) : file_(std::move(file)), cap_(cap ? cap : 1) {
    Load();
}

EventQueue::~EventQueue() {
    ReportOverflow();
    if (fd_ >= 0) ::close(fd_);
}

void EventQueue::Load() {
    const auto text = eng::ReadFile(file_);
    bool damaged = false;
    if (text) {
        std::size_t start = 0;
        while (start < text->size()) {
            const std::size_t end = text->find('\n', start);
            // A tail without its newline is dropped even if it would parse.
            if (end == std::string::npos) {
                // The last append was cut short.
                damaged = true;
                break;
            }
            std::string line = text->substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            // accept tests the line without throwing; a bad line is skipped and the good ones
            // after it are kept.
            if (nlohmann::json::accept(line))
                lines_.push_back(std::move(line));
            else
                damaged = true;
        }
    }
    // Without the rewrite, the next append would run on from the cut-off tail and spoil a good
    // event too.
    if (damaged) {
        eng::Log::Warning("analytics: " + file_.string() + " ended in a cut-off event; it is dropped");
        Rewrite();
    }
    OpenAppend();
}

void EventQueue::OpenAppend() {
    if (fd_ >= 0) ::close(fd_);
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // 0600 lets only the owner read the events, and O_CLOEXEC keeps the descriptor out of programs
    // the process executes.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) eng::Log::Warning("analytics: cannot open " + file_.string() + "; events are kept in memory only");
}

void EventQueue::Rewrite() {
    std::string all;
    for (const auto& l : lines_) all += l + "\n";
    std::string error;
    if (!eng::WriteFileAtomic(file_, all, &error))
        eng::Log::Warning("analytics: cannot write " + file_.string() + " (" + error + ")");
    // The rename put a new file in place: appends must go to it.
    OpenAppend();
}

void EventQueue::Append(const std::string& line) {
    lines_.push_back(line);
    // Load does not apply the cap, so the second term removes that excess as well. With a cap of
    // 20000, the 20001st line drops 2000 and leaves 18001; 25000 loaded lines plus one drop 7000
    // and leave 18001 too.
    if (lines_.size() > cap_) {
        // Drop a tenth at a time, so a full queue is not rewritten for every event.
        const std::size_t drop = std::max<std::size_t>(1, cap_ / 10) + (lines_.size() - cap_ - 1);
        const std::size_t n = std::min(drop, lines_.size() - 1);
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(n));
        overflowed_ += n;
        Rewrite();
        // The rewritten file already holds the new line; going on would store it twice.
        return;
    }
    if (fd_ < 0) return;
    // One write of the whole line: a kill between two events never splits one.
    const std::string out = line + "\n";
    std::size_t done = 0;
    while (done < out.size()) {
        // write may take only part of the data, so the loop continues from done.
        const ssize_t w = ::write(fd_, out.data() + done, out.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            eng::Log::Warning("analytics: cannot append to " + file_.string());
            // The event is still in memory, and the next successful rewrite puts it in the file.
            return;
        }
        done += static_cast<std::size_t>(w);
    }
}

std::vector<std::string> EventQueue::Front(std::size_t n) const {
    n = std::min(n, lines_.size());
    return {lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(n)};
}

void EventQueue::Drop(std::size_t n) {
    n = std::min(n, lines_.size());
    // Spares a rewrite of the whole file when nothing is removed.
    if (n == 0) return;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(n));
    Rewrite();
}

// Zeroing the count means each loss is reported once, either after a successful delivery or when
// the queue is destroyed.
void EventQueue::ReportOverflow() {
    if (!overflowed_) return;
    eng::Log::Warning("analytics: the queue was full; dropped the " + std::to_string(overflowed_) + " oldest events");
    overflowed_ = 0;
}
