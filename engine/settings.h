#pragma once
// Settings: one flat JSON object read at launch. Absent keys take the caller's default.
#include <filesystem>
#include <set>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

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
        auto it = values_.find(key);
        if (it == values_.end() || it->is_null()) return def;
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
    static bool Has(const std::string& key) { return values_.contains(key); }
    static void Set(const std::string& key, nlohmann::json v) {
        values_[key] = std::move(v);
        warned_.erase(key);
    }
    static const nlohmann::json& All() { return values_; }
    // Writes one key's value into the settings file read at launch (the file's other keys and
    // its permissions kept; created when missing). False with a reason.
    static bool Persist(const std::string& key, std::string* error);
    static void Reset() {
        values_ = nlohmann::json::object();
        warned_.clear();
    }

private:
    static void WrongType(const std::string& key, const char* wanted);
    static nlohmann::json values_;
    static std::filesystem::path file_;
    static std::set<std::string> warned_;
};

}  // namespace eng
