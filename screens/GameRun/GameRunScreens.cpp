#include "screens/GameRun/GameRunScreens.h"

#include <string>

#include "app/ScriptSupport.h"
#include "app/UIManager.h"
#include "gameplay/GameLogic.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/GameRun/PatternView.h"

namespace {

constexpr int kStateCount = static_cast<int>(GameState::Account) + 1;

bool IsStateName(const nlohmann::json& v) {
    if (!v.is_string()) return false;
    for (int i = 0; i < kStateCount; ++i)
        if (v.get<std::string>() == GameStateName(static_cast<GameState>(i))) return true;
    return false;
}

}  // namespace

void RegisterGameRunScreens() {
    ViewRegistry::Register<GameRunView>(UIView::GameRunView);
    ViewRegistry::Register<PatternView>(UIView::PatternView);
    ViewRegistry::Register<PatternView1>(UIView::PatternView1);
    // Scripts wait for the run state the in-run screen shows: {"wait_for": {"state": "RunWait"}}.
    ScriptSupport::RegisterCondition(
        "state",
        [](const nlohmann::json& cond, std::string*) -> std::optional<bool> {
            const GameLogic* game = GameLogic::InstanceOrNull();
            return game && cond["state"].get<std::string>() == GameStateName(game->State());
        },
        [](const nlohmann::json& cond, std::string* error) {
            if (IsStateName(cond["state"])) return true;
            if (error) *error = "wait_for: \"state\" must name a run state (e.g. \"RunWait\")";
            return false;
        });
}
