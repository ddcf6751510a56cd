#pragma once
// Private storage: the data directory the game writes to, and the one atomic write used for
// every file the game writes (temporary file beside the target, flushed, then renamed).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Storage {
public:
    // Creates the directory if needed and checks that it can be written; false with a reason.
    static bool SetDataDir(const std::filesystem::path& dir, std::string* error);
    static const std::filesystem::path& DataDir() { return dir_; }
    // $XDG_DATA_HOME/laneshot, else ~/.local/share/laneshot.
    static std::filesystem::path DefaultDataDir();
    static void Reset() { dir_.clear(); }
    // Removes temporary files that an interrupted atomic write left behind.
    static void SweepTemporaries();

private:
    static std::filesystem::path dir_;
};

// Writes bytes so that a reader sees either the old file or the new one, never a mix.
// Creates missing parent directories. False (and errno-style reason) on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace eng
