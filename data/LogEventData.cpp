/*
 * Keeps per-player and per-song counters in the saved record and builds event names from them,
 * sent through FireBaseMgr. Many events go out only while IsFirstDay holds. PlayAtFirstDay raises
 * playCount, and the first-day lose, revive and song events reuse that number, so it has to run
 * before them for a new play. Both day checks may change the stored FirstDay, so calling them is
 * not a pure read.
 */
#include "data/LogEventData.h"

#include "data/FireBaseMgr.h"

namespace {
void Log(const std::string& name) { FireBaseMgr::Instance().LoginEvent(name); }
}  // namespace

bool LogEventDataCtrl::IsFirstDay() {
    LogEventData& d = data();
    if (d.FirstDay != 0) return false;
    // The change is stored, so once a new day has been noticed, setting the clock back does not
    // bring the first day back.
    if (TimeTool::ISHour_24(d.RegisterDate)) {
        d.FirstDay = 1;
        Mark();
        return false;
    }
    return true;
}

bool LogEventDataCtrl::IsSceondDay() {
    LogEventData& d = data();
    // State 1 means IsFirstDay noticed the new day first. It still counts as the return here, and
    // moving to 2 makes later calls give false.
    if (d.FirstDay == 1) {
        d.FirstDay = 2;
        Mark();
        return true;
    }
    if (d.FirstDay == 2) return false;
    if (TimeTool::ISHour_24(d.RegisterDate)) {
        d.FirstDay = 2;
        Mark();
        return true;
    }
    return false;
}

void LogEventDataCtrl::LogPlayCountAtSceondDay() {
    if (IsSceondDay()) Log("Retention_Finish" + Three(data().playCount) + "Return");
}

// Adds a zeroed entry for an unknown song, so even the count getters can grow the list and mark
// the record. The reference points into the vector: don't hold it across a call that may add
// another song.
SongEvent& LogEventDataCtrl::GetEventData(int _songID) {
    auto& list = data().SongEvenst;
    for (auto& e : list)
        if (e.SongID == _songID) return e;
    SongEvent e;
    e.SongID = _songID;
    list.push_back(e);
    Mark();
    return list.back();
}

void LogEventDataCtrl::PlayLogEvent(int _songID) {
    AddPlayCount(_songID);
    Log("Song_" + std::to_string(_songID) + "PlayCount");
}

void LogEventDataCtrl::AddPlayCount(int _songID) {
    GetEventData(_songID).PlayCount += 1;
    Mark();
}

int LogEventDataCtrl::PlayCount(int _songID) { return GetEventData(_songID).PlayCount; }

void LogEventDataCtrl::FailLogEvent(int _songID) { AddFailCount(_songID); }

void LogEventDataCtrl::AddFailCount(int _songID) {
    GetEventData(_songID).FailCount += 1;
    Mark();
}

int LogEventDataCtrl::FailCount(int _songID) { return GetEventData(_songID).FailCount; }

// Success is set on any day, while SuccessCount and its event belong to the first day only.
void LogEventDataCtrl::SuccessEvent(int _songID) {
    GetEventData(_songID).Success = 1;
    Mark();
    if (!IsFirstDay()) return;
    data().SuccessCount += 1;
    Log("Retention_Finish" + Three(data().SuccessCount));
}

void LogEventDataCtrl::LogThreeEvent(int _songID) {
    SongEvent& e = GetEventData(_songID);
    // Finishes count only once Success is set; if SuccessEvent ran first for the same finish, that
    // one counts too.
    if (e.Success != 1) return;
    e.ThreeThenCount += 1;
    Mark();
}

void LogEventDataCtrl::LogResurgence(int _songID) {
    AddResurgence(_songID);
    LogResurgenceSuccess();
}

void LogEventDataCtrl::AddResurgence(int _songID) {
    GetEventData(_songID).ResurgenceCount += 1;
    Mark();
}

int LogEventDataCtrl::ResurgenceCount(int _songID) { return GetEventData(_songID).ResurgenceCount; }

void LogEventDataCtrl::LogDied() {
    if (!IsFirstDay()) return;
    Mark();
    Log("Lose_" + Three(data().playCount) + "TriggerRevive");
}

void LogEventDataCtrl::LogClickResurgence() {
    if (IsFirstDay()) Log("Lose_" + Three(data().playCount) + "ClickedRevive");
}

void LogEventDataCtrl::LogResurgenceSuccess() {
    if (IsFirstDay()) Log("Lose_" + Three(data().playCount) + "SuccessRevive");
    // Sent on every day, unlike the numbered event above.
    Log("Revive_Success");
}

void LogEventDataCtrl::AccountEvent() {
    if (!IsFirstDay()) return;
    data().accountCount += 1;
    Mark();
}

void LogEventDataCtrl::PlayAtFirstDay() {
    // Raised on later days too, and before the name is built, so the first play is number 1.
    data().playCount += 1;
    Mark();
    if (IsFirstDay()) Log("Lose_" + Three(data().playCount) + "ToPlay");
}

void LogEventDataCtrl::RequireAdCount() {
    AddRequireAdCount();
    Log("Ad_Clicked");
    FireBaseMgr::Instance().LogEventNoPrefix("Fb_Ad_Clicked");
}

void LogEventDataCtrl::AddRequireAdCount() {
    data().RequireAdCount += 1;
    Mark();
}

void LogEventDataCtrl::FailAdCount() { AddFailAdCount(); }

void LogEventDataCtrl::AddFailAdCount() {
    data().FailAdCount += 1;
    Mark();
}

void LogEventDataCtrl::SuccesAdCount() {
    AddSuccesAdCount();
    Log("Ad_Viewed");
    FireBaseMgr::Instance().LogEventNoPrefix("Fb_Ad_Viewed");
}

void LogEventDataCtrl::AddSuccesAdCount() {
    data().SuccesADCount += 1;
    Mark();
}

void LogEventDataCtrl::PlayCountAndID(int _songID) {
    if (IsFirstDay()) Log("Song_" + Three(data().playCount) + "Play" + std::to_string(_songID));
}
