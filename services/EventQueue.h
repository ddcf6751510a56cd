#pragma once
// The analytics events not yet accepted by the collector: one JSON object per line in an
// append-only file in the data directory, so a crash or a missing network loses nothing. A
// line cut short by a crash is dropped when the file is opened (at most the last one). The
// file is rewritten, atomically, only when a batch was accepted or the cap dropped events.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

class EventQueue {
public:
    // cap: events kept at most; beyond it the oldest are dropped.
    EventQueue(std::filesystem::path file, std::size_t cap);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // One event (a JSON object, without line breaks) appended to the file.
    void Append(const std::string& line);
    // The oldest n events, as their JSON lines.
    std::vector<std::string> Front(std::size_t n) const;
    // The oldest n events were delivered.
    void Drop(std::size_t n);
    std::size_t size() const { return lines_.size(); }
    // Events dropped by the cap since the last report.
    std::size_t overflowed() const { return overflowed_; }
    // Writes the one warning that counts what the cap dropped, if it dropped anything.
    void ReportOverflow();
    const std::filesystem::path& file() const { return file_; }

private:
    void Load();
    void Rewrite();
    void OpenAppend();

    std::filesystem::path file_;
    std::size_t cap_;
    std::deque<std::string> lines_;
    int fd_ = -1;
    std::size_t overflowed_ = 0;
};
