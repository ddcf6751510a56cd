#pragma once
// Vibration through the platform's vibrator, when there is one.
#include "core/Singleton.h"

class VibrateTool : public Singleton<VibrateTool> {
public:
    int ms = 30;
    // Both ask the platform each time: its vibrator may be replaced (and the old one freed).
    void StartVibrate();
    bool IsExcludedDevice() const;
};
