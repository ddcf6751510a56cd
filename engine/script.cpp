#include "engine/script.h"

#include "engine/input.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace eng {

using nlohmann::json;

namespace {

std::string StepName(std::size_t i, const json& s) { return "step " + std::to_string(i + 1) + " " + JsonForLine(s); }

// A step's time: at most a day, longer than any session a script means to run (1e15 ms would
// wait for ever).
constexpr double kMaxStepMs = 24.0 * 3600 * 1000;
bool IsMillis(const json& v) {
    const auto ms = JsonNumber<double>(v);
    return ms && *ms >= 0 && *ms <= kMaxStepMs;
}
bool IsPoint(const json& v) {
    return v.is_array() && v.size() == 2 && JsonNumber<float>(v[0]) && JsonNumber<float>(v[1]);
}
bool IsTrue(const json& v) { return v.is_boolean() && v.get<bool>(); }
bool IsName(const json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

bool IsTimedTouch(std::string_view action) {
    return action == "touch_down" || action == "touch_move" || action == "touch_up" || action == "tap";
}

struct Action {
    const char* key;
    bool (*fits)(const json&);
    const char* takes;
};
constexpr Action kActions[] = {
    {"wait_ms", IsMillis, "wait_ms takes milliseconds (a number from 0 to 86400000, 24 hours)"},
    {"hitch_ms", IsMillis, "hitch_ms takes milliseconds (a number from 0 to 86400000, 24 hours)"},
    {"touch_down", IsPoint, "touch_down takes [x, y]"},
    {"touch_move", IsPoint, "touch_move takes [x, y]"},
    {"touch_up", IsTrue, "touch_up takes true"},
    {"tap", IsName, "tap takes a node path"},
    {"key", [](const json& v) { return v == "back"; }, "the only key is \"back\""},
    {"focus", [](const json& v) { return v.is_boolean(); }, "focus takes true or false"},
    {"drop", IsName, "drop takes a file path"},
    {"dump", IsName, "dump takes a file name"},
    {"quit", IsTrue, "quit takes true"},
    {"wait_for", [](const json& v) { return v.is_object(); }, "wait_for takes a condition object"},
    {"autoplay", IsTrue, "autoplay takes true"},
};

}  // namespace

ScriptRunner::LoadResult ScriptRunner::Load(const std::filesystem::path& file, std::string* error) {
    auto text = ReadFile(file);
    if (!text) {
        if (error) *error = "script " + file.string() + " could not be read";
        return LoadResult::Unreadable;
    }
    const std::string source = "script " + file.string();
    auto steps = ParseJson(*text, source, error);
    if (!steps) return LoadResult::Invalid;
    if (!LoadFromJson(*steps, error)) {
        if (error) *error = source + ": " + *error;
        return LoadResult::Invalid;
    }
    return LoadResult::Ok;
}

bool ScriptRunner::LoadFromJson(const json& steps, std::string* error) {
    if (!steps.is_array()) {
        if (error) *error = "a script is a JSON array of steps";
        return false;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const json& s = steps[i];
        auto bad = [&](const std::string& why) {
            if (error) *error = StepName(i, s) + ": " + why;
            return false;
        };
        if (!s.is_object()) return bad("a step is an object with one action");
        const Action* action = nullptr;
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (it.key() == "timeout_ms" || it.key() == "at_ms") continue;
            const Action* a = nullptr;
            for (const Action& k : kActions)
                if (it.key() == k.key) a = &k;
            if (!a) return bad("unknown action \"" + ClipForLine(it.key(), 40) + "\"");
            if (action) return bad("a step holds one action, not both \"" + std::string(action->key) + "\" and \"" + a->key + "\"");
            action = a;
        }
        if (!action) return bad("no action");
        if (!action->fits(s[action->key])) return bad(action->takes);
        if (s.contains("timeout_ms")) {
            if (std::string_view(action->key) != "wait_for") return bad("timeout_ms belongs to a wait_for step");
            if (!IsMillis(s["timeout_ms"])) return bad("timeout_ms takes milliseconds (a number from 0 to 86400000, 24 hours)");
        }
        if (s.contains("at_ms")) {
            if (!IsTimedTouch(action->key)) return bad("at_ms belongs to a touch_down, touch_move, touch_up or tap step");
            if (!IsMillis(s["at_ms"])) return bad("at_ms takes milliseconds (a number from 0 to 86400000, 24 hours)");
        }
        std::string why;
        if (std::string_view(action->key) == "wait_for" && checkCondition_ && !checkCondition_(s["wait_for"], &why))
            return bad(why);
    }
    steps_ = steps;
    return true;
}

bool WriteDump(const std::filesystem::path& file, const json& dump, std::string* error) {
    return WriteFileAtomic(file, dump.dump(2, ' ', false, json::error_handler_t::replace) + "\n", error);
}

