/*
 * Moves the run from state to state and makes the song, the track and the screens follow. Requests
 * come in as direct calls, as the health message handled by ProcessEvent, or from the Share lane,
 * which steps BackKey. _state changes only in SetState, which remembers just one earlier value.
 * GameContinue picks the state to resume from that value, so a SetState added between a pause and
 * its resume can change where the run goes on.
 */
#include "gameplay/GameLogic.h"

#include <optional>
#include <string>

#include "core/ScriptSupport.h"
#include "core/TimeMgr.h"
#include "core/VibrateTool.h"
#include "data/AppSetData.h"
#include "data/DataSave.h"
#include "engine/input.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/RunScreens.h"
#include "music/AudioMgr.h"
#include "music/NativeAudioMgr.h"
#include "music/ShotName.h"

// Where a step names a screen of a later subsystem (main menu, in-run screen, death dialog,
// quit dialog, results), the call is made there once that screen exists.

namespace {
constexpr std::size_t kHistoryCap = 4096;  // a long session must not grow it without bound

// The loop ends at Account, so a state added to the enum after it is not found by name until this
// bound moves. Text that matches no state gives nullopt.
std::optional<GameState> StateNamed(const nlohmann::json& v) {
    if (!v.is_string()) return std::nullopt;
    for (int i = 0; i <= static_cast<int>(GameState::Account); ++i)
        if (v == GameStateName(static_cast<GameState>(i))) return static_cast<GameState>(i);
    return std::nullopt;
}

// Headless scripts wait for a run state: {"wait_for": {"state": "RunWait"}}. Registered by the
// game's wiring, before any script is loaded and checked.
void RegisterStateCondition() {
    ScriptSupport::RegisterCondition(
        "state",
        [](const nlohmann::json& cond, std::string*) -> std::optional<bool> {
            const GameLogic* game = GameLogic::InstanceOrNull();
            // With no game yet the condition is false rather than an error.
            return game && StateNamed(cond["state"]) == game->State();
        },
        [](const nlohmann::json& cond, std::string* error) {
            if (StateNamed(cond["state"])) return true;
            if (error) *error = "wait_for: \"state\" must name a run state (e.g. \"RunWait\")";
            return false;
        });
}
}  // namespace

void GameLogic::RegisterScriptConditions() { RegisterStateCondition(); }

GameLogic::GameLogic() {
    stateHistory_.reserve(64);
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { BackKey(ms); });
}

void GameLogic::SetState(GameState s) {
    _lastState = _state;
    _state = s;
    // At the cap only the recording stops; the state itself has already changed.
    if (stateHistory_.size() < kHistoryCap) stateHistory_.push_back(s);
}

const std::vector<MsgId>& GameLogic::msgIds() const {
    static const std::vector<MsgId> ids{Id(RunningMes::RefeshHealth), Id(GameLogicMes::Test)};
    return ids;
}

void GameLogic::ProcessEvent(MessageBody& message) {
    if (message.msgId == Id(RunningMes::RefeshHealth)) CheckHealth();
}

void GameLogic::GameReady() {
    runRewardEnded = false;
    SetState(GameState::GameReady);
    RunScreens().CloseMainMenuIfOpen();
    // The in-run screen resets the run tally.
    RunScreens().OpenHud();
}

void GameLogic::GameStart() {
    RunScreens().SetGuideState(false);
    RunScreens().SetPauseBtn(true);
    SetState(GameState::BlockRun);
    BlockLogic::Instance().GameStart();
}

void GameLogic::GamePause() {
    NativeAudioMgr::Instance().Pause();
    SetState(GameState::Pause);
}

// Resumes by the state before the current one. GameOver leaves Pause there: from BlockRun,
// GamePause makes the pair BlockRun, Pause, and SetState then makes it Pause, Died, so continuing
// takes the Pause case back to BlockRun. An earlier state without a case, such as Wind, changes
// nothing.
void GameLogic::GameContinue() {
    switch (_lastState) {
        case GameState::GameReady:
        case GameState::BlockRun:
        case GameState::Pause:
        case GameState::Died:
            NativeAudioMgr::Instance().ContinueAudio(BlockLogic::Instance().blockPlayTime);
            RunScreens().CloseDiedIfOpen();
            SetState(GameState::BlockRun);
            break;
        // The coin run resumes without the song, which is continued only in the cases above.
        case GameState::GoldRun: SetState(GameState::GoldRun); break;
        default: break;
    }
}

void GameLogic::QuitNO() {
    if (_state == GameState::Pause) GameContinue();
}

void GameLogic::ReturnMianWind() {
    SetState(GameState::Wind);
    RunScreens().CloseDiedIfOpen();
    RunScreens().CloseHud();
    RunScreens().OpenMainMenuAndSongs();
}

void GameLogic::RewardEnd() {
    RunScreens().CloseHud();
    runRewardEnded = true;
    RunScreens().OpenResults();
}

void GameLogic::GameOver() {
    GamePause();
    SetState(GameState::Died);
    AudioMgr::Instance().Sound(ShotName::Eroor);
    RunScreens().OpenDied();
}

void GameLogic::CheckHealth() {
    // LostHealth can take more than is left, so health may be negative here. RecoverHealth sends
    // the same message, but full health passes this test.
    if (GameRunData::Instance().health <= 0) GameOver();
}

void GameLogic::Vibrate() {
    if (AppSetDataCtrl::Instance().canVibration()) VibrateTool::Instance().StartVibrate();
}

void GameLogic::OnApplicationPause(bool paused) {
    if (paused) {
        DataSave::Background();
        if (_state == GameState::BlockRun || _state == GameState::GoldRun) {
            Background();
        } else if (_state == GameState::Died) {
            BlockLogic::Instance().HideGalaxy();
            RunScreens().HiedText(false);
        }
    } else if (_state == GameState::AdsWait || _state == GameState::Pause || _state == GameState::Died) {
        RunScreens().HiedText(true);
    } else {
        // Coming back to the menus restarts their music.
        if (_lastState == GameState::Wind) RunScreens().PlayMenuMusic();
    }
}

void GameLogic::Background() {
    GamePause();
    RunScreens().PauseHud();
    PlayerLogic::Instance().AppPause();
}

// The first press opens a window of intervelTime, and a further press inside it opens the quit
// dialog without restarting the clock. The frame of the press counts too: at 16 ms a frame, 31
// steps make 0.496 s and the 32nd, at 0.512 s, closes the window.
void GameLogic::BackKey(float ms) {
    // A dialog on top takes the press first: it closes, and the press starts no double press.
    if (eng::Input::backPressed() && RunScreens().CloseTopDialog()) {
        cutDown = false;
        timer = 0;
        return;
    }
    if (eng::Input::backPressed()) {
        // cutDown is tested before it is set below, or the first press would count as its own
        // second.
        if (cutDown) {
            if (_state == GameState::BlockRun) GamePause();
            RunScreens().OpenQuitDialog();
        }
        cutDown = true;
    }
    if (!cutDown) return;
    timer += ms / 1000.0f;
    if (timer >= intervelTime) {
        cutDown = false;
        timer = 0;
    }
}
