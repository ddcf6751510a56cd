#include "engine/script.h"

#include "engine/input.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "engine/time.h"

namespace eng {

using nlohmann::json;

bool ScriptRunner::Load(const std::filesystem::path& file, std::string* error) {
    auto text = ReadFile(file);
    if (!text) {
        if (error) *error = "script " + file.string() + " could not be read";
        return false;
    }
    try {
        return LoadFromJson(json::parse(*text), error) ||
               (error && (*error = "script " + file.string() + ": " + *error, false));
    } catch (const json::parse_error& e) {
        if (error) *error = "script " + file.string() + ": invalid JSON at byte " + std::to_string(e.byte);
        return false;
    }
}

static bool IsPoint(const json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}

bool ScriptRunner::LoadFromJson(const json& steps, std::string* error) {
    if (!steps.is_array()) {
        if (error) *error = "a script is a JSON array of steps";
        return false;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const json& s = steps[i];
        auto bad = [&](const std::string& why) {
            if (error) *error = "step " + std::to_string(i + 1) + " " + s.dump() + ": " + why;
            return false;
        };
        if (!s.is_object() || s.empty()) return bad("a step is an object with one action");
        if (s.contains("wait_ms") && !s["wait_ms"].is_number()) return bad("wait_ms takes milliseconds");
        if (s.contains("hitch_ms") && !s["hitch_ms"].is_number()) return bad("hitch_ms takes milliseconds");
        if (s.contains("touch_down") && !IsPoint(s["touch_down"])) return bad("touch_down takes [x, y]");
        if (s.contains("touch_move") && !IsPoint(s["touch_move"])) return bad("touch_move takes [x, y]");
        if (s.contains("tap") && !s["tap"].is_string()) return bad("tap takes a node path");
        if (s.contains("dump") && !s["dump"].is_string()) return bad("dump takes a file name");
        if (s.contains("wait_for") && !s["wait_for"].is_object()) return bad("wait_for takes a condition object");
        if (s.contains("key") && s["key"] != "back") return bad("the only key is \"back\"");
        if (s.contains("focus") && !s["focus"].is_boolean()) return bad("focus takes true or false");
        static const char* known[] = {"wait_ms", "hitch_ms", "touch_down", "touch_move", "touch_up", "tap", "key",
                                      "focus", "dump", "quit", "wait_for", "autoplay", "timeout_ms"};
        bool any = false;
        for (auto it = s.begin(); it != s.end(); ++it) {
            bool k = false;
            for (const char* n : known) k = k || it.key() == n;
            if (!k) return bad("unknown action \"" + it.key() + "\"");
            any = any || it.key() != "timeout_ms";
        }
        if (!any) return bad("no action");
    }
    steps_ = steps;
    return true;
}

bool WriteDump(const std::filesystem::path& file, const json& dump, std::string* error) {
    return WriteFileAtomic(file, dump.dump(2) + "\n", error);
}

static Vec2 Point(const json& v) { return {v[0].get<float>(), v[1].get<float>()}; }

int ScriptRunner::Run(const ScriptHooks& hooks, const std::function<bool()>& frame) {
    // Advances frames until `ms` of game time have passed (at least one frame when ms > 0).
    auto waitMs = [&](double ms) {
        const double until = Time::time + ms / 1000.0 - 1e-9;
        while (Time::time < until)
            if (!frame()) return false;
        return true;
    };
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const json& s = steps_[i];
        const std::string name = "step " + std::to_string(i + 1) + " " + s.dump();
        auto fail = [&](const std::string& why) {
            failure_ = name + ": " + why;
            return 1;
        };
        bool alive = true;
        if (s.contains("wait_ms")) {
            alive = waitMs(s["wait_ms"].get<double>());
        } else if (s.contains("touch_down")) {
            Input::QueueTouchDown(Point(s["touch_down"]));
            alive = frame();
        } else if (s.contains("touch_move")) {
            Input::QueueTouchMove(Point(s["touch_move"]));
            alive = frame();
        } else if (s.contains("touch_up")) {
            Input::QueueTouchUp();
            alive = frame();
        } else if (s.contains("key")) {
            Input::QueueBack();
            alive = frame();
        } else if (s.contains("focus")) {
            Input::QueueFocus(s["focus"].get<bool>());
            alive = frame();
        } else if (s.contains("tap")) {
            if (!hooks.tapTarget) return fail("taps are not available");
            std::string err;
            auto p = hooks.tapTarget(s["tap"].get<std::string>(), &err);
            if (!p) return fail(err);
            Input::QueueTouchDown(*p);
            alive = frame();
            if (alive) {
                Input::QueueTouchUp();
                alive = frame();
            }
        } else if (s.contains("wait_for")) {
            if (!hooks.condition) return fail("conditions are not available");
            const double timeoutMs = s.value("timeout_ms", 10000.0);
            const double deadline = Time::time + timeoutMs / 1000.0;
            for (;;) {
                std::string err;
                auto met = hooks.condition(s["wait_for"], &err);
                if (!met) return fail(err);
                if (*met) break;
                if (Time::time >= deadline) return fail("condition not met within " + std::to_string(static_cast<long long>(timeoutMs)) + " ms");
                if (!frame()) {
                    alive = false;
                    break;
                }
            }
        } else if (s.contains("dump")) {
            if (!hooks.dump) return fail("dumps are not available");
            std::string err;
            if (!WriteDump(s["dump"].get<std::string>(), hooks.dump(), &err)) return fail(err);
        } else if (s.contains("autoplay")) {
            if (!hooks.autoplay) return fail("the autoplay bot is not available");
            hooks.autoplay();
        } else if (s.contains("quit")) {
            return 0;
        } else if (s.contains("hitch_ms")) {
            if (!hooks.longFrame) return fail("long frames need the headless host");
            hooks.longFrame(s["hitch_ms"].get<double>());
            alive = frame();
        }
        if (!alive) return 0;
    }
    return 0;
}

}  // namespace eng
