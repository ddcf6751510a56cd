#pragma once
// Settings: one flat JSON object read at launch. Absent keys take the caller's default.
#include <filesystem>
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
        // A value of another kind, or a number that does not fit T, leaves the default.
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            return JsonNumber<T>(*it).value_or(def);
        } else {
            try {
                return it->get<T>();
            } catch (const nlohmann::json::exception&) {
                return def;
            }
        }
    }
    static bool Has(const std::string& key) { return values_.contains(key); }
    static void Set(const std::string& key, nlohmann::json v) { values_[key] = std::move(v); }
    static const nlohmann::json& All() { return values_; }
    static void Reset() { values_ = nlohmann::json::object(); }

private:
    static nlohmann::json values_;
};

}  // namespace eng
