#include "engine/settings.h"

#include <cstdlib>

#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace eng {

nlohmann::json Settings::values_ = nlohmann::json::object();
std::set<std::string> Settings::warned_;

void Settings::WrongType(const std::string& key, const char* wanted) {
    if (!warned_.insert(key).second) return;
    Log::Alert(LogLevel::Warning, "settings: \"" + ClipForLine(key, 80) + "\" should be " + wanted + "; using its default");
}

std::filesystem::path Settings::DefaultPath() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::filesystem::path(x) / "laneshot" / "settings.json";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "laneshot" / "settings.json";
}

Settings::LoadResult Settings::Load(const std::filesystem::path& file, std::string* message) {
    values_ = nlohmann::json::object();
    warned_.clear();
    std::string text, why;
    switch (ReadSmallFile(file, text, &why)) {
        case SmallFileStatus::Ok: break;
        case SmallFileStatus::Missing:
            if (message) *message = "settings file " + file.string() + " could not be read; using defaults";
            return LoadResult::Missing;
        default:
            if (message) *message = "settings file " + file.string() + " could not be read (" + why + "); using defaults";
            return LoadResult::Invalid;
    }
    // The message gives the position only: the text there may be the signing key.
    auto j = ParseJson(text, "settings file " + file.string(), &why);
    if (!j) {
        if (message) *message = why;
        return LoadResult::Invalid;
    }
    if (!j->is_object()) {
        if (message) *message = "settings file " + file.string() + ": expected a JSON object at byte 1";
        return LoadResult::Invalid;
    }
    values_ = std::move(*j);
    return LoadResult::Ok;
}

}  // namespace eng
