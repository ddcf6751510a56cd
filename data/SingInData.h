#pragma once
// The daily sign-in record: gifts claimed in the current seven-day cycle and when the last
// one was claimed.
#include <cstdint>
#include <string>

#include "data/DataCtrl.h"

class SingInData : public IData {
public:
    int day = 7;                      // 1–7; 7 also means the next claim starts a new cycle
    std::int64_t lastSingInTime = 0;  // s since 1970 UTC

    static constexpr auto Fields() {
        return std::tuple{Field("day", &SingInData::day), Field("lastSingInTime", &SingInData::lastSingInTime)};
    }
};

class SingInDataCtrl : public DataCtrl<SingInDataCtrl, SingInData> {
public:
    std::string path() const override { return SavePath("/singIn.json"); }

    // Whether today's gift can still be claimed: a new local calendar day since the last claim.
    bool CanSingIn();
    // The day cell (0–6) the next claim pays.
    int NextCell();
    // Records a claim and writes the file at once, then announces it (which closes the dialog).
    void SingIn();
};
