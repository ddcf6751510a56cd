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

    // Another subsystem answers wait_for conditions with this key (e.g. "state").
    using ConditionFn = std::function<std::optional<bool>(const nlohmann::json& cond, std::string* error)>;
    static void RegisterCondition(const std::string& key, ConditionFn fn);

    static void Install(eng::ScriptHooks& hooks);
};
