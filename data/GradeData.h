#pragma once
// The rating prompt: whether it was answered, and when it was last declined.
#include <cstdint>
#include <string>

#include "data/DataCtrl.h"

class GradeData : public IData {
public:
    int grade = 0;                   // 0 never answered, 1 declined, 2 went to rate
    std::int64_t lastCloseTime = 0;  // seconds since the Unix epoch

    static constexpr auto Fields() {
        return std::tuple{Field("grade", &GradeData::grade), Field("lastCloseTime", &GradeData::lastCloseTime)};
    }
};

class GradeDataCtrl : public DataCtrl<GradeDataCtrl, GradeData> {
public:
    std::string path() const override { return SavePath("/grade.json"); }

    bool IsNewPlayer() { return data().grade == 0; }
    bool OldPlay() { return data().grade == 1; }
    bool HasGrade() { return data().grade == 2; }
    void Close();
    void Grade();
    // Whether a new day has begun since lastCloseTime.
    bool NewDay();
    bool OldPlayNewDay();
};
