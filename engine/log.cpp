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

void Log::Reset() {
    enabled_ = false;
    history_.clear();
}

}  // namespace eng
