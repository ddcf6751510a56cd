#pragma once
// Game log at plain, warning and error level. Lines are kept for the dump and the log viewer,
// and handed to the sink (the terminal), only while logging is enabled. A log file, once
// opened, gets every line whether or not logging is enabled.
#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/context.h"

namespace eng {

enum class LogLevel { Log, Warning, Error };

const char* LogLevelName(LogLevel l);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Log, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);
    // Lines about lost or recovered player data: they reach stderr even while the game's log
    // is off (and go through the log as usual while it is on).
    static void Alert(LogLevel level, std::string_view text);

    static void SetEnabled(bool on) { state().enabled = on; }
    static bool enabled() { return state().enabled; }
    // Where enabled lines go besides the history (stderr by default; empty to silence).
    static void SetSink(std::function<void(const LogLine&)> sink) { state().sink = std::move(sink); }
    static void UseStderrSink();
    static const std::deque<LogLine>& history() { return state().history; }

    // Every line also goes to dir/laneshot.log. The files of the last starts are kept as
    // laneshot.log.1 and .2 (older ones go), and a file that grows past kFileMaxBytes is
    // rotated the same way. False, with the reason, when the file cannot be opened.
    static bool OpenFile(const std::filesystem::path& dir, std::string* error = nullptr);
    static void CloseFile();
    static const std::filesystem::path& filePath() { return state().filePath; }
    static constexpr const char* kFileName = "laneshot.log";
    static constexpr int kFilesKept = 3;
    static constexpr long kFileMaxBytes = 8L << 20;
    static constexpr std::size_t kHistory = 200;
    static void Reset();

    // What the game context owns for this facade (engine/context.h).
    struct State {
        bool enabled = false;
        std::deque<LogLine> history;
        std::function<void(const LogLine&)> sink;
        std::FILE* file = nullptr;
        long fileBytes = 0;
        std::filesystem::path filePath;
    };

private:
    static State& state() { return Context::Current().Get<State>(); }
    static void ToFile(LogLevel level, std::string_view text);
};

// Outside text quoted in one message line: at most max bytes, cut on a character boundary,
// "..." marking the cut.
std::string ClipForLine(std::string_view text, std::size_t max = 200);

}  // namespace eng
