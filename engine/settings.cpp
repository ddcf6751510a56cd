/*
 * Keeps the settings as one shared JSON object that Load fills from a file and the accessors in
 * the header read and change. After a failed load the object is empty, so lookups give the
 * caller's defaults.
 */
#include "engine/settings.h"

#include <cstdlib>

#include "engine/json_read.h"
#include "engine/storage.h"

namespace eng {

nlohmann::json Settings::values_ = nlohmann::json::object();

std::filesystem::path Settings::DefaultPath() {
    // An empty variable counts as unset; otherwise the result would be the relative path
    // "laneshot/settings.json".
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::filesystem::path(x) / "laneshot" / "settings.json";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "laneshot" / "settings.json";
}

Settings::LoadResult Settings::Load(const std::filesystem::path& file, std::string* message) {
    // Emptied before reading, so a missing or broken file does not leave values from an earlier
    // load.
    values_ = nlohmann::json::object();
    auto text = ReadFile(file);
    if (!text) {
        if (message) *message = "settings file " + file.string() + " could not be read; using defaults";
        return LoadResult::Missing;
    }
    // The message gives the position only: the text there may be the signing key.
    std::string why;
    auto j = ParseJson(*text, "settings file " + file.string(), &why);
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
