#pragma once
// The storage behind FrameClock (engine/clock.h): game code reads time from the clock it is
// handed, never from here.
#include <cstdint>

namespace eng {

struct Time {
    static double time;      // seconds since start, game clock
    static float deltaTime;  // seconds since the previous frame
    static std::int64_t frameCount;
    static double realtimeSinceStartup;  // wall-clock seconds (equals time on the headless host)
    static void Reset() {
        time = 0;
        deltaTime = 0;
        frameCount = 0;
        realtimeSinceStartup = 0;
    }
    // Whether game time has reached t. The clock sums frame steps, so its seconds carry
    // rounding noise that grows with the session: a time a whole number of frames away must
    // count as reached on that frame, whenever in the session the wait began.
    static bool Reached(double t) { return time >= t - 1e-6; }
};

}  // namespace eng
