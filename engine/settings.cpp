/*
 * Keeps the settings as one JSON object in the current game context: Load fills it from a file,
 * and Persist writes a single key back. Load remembers the path even when reading fails, so
 * Persist still knows where to write. Persist reads the file again and changes one key in that
 * copy, so other values set only in memory stay out of the file.
 */
#include "engine/settings.h"

#include <cstdlib>

#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace eng {

// insert reports false for a key already in the set, so a setting read on each frame warns once.
// Load, Set and Reset make a new warning possible.
void Settings::WrongType(const std::string& key, const char* wanted) {
    if (!state().warned.insert(key).second) return;
    Log::Alert(LogLevel::Warning,
               "settings: \"" + ClipForLine(key, 80) + "\" should be " + wanted + "; using its default");
}

std::filesystem::path Settings::DefaultPath() {
    // A variable that is set but empty counts as unset. With HOME missing too, the path is
    // relative to the working directory.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::filesystem::path(x) / "laneshot" / "settings.json";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "laneshot" / "settings.json";
}

Settings::LoadResult Settings::Load(const std::filesystem::path& file, std::string* message) {
    // Cleared before reading, so a load that fails leaves an empty object and each key takes its
    // default.
    state().values = nlohmann::json::object();
    state().warned.clear();
    state().file = file;
    std::string text, why;
    switch (ReadSmallFile(file, text, &why)) {
        case SmallFileStatus::Ok: break;
        case SmallFileStatus::Missing:
            if (message) *message = "settings file " + file.string() + " could not be read; using defaults";
            return LoadResult::Missing;
        default:
            if (message)
                *message = "settings file " + file.string() + " could not be read (" + why + "); using defaults";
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
    state().values = std::move(*j);
    return LoadResult::Ok;
}

bool Settings::Persist(const std::string& key, std::string* error) {
    if (state().file.empty()) {
        if (error) *error = "no settings file was read";
        return false;
    }
    // Starts empty, so a missing file is created with this key alone.
    nlohmann::json on = nlohmann::json::object();
    std::string text, why;
    std::error_code ec;
    const bool existed = std::filesystem::exists(state().file, ec);
    if (existed) {
        if (ReadSmallFile(state().file, text, &why) != SmallFileStatus::Ok) {
            if (error) *error = "settings file " + state().file.string() + " could not be read (" + why + ")";
            return false;
        }
        auto j = ParseJson(text, "settings file " + state().file.string(), &why);
        // A file that is not ours to rewrite stays as it is.
        if (!j || !j->is_object()) {
            if (error) *error = j ? "settings file " + state().file.string() + " is not a JSON object" : why;
            return false;
        }
        on = std::move(*j);
    }
    // Taken before the write, which puts a new file in the old one's place. A file created here is
    // for its owner only.
    const auto perms = existed ? std::filesystem::status(state().file, ec).permissions()
                               : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    // A key that is absent in memory is removed from the file as well.
    if (state().values.contains(key))
        on[key] = state().values[key];
    else
        on.erase(key);
    std::filesystem::create_directories(state().file.parent_path(), ec);
    if (!WriteFileAtomic(state().file, on.dump(2) + "\n", error)) return false;
    std::filesystem::permissions(state().file, perms, ec);
    return true;
}

}  // namespace eng
