#pragma once
// Settings: one flat JSON object read at launch. Absent keys take the caller's default.
#include <filesystem>
#include <set>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/context.h"
#include "engine/json_read.h"

namespace eng {

class Settings {
public:
    enum class LoadResult { Ok, Missing, Invalid };
    // Missing/unreadable: defaults and a message; Invalid: message names file and position.
    static LoadResult Load(const std::filesystem::path& file, std::string* message);
    // $XDG_CONFIG_HOME/laneshot/settings.json, else ~/.config/laneshot/settings.json.
    static std::filesystem::path DefaultPath();

    template <class T>
    static T Get(const std::string& key, T def) {
        const nlohmann::json& values = state().values;
        auto it = values.find(key);
        if (it == values.end() || it->is_null()) return def;
        // A value of another kind, or a number that does not fit T, leaves the default, with
        // one warning naming the key.
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            if (auto v = JsonNumber<T>(*it)) return *v;
            WrongType(key, it->is_number() ? "a number in range" : "a number");
            return def;
        } else {
            if constexpr (std::is_same_v<T, bool>) {
                if (!it->is_boolean()) {
                    WrongType(key, "true or false");
                    return def;
                }
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!it->is_string()) {
                    WrongType(key, "a string");
                    return def;
                }
            }
            try {
                return it->get<T>();
            } catch (const nlohmann::json::exception&) {
                WrongType(key, "another kind of value");
                return def;
            }
        }
    }
    static bool Has(const std::string& key) { return state().values.contains(key); }
    static void Set(const std::string& key, nlohmann::json v) {
        state().values[key] = std::move(v);
        state().warned.erase(key);
    }
    static const nlohmann::json& All() { return state().values; }
    // Writes one key's value into the settings file read at launch (the file's other keys and
    // its permissions kept; created when missing). False with a reason.
    static bool Persist(const std::string& key, std::string* error);
    static void Reset() {
        state().values = nlohmann::json::object();
        state().warned.clear();
    }

    // What the game context owns for this facade (engine/context.h).
    struct State {
        nlohmann::json values = nlohmann::json::object();
        std::filesystem::path file;  // the file read at launch, where Persist writes
        std::set<std::string> warned;
    };

private:
    static void WrongType(const std::string& key, const char* wanted);
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng
