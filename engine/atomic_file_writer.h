#pragma once
// A file written in pieces with the guarantee of WriteFileAtomic: readers see the old file or
// the complete new one, never a part. The pieces go to a temporary file beside the target as
// they come, and the system is asked to start writing them out at once, so the final flush in
// Commit is short. Not committed, the temporary file is removed.
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class AtomicFileWriter {
public:
    // Temporaries are named ".<target>.XXXXXX" + this suffix, so that a start-up sweep can
    // tell the ones an interrupted write left from anyone else's files.
    static constexpr const char* kTemporarySuffix = ".laneshot-partial";

    explicit AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {}
    ~AtomicFileWriter() { Discard(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False (with error()) once anything failed.
    bool Append(std::string_view bytes);
    // Flushes and moves the file into place.
    bool Commit(std::string* error = nullptr);
    void Discard();
    const std::string& error() const { return error_; }
    const std::filesystem::path& target() const { return target_; }
    // The temporary file while one is open (empty before the first Append and after Commit
    // or Discard): what Commit would move into place, for a check before it does.
    const std::string& temporaryPath() const { return tmp_; }

    // Tests make the final flush fail through this (it returns non-zero and sets errno);
    // null restores the system's flush.
    using FlushFn = int (*)(int fd);
    static void SetFlushForTest(FlushFn flush);

private:
    bool Open();
    bool Fail(const std::string& what);

    static constexpr long long kKickBytes = 1 << 20;
    std::filesystem::path target_;
    std::string tmp_;
    int fd_ = -1;
    long long written_ = 0;
    std::string error_;
};

}  // namespace eng
