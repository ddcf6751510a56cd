/*
 * Records log lines in a bounded history and forwards them to an optional sink, both only while
 * logging is enabled.
 */
#include "engine/log.h"

#include <cstdio>

namespace eng {

bool Log::enabled_ = false;
std::deque<LogLine> Log::history_;
std::function<void(const LogLine&)> Log::sink_;

const char* LogLevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Log: return "log";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "log";
}

void Log::UseStderrSink() {
    sink_ = [](const LogLine& l) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(l.level), l.text.c_str());
    };
}

void Log::Write(LogLevel level, std::string_view text) {
    if (!enabled_) return;
    history_.push_back({level, std::string(text)});
    if (history_.size() > kHistory) history_.pop_front();
    if (sink_) sink_(history_.back());
}

// Goes to stderr directly when Write would reach no sink, so an alert shows even with logging off.
void Log::Alert(LogLevel level, std::string_view text) {
    if (enabled_ && sink_) {
        Write(level, text);
        return;
    }
    Write(level, text);
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

// The sink stays installed.
void Log::Reset() {
    enabled_ = false;
    history_.clear();
}

std::string ClipForLine(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    // Steps back to the start of a character: "aéb" at max 2 would split the é, so it becomes
    // "a...". The dots come on top of max.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace eng
