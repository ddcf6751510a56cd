#pragma once
// The host's frame clock. Its readings move only when the host begins a frame, so everything
// that runs in one frame sees one time. Game code is handed the clock it runs on (by the host,
// through FrameLoop) rather than reading a global.
#include <cstdint>

namespace eng {

class FrameClock {
public:
    // Seconds since start: virtual on the headless host, the wall clock (plus injected long
    // frames) on the window.
    double time() const;
    // Seconds the current frame stands for.
    float deltaTime() const;
    std::int64_t frameCount() const;
    // Wall-clock seconds (equal to time on both hosts today).
    double realtimeSinceStartup() const;
    double ms() const { return time() * 1000.0; }
    // Whether the clock has reached t. The time sums frame steps, so its seconds carry
    // rounding noise that grows with the session: a time a whole number of frames away must
    // count as reached on that frame, whenever in the session the wait began.
    bool Reached(double t) const { return time() >= t - 1e-6; }

    // The host, as it begins a frame: the frame's time (never less than the last) and the
    // step that led to it.
    void BeginFrame(double timeSec, double dtSec);
    // Back to zero (between games in one process).
    void Reset();
};

}  // namespace eng
