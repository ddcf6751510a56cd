#pragma once
// The in-run progress events: on the player's first day, one event as the run passes each
// fifth of its length.
#include "core/Singleton.h"
#include "gameplay/BlockLogic.h"

class RunningLogEvent : public Singleton<RunningLogEvent> {
public:
    static constexpr int increment = 30;
    static constexpr float incrementP = 0.2f;

    int limitSecond = increment;
    float limitProgress = incrementP;

    void Reset();
    // Every frame of a run; times in ms. Only moves the 30-second mark.
    void UpdateLogTimeEvent(int _songID, int times);
    // Every frame of a run: at most one threshold per call.
    void UpdateProgressEvent(SongLenth _songLenth, float _progress);
    void LoadLog();
    // The run started: the equipment events, then (first day) "Lose_{0}StartPlaying".
    void RunSuccess();
};
