#pragma once
// Vibration through the platform's vibrator, when there is one.
#include "app/Singleton.h"

namespace eng {
class Vibrator;
}

class VibrateTool : public Singleton<VibrateTool> {
public:
    VibrateTool();
    int ms = 30;
    void StartVibrate();
    bool IsExcludedDevice() const;

private:
    eng::Vibrator* native_ = nullptr;
};
