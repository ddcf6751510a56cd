#pragma once
// The analytics record: per-player and per-song counters that number the events, and the
// registration date that decides what counts as the player's first day.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TimeTool.h"
#include "data/DataCtrl.h"

struct SongEvent {
    int SongID = 0;
    int FirstPlay = 0;  // kept in the file, never changed
    int FirstFail = 0;  // kept in the file, never changed
    int PlayCount = 0;
    int FailCount = 0;
    int Success = 0;  // 1 once finished with three stars
    int ThreeThenCount = 0;
    int ResurgenceCount = 0;

    static constexpr auto Fields() {
        using S = SongEvent;
        return std::tuple{Field("SongID", &S::SongID),
                          Field("FirstPlay", &S::FirstPlay),
                          Field("FirstFail", &S::FirstFail),
                          Field("PlayCount", &S::PlayCount),
                          Field("FailCount", &S::FailCount),
                          Field("Success", &S::Success),
                          Field("ThreeThenCount", &S::ThreeThenCount),
                          Field("ResurgenceCount", &S::ResurgenceCount)};
    }
};

class LogEventData : public IData {
public:
    // Seconds since the epoch at the player's first start. 64 bits: the file holds a plain
    // number, and 32 bits run out in 2038.
    std::int64_t RegisterDate = TimeTool::ToTimestamp();
    int FirstDay = 0;  // 0 registration day, 1 a later day noticed, 2 the return event sent
    int playCount = 0;
    int SuccessCount = 0;
    int accountCount = 0;
    int RequireAdCount = 0;
    int FailAdCount = 0;
    int SuccesADCount = 0;
    int DiedCount = 0;  // kept in the file, never changed
    std::vector<SongEvent> SongEvenst;

    static constexpr auto Fields() {
        using L = LogEventData;
        return std::tuple{Field("RegisterDate", &L::RegisterDate), Field("FirstDay", &L::FirstDay),
                          Field("playCount", &L::playCount),       Field("SuccessCount", &L::SuccessCount),
                          Field("accountCount", &L::accountCount), Field("RequireAdCount", &L::RequireAdCount),
                          Field("FailAdCount", &L::FailAdCount),   Field("SuccesADCount", &L::SuccesADCount),
                          Field("DiedCount", &L::DiedCount),       Field("SongEvenst", &L::SongEvenst)};
    }
};

class LogEventDataCtrl : public DataCtrl<LogEventDataCtrl, LogEventData> {
public:
    std::string path() const override { return SavePath("/LogEvent.json"); }

    LogEventData& Data() { return data(); }
    bool IsFirstDay();
    bool IsSceondDay();
    // At every start-up: "Retention_Finish{0}Return", once per installation.
    void LogPlayCountAtSceondDay();
    SongEvent& GetEventData(int _songID);

    void PlayLogEvent(int _songID);
    void AddPlayCount(int _songID);
    int PlayCount(int _songID);
    void FailLogEvent(int _songID);
    void AddFailCount(int _songID);
    int FailCount(int _songID);
    void SuccessEvent(int _songID);
    void LogThreeEvent(int _songID);
    void LogResurgence(int _songID);
    void AddResurgence(int _songID);
    int ResurgenceCount(int _songID);
    void LogDied();
    void LogClickResurgence();
    void LogResurgenceSuccess();
    void AccountEvent();
    void PlayAtFirstDay();
    void RequireAdCount();
    void AddRequireAdCount();
    void FailAdCount();
    void AddFailAdCount();
    void SuccesAdCount();
    void AddSuccesAdCount();
    void PlayCountAndID(int _songID);

private:
    static std::string Three(long long n) { return MathTools::KeepThree(n); }
};
