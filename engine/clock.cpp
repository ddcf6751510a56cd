#include "engine/clock.h"

#include "engine/time.h"

namespace eng {

// The readings live in Time, the engine's own storage, so engine units without a clock of
// their own (the null audio backend, resets) see the same frame.
double FrameClock::time() const { return Time::time; }
float FrameClock::deltaTime() const { return Time::deltaTime; }
std::int64_t FrameClock::frameCount() const { return Time::frameCount; }
double FrameClock::realtimeSinceStartup() const { return Time::realtimeSinceStartup; }

void FrameClock::BeginFrame(double timeSec, double dtSec) {
    Time::time = timeSec;
    Time::realtimeSinceStartup = Time::time;
    Time::deltaTime = static_cast<float>(dtSec);
    ++Time::frameCount;
}

void FrameClock::Reset() { Time::Reset(); }

}  // namespace eng
