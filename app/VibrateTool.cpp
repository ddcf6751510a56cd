/*
 * Takes the platform's vibrator once, at construction; without one, requests do nothing and no
 * device counts as excluded.
 */
#include "app/VibrateTool.h"

#include "engine/platform.h"

VibrateTool::VibrateTool() : native_(eng::Platform::vibrator()) {}

void VibrateTool::StartVibrate() {
    if (native_) native_->Vibrate(ms);
}

bool VibrateTool::IsExcludedDevice() const { return native_ && native_->IsExcludedDevice(); }
