/*
 * Advances a virtual clock by a fixed step, or once by an injected long frame, and publishes it to
 * Time before the input's frame begins.
 */
#include "engine/backend/headless/headless_host.h"

#include "engine/input.h"
#include "engine/time.h"

namespace eng {

HeadlessHost::HeadlessHost(int fps) : stepMs_(1000.0 / (fps > 0 ? fps : 60)) {}

HostEvents HeadlessHost::BeginFrame() {
    const double dt = longFrameMs_ > 0 ? longFrameMs_ : stepMs_;
    longFrameMs_ = 0;
    clockMs_ += dt;
    Time::time = clockMs_ / 1000.0;
    Time::realtimeSinceStartup = Time::time;
    Time::deltaTime = static_cast<float>(dt / 1000.0);
    ++Time::frameCount;

    Input::BeginFrame();
    return {};
}

}  // namespace eng
