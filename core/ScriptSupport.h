#pragma once
// What headless scripts and dumps need from the game: tap targets by screen path, wait
// conditions, and the screens that exist.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/script.h"

class ScriptSupport {
public:
    // "ViewName:child/path" ("#3" is the fourth live child): the centre of that node's rect in
    // top-left design pixels; nullopt with a reason naming the path when there is no such node.
    static std::optional<eng::Vec2> TapTarget(const std::string& path, std::string* error);
    // {"screen": "SongView", "open": true} and conditions registered by other subsystems.
    static std::optional<bool> Condition(const nlohmann::json& cond, std::string* error);
    // Each existing view: {"name", "id", "open"}.
    static nlohmann::json Screens();

    // Whether a condition is well formed, for checking a script when it loads: a screen
    // condition names a screen and "open" is true or false; a registered key is checked by
    // its own check. Keys nobody registered pass here and fail when the step runs.
    static bool CheckCondition(const nlohmann::json& cond, std::string* error);

    // Another subsystem answers wait_for conditions with this key (e.g. "state"). Its check
    // (optional) runs when a script loads, so register at start-up, before scripts load.
    using ConditionFn = std::function<std::optional<bool>(const nlohmann::json& cond, std::string* error)>;
    using CheckFn = std::function<bool(const nlohmann::json& cond, std::string* error)>;
    static void RegisterCondition(const std::string& key, ConditionFn fn, CheckFn check = nullptr);

    static void Install(eng::ScriptHooks& hooks);
    // The load-time check of conditions for a runner.
    static void Install(eng::ScriptRunner& runner);
};
