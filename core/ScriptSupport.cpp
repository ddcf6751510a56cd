/*
 * Answers a script's questions about the game's screens: where to tap for a node path, whether a
 * wait condition holds, and which views exist. CheckCondition judges the form of a condition when
 * a script loads, and Condition evaluates it when the step runs. Both pick the handler the same
 * way, from a process-wide table filled by RegisterCondition, except for "screen", which is built
 * in. Failures found here come back as an empty optional, or false from CheckCondition, with the
 * reason in error unless that is null.
 */
#include "core/ScriptSupport.h"

#include <charconv>
#include <map>

#include "core/UIManager.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/ui/layout.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {
struct Registered {
    ScriptSupport::ConditionFn answer;
    ScriptSupport::CheckFn check;
};
std::map<std::string, Registered>& Conditions() {
    static std::map<std::string, Registered> c;
    return c;
}

ViewBase* ExistingView(const std::string& name) {
    auto id = UIViewFromName(name);
    if (!id || !UIManager::HasInstance()) return nullptr;
    return UIManager::Instance().GetView(*id);
}

// Walks "a/#2/b" from a node; null when a step is missing.
eng::Node* Walk(eng::Node* from, const std::string& path, std::string* missing) {
    eng::Node* cur = from;
    std::size_t start = 0;
    // The <= lets an empty last step through: "a/" goes on to look for a child with an empty name
    // instead of stopping at a.
    while (cur && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        eng::Node* next = nullptr;
        if (part.size() > 1 && part[0] == '#' && part.find_first_not_of("0123456789", 1) == std::string::npos) {
            // A number too large for a long stays -1 and names no child.
            long want = -1;
            std::from_chars(part.data() + 1, part.data() + part.size(), want);
            for (std::size_t i = 0; want >= 0 && i < cur->childCount() && !next; ++i) {
                eng::Node* c = cur->child(i);
                // The order of the tests matters, since want drops only for active, live children.
                // For #2 over an inactive A, then B, C and D, passing B and C takes it to 0 and D
                // is chosen.
                if (c->activeSelf() && !c->destroyed() && want-- == 0) next = c;
            }
        } else {
            // By name the first match wins, and inactive children count too.
            for (std::size_t i = 0; i < cur->childCount() && !next; ++i)
                if (cur->child(i)->name() == part && !cur->child(i)->destroyed()) next = cur->child(i);
        }
        if (!next) {
            *missing = eng::ClipForLine(part, 80);
            return nullptr;
        }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}
}  // namespace

std::optional<eng::Vec2> ScriptSupport::TapTarget(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<eng::Vec2> {
        if (error) *error = "tap \"" + eng::ClipForLine(path, 120) + "\": " + why;
        return std::nullopt;
    };
    const auto colon = path.find(':');
    eng::Node* node = nullptr;
    std::string missing;
    if (colon == std::string::npos) {
        node = eng::World::Get().Find(path);  // a scene path from a root
        if (!node) return fail("no such node");
    } else {
        const std::string viewName = path.substr(0, colon), rest = path.substr(colon + 1);
        if (!UIViewFromName(viewName)) return fail("no screen is called \"" + eng::ClipForLine(viewName, 80) + "\"");
        ViewBase* v = ExistingView(viewName);
        if (!v || !v->_ui) return fail("screen " + viewName + " does not exist");
        // An empty rest, as in "SongView:", means the view's own root node.
        node = rest.empty() ? v->_ui : Walk(v->_ui, rest, &missing);
        if (!node) return fail("no node \"" + missing + "\" on that path");
    }
    const eng::RectTransform* rt = eng::RectTransform::Of(node);
    if (!rt) return fail("the node has no rect to tap");
    // Layout has to be brought up to date before the rect is read, or the tap could land where the
    // node used to be.
    eng::UILayout::RebuildAll();
    eng::Rect r;
    if (!eng::UIRaycast::ScreenRectOf(rt, &r)) return fail("the node has no rect to tap");
    const eng::Vec2 c = r.center();
    // The rect's y counts up from the bottom and the result counts down from the top: with a
    // height of 720, a centre at 200 becomes 520.
    return eng::Vec2{c.x, static_cast<float>(eng::Screen::height) - c.y};
}

bool ScriptSupport::CheckCondition(const nlohmann::json& cond, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "wait_for: " + why;
        return false;
    };
    if (!cond.is_object() || cond.empty()) return fail("a condition is an object, e.g. {\"screen\": \"SongView\"}");
    if (cond.contains("screen")) {
        if (!cond["screen"].is_string() || !UIViewFromName(cond["screen"].get<std::string>()))
            return fail("\"screen\" must name a screen id (e.g. \"SongView\")");
        for (auto it = cond.begin(); it != cond.end(); ++it)
            if (it.key() != "screen" && it.key() != "open")
                return fail("a screen condition takes \"screen\" and \"open\", not \"" +
                            eng::ClipForLine(it.key(), 40) + "\"");
        if (cond.contains("open") && !cond["open"].is_boolean()) return fail("\"open\" takes true or false");
        return true;
    }
    for (auto it = cond.begin(); it != cond.end(); ++it) {
        auto c = Conditions().find(it.key());
        // Only the first registered key decides, in the object's key order, and its check gets the
        // whole condition. A key registered without a check passes.
        if (c != Conditions().end()) return !c->second.check || c->second.check(cond, error);
    }
    return true;
}

std::optional<bool> ScriptSupport::Condition(const nlohmann::json& cond, std::string* error) {
    if (cond.contains("screen")) {
        // Checked again at run time so that reading the name and "open" below cannot throw on a
        // value of the wrong type.
        if (!CheckCondition(cond, error)) return std::nullopt;
        const bool wantOpen = cond.value("open", true);
        ViewBase* v = ExistingView(cond["screen"].get<std::string>());
        // A view that does not exist counts as closed, so {"screen": "SongView", "open": false}
        // holds before the view is made. False means not yet, while nullopt means the condition
        // itself is at fault.
        return (v && v->isOpen()) == wantOpen;
    }
    for (auto it = cond.begin(); it != cond.end(); ++it) {
        auto c = Conditions().find(it.key());
        if (c != Conditions().end()) return c->second.answer(cond, error);
    }
    if (error) *error = "wait_for: no subsystem answers " + eng::JsonForLine(cond) + " yet";
    return std::nullopt;
}

nlohmann::json ScriptSupport::Screens() {
    nlohmann::json out = nlohmann::json::array();
    if (!UIManager::HasInstance()) return out;
    for (const auto& [id, v] : UIManager::Instance().ViewDic())
        out.push_back({{"name", UIViewName(id)}, {"id", static_cast<int>(id)}, {"open", v->isOpen()}});
    return out;
}

// Registering a key again replaces its earlier functions. "screen" is handled before the table is
// looked at, so an entry under that key is never reached.
void ScriptSupport::RegisterCondition(const std::string& key, ConditionFn fn, CheckFn check) {
    Conditions()[key] = {std::move(fn), std::move(check)};
}

void ScriptSupport::Install(eng::ScriptHooks& hooks) {
    hooks.tapTarget = &ScriptSupport::TapTarget;
    hooks.condition = &ScriptSupport::Condition;
}

void ScriptSupport::Install(eng::ScriptRunner& runner) { runner.SetConditionCheck(&ScriptSupport::CheckCondition); }
