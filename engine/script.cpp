/*
 * Plays a scripted run of the game: a JSON array of steps is checked in full, stored, and then
 * performed one step at a time on the frame loop. Load reads and parses the file and hands the
 * array to LoadFromJson, which holds each step against the kActions table. Run then passes the
 * stored steps in order to RunStep, which queues input or calls a hook and awaits frames. RunStep
 * relies on the checks made at load and does not repeat them, so a new action needs both a table
 * row and a branch there.
 */
#include "engine/script.h"

#include "engine/input.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace eng {

using nlohmann::json;

namespace {

// Messages number steps from 1, so index 0 reads "step 1", followed by the step's own JSON.
std::string StepName(std::size_t i, const json& s) { return "step " + std::to_string(i + 1) + " " + JsonForLine(s); }

// A step's time: at most a day, longer than any session a script means to run (1e15 ms would
// wait for ever).
constexpr double kMaxStepMs = 24.0 * 3600 * 1000;
// Both ends count: 0 and 86400000 pass, -1 and 86400001 do not. The messages repeat the bound as
// text, so the two must change together.
bool IsMillis(const json& v) {
    const auto ms = JsonNumber<double>(v);
    return ms && *ms >= 0 && *ms <= kMaxStepMs;
}
// Exactly two numbers that each convert to float. Point dereferences both conversions without a
// test and depends on this.
bool IsPoint(const json& v) {
    return v.is_array() && v.size() == 2 && JsonNumber<float>(v[0]) && JsonNumber<float>(v[1]);
}
// RunStep looks only at whether such a key is present, so false has to be refused here: {"quit":
// false} would otherwise quit.
bool IsTrue(const json& v) { return v.is_boolean() && v.get<bool>(); }
// The type test must come first, since get_ref throws on a value that is not a string.
bool IsName(const json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

bool IsTimedTouch(std::string_view action) {
    return action == "touch_down" || action == "touch_move" || action == "touch_up" || action == "tap";
}

// One kind of step: its key, the check its value must pass, and the text reported when it does
// not.
struct Action {
    const char* key;
    bool (*fits)(const json&);
    const char* takes;
};
// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr.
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

// A file that cannot be read and a script that is wrong give different results. Errors from
// LoadFromJson name only the step, so the file is put in front of them here.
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

// Stops at the first bad step. steps_ is assigned only after the whole loop, so a failed load
// leaves the steps held before it. An empty array is accepted, and running it returns 0 at once.
bool ScriptRunner::LoadFromJson(const json& steps, std::string* error) {
    if (!steps.is_array()) {
        if (error) *error = "a script is a JSON array of steps";
        return false;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const json& s = steps[i];
        // Returns false every time, so a check can report and leave in one statement.
        auto bad = [&](const std::string& why) {
            if (error) *error = StepName(i, s) + ": " + why;
            return false;
        };
        if (!s.is_object()) return bad("a step is an object with one action");
        const Action* action = nullptr;
        for (auto it = s.begin(); it != s.end(); ++it) {
            // These two modify an action and do not count as one. They are checked further down,
            // once the action is known, because it decides whether they are allowed.
            if (it.key() == "timeout_ms" || it.key() == "at_ms") continue;
            const Action* a = nullptr;
            for (const Action& k : kActions)
                if (it.key() == k.key) a = &k;
            if (!a) return bad("unknown action \"" + ClipForLine(it.key(), 40) + "\"");
            if (action)
                return bad("a step holds one action, not both \"" + std::string(action->key) + "\" and \"" + a->key +
                           "\"");
            action = a;
        }
        if (!action) return bad("no action");
        // The const operator[] must be given a key that exists; this one was found by the loop
        // above.
        if (!action->fits(s[action->key])) return bad(action->takes);
        if (s.contains("timeout_ms")) {
            // The key is a C string, so it is wrapped to compare the text and not the addresses.
            if (std::string_view(action->key) != "wait_for") return bad("timeout_ms belongs to a wait_for step");
            if (!IsMillis(s["timeout_ms"]))
                return bad("timeout_ms takes milliseconds (a number from 0 to 86400000, 24 hours)");
        }
        if (s.contains("at_ms")) {
            if (!IsTimedTouch(action->key))
                return bad("at_ms belongs to a touch_down, touch_move, touch_up or tap step");
            if (!IsMillis(s["at_ms"])) return bad("at_ms takes milliseconds (a number from 0 to 86400000, 24 hours)");
        }
        std::string why;
        // The game's own check is optional. Without it, a condition that is not understood shows
        // only when its step runs.
        if (std::string_view(action->key) == "wait_for" && checkCondition_ && !checkCondition_(s["wait_for"], &why))
            return bad(why);
    }
    steps_ = steps;
    return true;
}

// Bytes that are not valid UTF-8 are replaced; with the library's default handling, dump would
// throw on them and no file would be written.
bool WriteDump(const std::filesystem::path& file, const json& dump, std::string* error) {
    return WriteFileAtomic(file, dump.dump(2, ' ', false, json::error_handler_t::replace) + "\n", error);
}

// Checked when the script loaded.
static Vec2 Point(const json& v) { return {*JsonNumber<float>(v[0]), *JsonNumber<float>(v[1])}; }

namespace {

// Lets frames run until `ms` of game time have passed (at least one frame when ms > 0); false
// when the game ended first.
Task<bool> WaitMs(const FrameClock& clock, double ms) {
    // The end is fixed once, in seconds: 250 ms begun at 2.0 ends at 2.25, however long the frames
    // in between are.
    const double until = clock.time() + ms / 1000.0;
    while (!clock.Reached(until))
        if (const bool ok = co_await NextFrame{}; !ok) co_return false;
    co_return true;
}

// Lets frames run until every queued touch has been applied (a timed one waits in the queue for
// the frame that reaches its time); false when the game ended first.
Task<bool> Applied() {
    while (Input::queued() > 0)
        if (const bool ok = co_await NextFrame{}; !ok) co_return false;
    co_return true;
}

// One frame, then the queue drained: what a touch step waits for.
Task<bool> TouchApplied() {
    // The frame comes before the look at the queue, so a touch step takes at least one frame.
    const bool ok = co_await NextFrame{};
    if (!ok) co_return false;
    const bool drained = co_await Applied();
    co_return drained;
}

// One step; false (why set) when it failed. alive turns false when the game ended meanwhile.
// anchorSec is when the last wait_for held (the script's start before any): a touch's at_ms
// counts from there.
Task<bool> RunStep(const json& s, const ScriptHooks& hooks, const FrameClock& clock, bool* alive, double* anchorSec,
                   std::string* why) {
    // A timed touch is queued with its own time and waits for the frame that reaches it.
    std::optional<double> atMs;
    if (s.contains("at_ms")) {
        // With the last wait_for met at 2.5 s, an at_ms of 300 becomes 2800 ms on the game clock.
        atMs = *anchorSec * 1000.0 + s["at_ms"].get<double>();
        // The small margin lets a time equal to now pass despite rounding in the sums.
        if (*atMs < clock.ms() - 1e-6) {
            *why = "at_ms " + s["at_ms"].dump() + " is already past (" +
                   std::to_string(clock.ms() - *anchorSec * 1000.0) + " ms since the last wait_for held)";
            co_return false;
        }
    }
    // Loading allows one action per step, so at most one branch fits and their order does not
    // matter.
    if (s.contains("wait_ms")) {
        *alive = co_await WaitMs(clock, s["wait_ms"].get<double>());
    } else if (s.contains("touch_down")) {
        Input::QueueTouchDown(Point(s["touch_down"]), atMs);
        *alive = co_await TouchApplied();
    } else if (s.contains("touch_move")) {
        Input::QueueTouchMove(Point(s["touch_move"]), atMs);
        *alive = co_await TouchApplied();
    } else if (s.contains("touch_up")) {
        Input::QueueTouchUp(atMs);
        *alive = co_await TouchApplied();
    } else if (s.contains("key")) {
        // The value is not read, because loading accepts nothing but "back".
        Input::QueueBack();
        *alive = co_await NextFrame{};
    } else if (s.contains("focus")) {
        Input::QueueFocus(s["focus"].get<bool>());
        *alive = co_await NextFrame{};
    } else if (s.contains("drop")) {
        // As if the file were dropped on the window.
        Input::QueueFileDrop(s["drop"].get<std::string>());
        *alive = co_await NextFrame{};
    } else if (s.contains("tap")) {
        // A hook may be left empty. The step then fails with a reason; calling an empty
        // std::function would throw.
        if (!hooks.tapTarget) {
            *why = "taps are not available";
            co_return false;
        }
        // The position is looked up when the step begins, before a timed press waits for its
        // frame.
        auto p = hooks.tapTarget(s["tap"].get<std::string>(), why);
        if (!p) co_return false;
        Input::QueueTouchDown(*p, atMs);
        *alive = co_await TouchApplied();
        // The release is queued only after the press has been applied, so the two do not fall in
        // the same frame. at_ms times the press alone.
        if (*alive) {
            Input::QueueTouchUp();
            *alive = co_await NextFrame{};
        }
    } else if (s.contains("wait_for")) {
        if (!hooks.condition) {
            *why = "conditions are not available";
            co_return false;
        }
        // The default is written as a double because value() returns the default's type: with an
        // int, a timeout of 1500.5 would be cut to 1500.
        const double timeoutMs = s.value("timeout_ms", 10000.0);
        const double deadline = clock.time() + timeoutMs / 1000.0;
        for (;;) {
            // The condition is tested before the deadline, so a timeout of 0 still gets one test
            // and a condition that turns true on the last frame counts.
            auto met = hooks.condition(s["wait_for"], why);
            if (!met) co_return false;
            if (*met) {
                *anchorSec = clock.time();
                co_return true;
            }
            if (clock.time() >= deadline) {
                *why =
                    "condition not met within " + (s.contains("timeout_ms") ? s["timeout_ms"].dump() : "10000") + " ms";
                co_return false;
            }
            // A wait that the game's end cut short did not hold.
            if (const bool ok = co_await NextFrame{}; !ok) {
                *why = "the game ended before the condition held";
                co_return false;
            }
        }
    } else if (s.contains("dump")) {
        if (!hooks.dump) {
            *why = "dumps are not available";
            co_return false;
        }
        // A dump awaits no frame, so it shows the state as the step before left it.
        if (!WriteDump(s["dump"].get<std::string>(), hooks.dump(), why)) co_return false;
    } else if (s.contains("autoplay")) {
        if (!hooks.autoplay) {
            *why = "the autoplay bot is not available";
            co_return false;
        }
        hooks.autoplay();
    } else if (s.contains("quit")) {
        *alive = false;
    } else if (s.contains("hitch_ms")) {
        if (!hooks.longFrame) {
            *why = "long frames need the headless host";
            co_return false;
        }
        // The length is set before the frame it applies to is awaited.
        hooks.longFrame(s["hitch_ms"].get<double>());
        *alive = co_await NextFrame{};
    }
    co_return true;
}

}  // namespace

// hooks is taken by value, so it lives in the coroutine's frame while RunStep keeps a reference to
// it across frames. steps_ is read in place, so no other script may be loaded during a run.
Task<int> ScriptRunner::Run(ScriptHooks hooks, const FrameClock& clock) {
    double anchorSec = clock.time();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        bool alive = true;
        std::string why;
        // Stays false when RunStep throws, so an exception ends the script as a failed step.
        bool ok = false;
        try {
            ok = co_await RunStep(steps_[i], hooks, clock, &alive, &anchorSec, &why);
        } catch (const std::exception& e) {
            why = e.what();  // a hook that could not handle the step's values
        }
        if (!ok) {
            failure_ = StepName(i, steps_[i]) + ": " + ClipForLine(why, 400);
            co_return 1;
        }
        // A quit step clears alive just as the game's end does, so both finish with 0.
        if (!alive) co_return 0;
    }
    co_return 0;
}

}  // namespace eng
