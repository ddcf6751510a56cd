#include "engine/backend/headless/headless_host.h"

#include "engine/input.h"
#include "engine/time.h"

namespace eng {

HeadlessHost::HeadlessHost(int fps) : stepMs_(1000.0 / (fps > 0 ? fps : 60)) {}

HostEvents HeadlessHost::BeginFrame() {
    const double dt = longFrameMs_ > 0 ? longFrameMs_ : stepMs_;
    longFrameMs_ = 0;
    clockMs_ += dt;
    clock_.BeginFrame(clockMs_ / 1000.0, dt / 1000.0);

    // Scripted touches carry their own times; the rest happen at the frame's.
    Input::BeginFrame(clockMs_);
    return {};
}

void HeadlessHost::RestartClock(double sec) {
    clockMs_ = sec * 1000.0;
    Time::time = Time::realtimeSinceStartup = sec;
}

}  // namespace eng
