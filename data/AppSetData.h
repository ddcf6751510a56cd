#pragma once
// Sound and vibration switches: 0 on, 1 off.
#include <string>

#include "data/DataCtrl.h"

class AppSetData : public IData {
public:
    int Sound = 0;
    int Vibration = 0;

    static constexpr auto Fields() {
        return std::tuple{Field("Sound", &AppSetData::Sound), Field("Vibration", &AppSetData::Vibration)};
    }
};

class AppSetDataCtrl : public DataCtrl<AppSetDataCtrl, AppSetData> {
public:
    std::string path() const override { return SavePath("/appSetData.json"); }

    int Sound() { return data().Sound; }
    int Vibration() { return data().Vibration; }
    bool canSound() { return data().Sound == 0; }
    bool canVibration() { return data().Vibration == 0; }
    // Stores what differs and, when anything did, writes the file at once. Log is unused.
    void SetSoundAndVibration(int sound, int virbration, bool Log = false);
};
