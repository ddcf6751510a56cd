#include "engine/log.h"

#include <cstdio>

namespace eng {

bool Log::enabled_ = false;
std::deque<LogLine> Log::history_;
std::function<void(const LogLine&)> Log::sink_;
std::FILE* Log::file_ = nullptr;
long Log::fileBytes_ = 0;
std::filesystem::path Log::filePath_;

namespace {
// laneshot.log → laneshot.log.1 → laneshot.log.2; the oldest goes.
void Rotate(const std::filesystem::path& file, int kept) {
    std::error_code ec;
    auto nth = [&](int i) { return i == 0 ? file : std::filesystem::path(file.string() + "." + std::to_string(i)); };
    std::filesystem::remove(nth(kept - 1), ec);
    for (int i = kept - 2; i >= 0; --i) std::filesystem::rename(nth(i), nth(i + 1), ec);
}
}  // namespace

bool Log::OpenFile(const std::filesystem::path& dir, std::string* error) {
    CloseFile();
    const std::filesystem::path file = dir / kFileName;
    Rotate(file, kFilesKept);
    file_ = std::fopen(file.c_str(), "we");
    if (!file_) {
        if (error) *error = "cannot write the log file " + file.string();
        return false;
    }
    // Line by line: the last lines before a crash are the ones that matter.
    std::setvbuf(file_, nullptr, _IOLBF, 1 << 14);
    filePath_ = file;
    fileBytes_ = 0;
    return true;
}

void Log::CloseFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    filePath_.clear();
}

void Log::ToFile(LogLevel level, std::string_view text) {
    if (!file_) return;
    if (fileBytes_ > kFileMaxBytes) {
        const std::filesystem::path file = filePath_;
        std::fclose(file_);
        Rotate(file, kFilesKept);
        file_ = std::fopen(file.c_str(), "we");
        fileBytes_ = 0;
        if (!file_) {
            filePath_.clear();
            return;
        }
        std::setvbuf(file_, nullptr, _IOLBF, 1 << 14);
    }
    const int n = std::fprintf(file_, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    if (n > 0) fileBytes_ += n;
}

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
    ToFile(level, text);
    if (!enabled_) return;
    history_.push_back({level, std::string(text)});
    if (history_.size() > kHistory) history_.pop_front();
    if (sink_) sink_(history_.back());
}

void Log::Alert(LogLevel level, std::string_view text) {
    Write(level, text);
    if (enabled_ && sink_) return;  // the sink has shown it
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

void Log::Reset() {
    enabled_ = false;
    history_.clear();
}

std::string ClipForLine(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace eng
