#pragma once
// The run state machine: holds the run state, moves it when screens, the track, the gun, the
// coins or the advertisements ask, pauses and resumes the song with it, checks health,
// handles the back key and the application going to the background, and vibrates.
#include <functional>
#include <vector>

#include "core/MessageCtrl.h"
#include "gameplay/GameState.h"

class GameLogic : public GameLogicMess<GameLogic> {
public:
    GameLogic();
    // The script condition on the run state ({"wait_for": {"state": NAME}}).
    static void RegisterScriptConditions();

    float timer = 0;            // s, back-key window clock
    float intervelTime = 0.5f;  // s, back-key window
    bool cutDown = false;       // a back press is within its window
    // The gun's exit told the run its reward phase is over (RewardEnd); cleared when the
    // next run becomes ready. Until the results screen exists this is what shows it.
    bool runRewardEnded = false;

    GameState State() const { return _state; }
    // Copies the old value into LastState first, so LastState is always the state before
    // the most recent change.
    void SetState(GameState s);
    GameState LastState() const { return _lastState; }

    // Every state entered since the last ClearStateHistory, in order (for run reports).
    const std::vector<GameState>& stateHistory() const { return stateHistory_; }
    void ClearStateHistory() { stateHistory_.clear(); }

    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    void GameReady();
    void GameStart();
    void GamePause();
    void GameContinue();
    void QuitNO();
    void ReturnMianWind();
    void RewardEnd();
    void GameOver();
    void CheckHealth();
    void Vibrate();
    // The root object's focus notification: true when the application goes to the background.
    void OnApplicationPause(bool paused);
    void Background();
    void Init() {}
    void HideEffect() {}

    // The back-key step, once per frame on the Share lane (also callable by tests).
    void BackKey(float ms);

private:
    GameState _state = GameState::None;
    GameState _lastState = GameState::None;
    std::vector<GameState> stateHistory_;
};