// Checked when the script loaded.
static Vec2 Point(const json& v) { return {*JsonNumber<float>(v[0]), *JsonNumber<float>(v[1])}; }

namespace {

// One step; false (why set) when it failed. alive turns false when the game quit meanwhile.
// anchorSec is when the last wait_for held (the script's start before any): a touch's at_ms
// counts from there.
bool RunStep(const json& s, const ScriptHooks& hooks, const FrameClock& clock, const std::function<bool()>& frame, bool* alive,
             double* anchorSec, std::string* why) {
    auto fail = [&](const std::string& w) {
        *why = w;
        return false;
    };
    // A timed touch is queued with its own time and waits for the frame that reaches it.
    std::optional<double> atMs;
    if (s.contains("at_ms")) {
        atMs = *anchorSec * 1000.0 + s["at_ms"].get<double>();
        if (*atMs < clock.ms() - 1e-6)
            return fail("at_ms " + s["at_ms"].dump() + " is already past (" + std::to_string(clock.ms() - *anchorSec * 1000.0) +
                        " ms since the last wait_for held)");
    }
    auto applied = [&] {
        while (Input::queued() > 0)
            if (!frame()) return false;
        return true;
    };
    // Advances frames until `ms` of game time have passed (at least one frame when ms > 0).
    auto waitMs = [&](double ms) {
        const double until = clock.time() + ms / 1000.0;
        while (!clock.Reached(until))
            if (!frame()) return false;
        return true;
    };
    if (s.contains("wait_ms")) {
        *alive = waitMs(s["wait_ms"].get<double>());
    } else if (s.contains("touch_down")) {
        Input::QueueTouchDown(Point(s["touch_down"]), atMs);
        *alive = frame() && applied();
    } else if (s.contains("touch_move")) {
        Input::QueueTouchMove(Point(s["touch_move"]), atMs);
        *alive = frame() && applied();
    } else if (s.contains("touch_up")) {
        Input::QueueTouchUp(atMs);
        *alive = frame() && applied();
    } else if (s.contains("key")) {
        Input::QueueBack();
        *alive = frame();
    } else if (s.contains("focus")) {
        Input::QueueFocus(s["focus"].get<bool>());
        *alive = frame();
    } else if (s.contains("drop")) {
        // As if the file were dropped on the window.
        Input::QueueFileDrop(s["drop"].get<std::string>());
        *alive = frame();
    } else if (s.contains("tap")) {
        if (!hooks.tapTarget) return fail("taps are not available");
        std::string err;
        auto p = hooks.tapTarget(s["tap"].get<std::string>(), &err);
        if (!p) return fail(err);
        Input::QueueTouchDown(*p, atMs);
        *alive = frame() && applied();
        if (*alive) {
            Input::QueueTouchUp();
            *alive = frame();
        }
    } else if (s.contains("wait_for")) {
        if (!hooks.condition) return fail("conditions are not available");
        const double timeoutMs = s.value("timeout_ms", 10000.0);
        const double deadline = clock.time() + timeoutMs / 1000.0;
        for (;;) {
            std::string err;
            auto met = hooks.condition(s["wait_for"], &err);
            if (!met) return fail(err);
            if (*met) {
                *anchorSec = clock.time();
                return true;
            }
            if (clock.time() >= deadline)
                return fail("condition not met within " + (s.contains("timeout_ms") ? s["timeout_ms"].dump() : "10000") + " ms");
            // A wait that the game's end cut short did not hold.
            if (!frame()) return fail("the game ended before the condition held");
        }
    } else if (s.contains("dump")) {
        if (!hooks.dump) return fail("dumps are not available");
        std::string err;
        if (!WriteDump(s["dump"].get<std::string>(), hooks.dump(), &err)) return fail(err);
    } else if (s.contains("autoplay")) {
        if (!hooks.autoplay) return fail("the autoplay bot is not available");
        hooks.autoplay();
    } else if (s.contains("quit")) {
        *alive = false;
    } else if (s.contains("hitch_ms")) {
        if (!hooks.longFrame) return fail("long frames need the headless host");
        hooks.longFrame(s["hitch_ms"].get<double>());
        *alive = frame();
    }
    return true;
}

}  // namespace

int ScriptRunner::Run(const ScriptHooks& hooks, const FrameClock& clock, const std::function<bool()>& frame) {
    double anchorSec = clock.time();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        bool alive = true;
        std::string why;
        bool ok = false;
        try {
            ok = RunStep(steps_[i], hooks, clock, frame, &alive, &anchorSec, &why);
        } catch (const std::exception& e) {
            why = e.what();  // a hook that could not handle the step's values
        }
        if (!ok) {
            failure_ = StepName(i, steps_[i]) + ": " + ClipForLine(why, 400);
            return 1;
        }
        if (!alive) return 0;
    }
    return 0;
}

}  // namespace eng
