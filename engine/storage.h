#pragma once
// Private storage: the data directory the game writes to, and the one atomic write used for
// every file the game writes (temporary file beside the target, flushed, then renamed).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/context.h"

namespace eng {

class Storage {
public:
    // Creates the directory if needed and checks that it can be written; false with a reason.
    static bool SetDataDir(const std::filesystem::path& dir, std::string* error);
    static const std::filesystem::path& DataDir() { return state().dir; }
    // $XDG_DATA_HOME/laneshot, else ~/.local/share/laneshot.
    static std::filesystem::path DefaultDataDir();
    static void Reset() { state().dir.clear(); }
    // Removes temporary files that an interrupted atomic write left behind.
    static void SweepTemporaries();

    // What the game context owns for this facade (engine/context.h).
    struct State {
        std::filesystem::path dir;
    };

private:
    static State& state() { return Context::Current().Get<State>(); }
};

// Writes bytes so that a reader sees either the old file or the new one, never a mix.
// Creates missing parent directories. False (and errno-style reason) on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Saves, preferences and settings are small; a bigger file is a wrong or damaged one.
inline constexpr std::uintmax_t kSmallFileMaxBytes = 4u << 20;

enum class SmallFileStatus { Ok, Missing, NotRegular, TooLarge, Unreadable };

// Reads a regular file of at most maxBytes. A FIFO, device or directory in its place is
// refused without being opened for a blocking read; so is a file that is, or grows, larger
// than maxBytes. On failure, *error (if given) says what the path is instead.
SmallFileStatus ReadSmallFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr,
                              std::uintmax_t maxBytes = kSmallFileMaxBytes);

}  // namespace eng
