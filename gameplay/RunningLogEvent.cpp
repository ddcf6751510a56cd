/*
 * Turns run progress into log events. Reset puts both marks back to their first step, and the
 * per-frame calls then push them on as the run passes them. A mark moves one step per call, so a
 * jump in progress is caught up over several frames.
 */
#include "gameplay/RunningLogEvent.h"

#include <cmath>

#include "core/TimeTool.h"
#include "data/FireBaseMgr.h"
#include "data/LogEventData.h"
#include "gameplay/PlayerLogic.h"

void RunningLogEvent::Reset() {
    limitSecond = increment;
    limitProgress = incrementP;
}

void RunningLogEvent::UpdateLogTimeEvent(int, int times) {
    if (times * 0.001 >= limitSecond) limitSecond += increment;
}

void RunningLogEvent::UpdateProgressEvent(SongLenth, float _progress) {
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    // A little slack: five float steps of 0.2 add up to just over 1, and a finished run's
    // progress is exactly 1.
    if (!log.IsFirstDay() || _progress + 1e-6f < limitProgress) return;
    // The event carries the progress actually reached, not the mark: passing the 0.4 mark at 0.5
    // logs 50.
    const auto percent = static_cast<long long>(std::floor(_progress * 100.0f));
    FireBaseMgr::Instance().LoginEvent("Lose_" + MathTools::KeepThree(log.Data().playCount) + "Played" +
                                       MathTools::KeepThree(percent));
    limitProgress += incrementP;
}

void RunningLogEvent::LoadLog() {
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    if (log.IsFirstDay()) log.Data();
}

// The equipment events go out on any day; the play count event needs the first day.
void RunningLogEvent::RunSuccess() {
    PlayerLogic::Instance().BulletStartLog();
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    if (log.IsFirstDay())
        FireBaseMgr::Instance().LoginEvent("Lose_" + MathTools::KeepThree(log.Data().playCount) + "StartPlaying");
}
