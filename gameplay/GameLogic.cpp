#include "gameplay/GameLogic.h"

#include "app/TimeMgr.h"
#include "app/VibrateTool.h"
#include "data/AppSetData.h"
#include "data/DataSave.h"
#include "engine/input.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/ShotName.h"
#include "music/AudioMgr.h"
#include "music/NativeAudioMgr.h"

// Where a step names a screen of a later subsystem (main menu, in-run screen, death dialog,
// quit dialog, results), the call is made there once that screen exists.

namespace {
constexpr std::size_t kHistoryCap = 4096;  // a long session must not grow it without bound
}

GameLogic::GameLogic() {
    stateHistory_.reserve(64);
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { BackKey(ms); });
}

void GameLogic::SetState(GameState s) {
    _lastState = _state;
    _state = s;
    if (stateHistory_.size() < kHistoryCap) stateHistory_.push_back(s);
}

const std::vector<MsgId>& GameLogic::msgIds() const {
    // The start message is answered here until the in-run screen takes it over.
    static const std::vector<MsgId> ids{Id(RunningMes::RefeshHealth), Id(GameLogicMes::Test), Id(RunningMes::GameStart)};
    return ids;
}

void GameLogic::ProcessEvent(MessageBody& message) {
    if (message.msgId == Id(RunningMes::RefeshHealth)) {
        CheckHealth();
    } else if (message.msgId == Id(RunningMes::GameStart)) {
        if (_state == GameState::RunWait) GameStart();
        else if (_state == GameState::AdsWait) GameContinue();
    }
}

void GameLogic::GameReady() {
    runRewardEnded = false;
    SetState(GameState::GameReady);
    // With the screens: MainViewCtrl closes, GameRunViewCtrl opens and resets the run tally.
    // Until the in-run screen exists the tally is reset here, so no run inherits the last one's.
    GameRunData::Instance().Reset();
}

void GameLogic::GameStart() {
    // With the in-run screen: hide the start guide, show the pause button.
    SetState(GameState::BlockRun);
    BlockLogic::Instance().GameStart();
}

void GameLogic::GamePause() {
    NativeAudioMgr::Instance().Pause();
    SetState(GameState::Pause);
}

void GameLogic::GameContinue() {
    switch (_lastState) {
        case GameState::GameReady:
        case GameState::BlockRun:
        case GameState::Pause:
        case GameState::Died:
            NativeAudioMgr::Instance().ContinueAudio(BlockLogic::Instance().blockPlayTime);
            // With the death dialog: DiedViewCtrl closes here.
            SetState(GameState::BlockRun);
            break;
        case GameState::GoldRun:
            SetState(GameState::GoldRun);
            break;
        default:
            break;
    }
}

void GameLogic::QuitNO() {
    if (_state == GameState::Pause) GameContinue();
}

void GameLogic::ReturnMianWind() {
    SetState(GameState::Wind);
    // With the screens: the death dialog and the in-run screen close, the main menu and the
    // song list open.
}

void GameLogic::RewardEnd() {
    // With the screens: the in-run screen closes and the results screen opens (and sets Account).
    runRewardEnded = true;
}

void GameLogic::GameOver() {
    GamePause();
    SetState(GameState::Died);
    AudioMgr::Instance().Sound(ShotName::Eroor);
    // With the death dialog: DiedViewCtrl opens here.
}

void GameLogic::CheckHealth() {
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
            // With the in-run screen: hide the combo, score and double-hit texts.
        }
    } else {
        // With the in-run screen: in AdsWait, Pause or Died the three texts show again; with
        // the main menu: coming back to the menus (LastState Wind) restarts its music.
    }
}

void GameLogic::Background() {
    GamePause();
    // With the in-run screen: show the pause window.
    PlayerLogic::Instance().AppPause();
}

void GameLogic::BackKey(float ms) {
    if (eng::Input::backPressed()) {
        if (cutDown) {
            if (_state == GameState::BlockRun) GamePause();
            // With the quit dialog: QuitViewCtrl opens here.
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
