#pragma once
// Headless scripts: a JSON array of steps run in order, each advancing whole frames.
// The game supplies what only it knows: dump contents, wait conditions and tap targets.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/frame_task.h"
#include "engine/math.h"

namespace eng {

struct ScriptHooks {
    std::function<nlohmann::json()> dump;
    // Evaluates a wait condition; nullopt when the condition is not understood (error set).
    std::function<std::optional<bool>(const nlohmann::json& cond, std::string* error)> condition;
    // Screen position (top-left design pixels) of the node a tap names; nullopt with error.
    std::function<std::optional<Vec2>(const std::string& path, std::string* error)> tapTarget;
    std::function<void()> autoplay;
    // Makes the next frame last this many milliseconds (headless host only).
    std::function<void(double ms)> longFrame;
};

class ScriptRunner {
public:
    enum class LoadResult { Ok, Unreadable, Invalid };
    // Checks a wait_for condition when the script loads; false with a reason.
    using ConditionCheck = std::function<bool(const nlohmann::json& cond, std::string* error)>;
    void SetConditionCheck(ConditionCheck check) { checkCondition_ = std::move(check); }

    // Reads and checks every step before anything runs; the message names the file and the
    // step. Unreadable: the file could not be read; Invalid: it is not a good script.
    LoadResult Load(const std::filesystem::path& file, std::string* error);
    bool LoadFromJson(const nlohmann::json& steps, std::string* error);

    // Runs every step, as the run mode of the frame loop: each step queues its input and
    // waits for the frames it takes. Returns 0 when the script ran to its end or quit, 1 when
    // a step failed; a wait_for that the game's end cut short did not hold, so it fails too.
    // Waits are measured on clock, the frame clock the game runs on. The runner and the clock
    // outlive the task.
    Task<int> Run(ScriptHooks hooks, const FrameClock& clock);
    // Why the run failed, naming the step.
    const std::string& failure() const { return failure_; }

private:
    nlohmann::json steps_ = nlohmann::json::array();
    ConditionCheck checkCondition_;
    std::string failure_;
};

// Writes a dump file (atomically); false with a reason.
bool WriteDump(const std::filesystem::path& file, const nlohmann::json& dump, std::string* error);

}  // namespace eng
