/*
 * Keeps string preferences in a map that belongs to the current context and mirrors one JSON file.
 * Reads and changes both start at Loaded(), which reads the file again when the storage directory
 * differs from the one last read. A change edits the map first and then writes the whole map out
 * through Save().
 */
#include "engine/prefs.h"
#include "engine/context.h"
#include "engine/context_parts.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

struct State {
    bool loaded = false;
    fs::path file;  // the file the values were read from
    std::map<std::string, std::string, std::less<>> values;
};

State& state() { return Context::Current().Get<State>(); }

// Reads the file of the current storage directory, once per directory.
State& Loaded() {
    State& s = state();
    const fs::path file = Prefs::FilePath();
    if (s.loaded && s.file == file) return s;
    // The old directory's values are dropped, and loaded and file are set before the read. A
    // missing or damaged file therefore counts as loaded and is not tried, or reported, again on
    // each access.
    s = State{};
    s.loaded = true;
    s.file = file;
    if (file.empty()) return s;
    std::string text, why;
    switch (ReadSmallFile(file, text, &why)) {
        case SmallFileStatus::Ok: break;
        case SmallFileStatus::Missing: return s;
        default:
            Log::Alert(LogLevel::Error,
                       "preferences " + file.string() + " could not be read (" + why + "); starting without them");
            return s;
    }
    const auto j = ParseJson(text, "", &why);
    if (j && !j->is_object()) why = "not a JSON object";
    if (!j || !j->is_object()) {
        Log::Alert(LogLevel::Error,
                   "preferences " + file.string() + " are damaged (" + why + "); starting without them");
        return s;
    }
    // Values that are not strings stay out of the map, so the next Save, which writes the map
    // alone, drops them from the file.
    for (auto it = j->begin(); it != j->end(); ++it)
        if (it.value().is_string()) s.values[it.key()] = it.value().get<std::string>();
    return s;
}

bool Save(const State& s, std::string* error) {
    if (s.file.empty()) {
        if (error) *error = "no private storage directory is set";
        return false;
    }
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : s.values) j[k] = v;
    // Bytes that are not valid UTF-8 become replacement characters; the library's default handler
    // would throw here instead.
    return WriteFileAtomic(s.file, j.dump(1, '\t', false, nlohmann::json::error_handler_t::replace), error);
}

}  // namespace

fs::path Prefs::FilePath() {
    const fs::path& dir = Storage::DataDir();
    return dir.empty() ? fs::path() : dir / kFileName;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) {
    const State& s = Loaded();
    auto it = s.values.find(key);
    return it == s.values.end() ? std::string(def) : it->second;
}

bool Prefs::HasKey(std::string_view key) {
    const State& s = Loaded();
    return s.values.find(key) != s.values.end();
}

std::vector<std::string> Prefs::Keys() {
    std::vector<std::string> out;
    for (const auto& [k, v] : Loaded().values) out.push_back(k);
    return out;
}

bool Prefs::SetString(std::string_view key, std::string_view value, std::string* error) {
    State& s = Loaded();
    s.values[std::string(key)] = std::string(value);
    return Save(s, error);
}

bool Prefs::DeleteKey(std::string_view key, std::string* error) {
    State& s = Loaded();
    auto it = s.values.find(key);
    // Nothing changes for an absent key, so the file is not written and even an unset storage
    // directory is no failure.
    if (it == s.values.end()) return true;
    s.values.erase(it);
    return Save(s, error);
}

void Prefs::Reset() { state() = State{}; }

void parts::Prefs(Context& c) { c.Reserve<State>("prefs"); }

}  // namespace eng
