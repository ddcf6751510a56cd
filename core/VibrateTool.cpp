/*
 * Asks the platform for its vibrator on each call; without one, nothing vibrates and no device
 * counts as excluded.
 */
#include "core/VibrateTool.h"

#include "engine/platform.h"

void VibrateTool::StartVibrate() {
    if (eng::Vibrator* v = eng::Platform::vibrator()) v->Vibrate(ms);
}

bool VibrateTool::IsExcludedDevice() const {
    const eng::Vibrator* v = eng::Platform::vibrator();
    return v && v->IsExcludedDevice();
}
