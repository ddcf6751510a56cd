/*
 * Sends log lines to up to three places: a size-limited file, a short history and a sink. Write
 * passes each line to ToFile first and checks the enabled flag only afterwards, so the flag
 * governs history and sink but not the file. The file handle, its path and its byte count live in
 * the context's State and change together when a file is opened, closed or rotated.
 */
#include "engine/log.h"

#include <cstdio>

namespace eng {

namespace {
// laneshot.log → laneshot.log.1 → laneshot.log.2; the oldest goes.
void Rotate(const std::filesystem::path& file, int kept) {
    std::error_code ec;
    auto nth = [&](int i) { return i == 0 ? file : std::filesystem::path(file.string() + "." + std::to_string(i)); };
    std::filesystem::remove(nth(kept - 1), ec);
    // Runs from the oldest name down so no rename overwrites a file still to be moved: with three
    // kept, .1 becomes .2, then the current file becomes .1. Errors are ignored, since on early
    // starts some of these files do not exist.
    for (int i = kept - 2; i >= 0; --i) std::filesystem::rename(nth(i), nth(i + 1), ec);
}
}  // namespace

bool Log::OpenFile(const std::filesystem::path& dir, std::string* error) {
    State& s = state();
    // Also clears filePath, so a failed open below leaves no file and no path behind.
    CloseFile();
    const std::filesystem::path file = dir / kFileName;
    Rotate(file, kFilesKept);
    s.file = std::fopen(file.c_str(), "we");
    if (!s.file) {
        if (error) *error = "cannot write the log file " + file.string();
        return false;
    }
    // Line by line: the last lines before a crash are the ones that matter.
    std::setvbuf(s.file, nullptr, _IOLBF, 1 << 14);
    s.filePath = file;
    s.fileBytes = 0;
    return true;
}

void Log::CloseFile() {
    State& s = state();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.filePath.clear();
}

void Log::ToFile(LogLevel level, std::string_view text) {
    State& s = state();
    if (!s.file) return;
    // Checked before writing, so a file can pass the limit by its last line, and the next line
    // starts a new file.
    if (s.fileBytes > kFileMaxBytes) {
        const std::filesystem::path file = s.filePath;
        std::fclose(s.file);
        Rotate(file, kFilesKept);
        s.file = std::fopen(file.c_str(), "we");
        s.fileBytes = 0;
        // File logging then stays off until OpenFile is called again.
        if (!s.file) {
            s.filePath.clear();
            return;
        }
        std::setvbuf(s.file, nullptr, _IOLBF, 1 << 14);
    }
    // The precision is needed because a string_view need not end in a null byte.
    const int n = std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    if (n > 0) s.fileBytes += n;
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
    state().sink = [](const LogLine& l) { std::fprintf(stderr, "[%s] %s\n", LogLevelName(l.level), l.text.c_str()); };
}

void Log::Write(LogLevel level, std::string_view text) {
    State& s = state();
    ToFile(level, text);
    if (!s.enabled) return;
    s.history.push_back({level, std::string(text)});
    // The 201st line pushes out the oldest.
    if (s.history.size() > kHistory) s.history.pop_front();
    if (s.sink) s.sink(s.history.back());
}

void Log::Alert(LogLevel level, std::string_view text) {
    State& s = state();
    Write(level, text);
    if (s.enabled && s.sink) return;  // the sink has shown it
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

// The sink and an open file stay as they are, so later lines still reach the file.
void Log::Reset() {
    State& s = state();
    s.enabled = false;
    s.history.clear();
}

std::string ClipForLine(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    // Steps back over UTF-8 continuation bytes. "abé" is four bytes; with max 3 the cut would fall
    // inside "é", so it moves to 2 and gives "ab...". The dots come on top of max.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace eng
