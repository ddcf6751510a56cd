#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/audio/position_clock.h"

using eng::PositionClock;

// A jittery estimate around the true position: the clock never steps back, never moves more
// than the correction limit away from the frame-clock prediction, and stays close.
TEST(PositionClock, FollowsAJitteryEstimateSmoothlyAndMonotonically) {
    PositionClock c;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-4, 4);
    double prev = 0, t = 0;
    for (int i = 0; i < 2000; ++i) {
        const double dt = 1.0 / 60 + (i % 7 == 0 ? 0.004 : 0);
        t += dt;
        const double truth = t * 1000;
        const double v = c.Update(t, truth + jitter(rng), true);
        EXPECT_GE(v, prev);
        if (i > 0) {
            EXPECT_LE(std::abs(v - (prev + dt * 1000)), PositionClock::kMaxCorrectionMs + 1e-9) << i;
        }
        if (i > 10) {
            EXPECT_LE(std::abs(v - truth), 4.0 + 1e-9) << i;
        }
        prev = v;
    }
}

TEST(PositionClock, CatchesUpAtTheLimitAndHoldsWhenTheEstimateFallsBack) {
    PositionClock c;
    c.Reset(100);
    c.Update(0, 100, true);
    // 30 ms ahead at once: taken 2 ms per reading on top of the elapsed time.
    EXPECT_DOUBLE_EQ(c.Update(0.010, 140, true), 112);
    EXPECT_DOUBLE_EQ(c.Update(0.020, 150, true), 124);
    // Estimate behind: the clock slows by 2 ms per reading, and never goes back.
    EXPECT_DOUBLE_EQ(c.Update(0.030, 100, true), 132);
    EXPECT_DOUBLE_EQ(c.Update(0.030, 100, true), 132);
    // Not advancing (paused): only the estimate moves it, by at most 2 ms.
    EXPECT_DOUBLE_EQ(c.Update(1.0, 140, false), 134);
    EXPECT_DOUBLE_EQ(c.Update(2.0, 100, false), 134);
    // A resume re-anchors: the pause does not count as elapsed time.
    c.Mark(5.0);
    EXPECT_DOUBLE_EQ(c.Update(5.016, 150, true), 150);
    // A ceiling (the end of what was handed to the device) is not passed, nor does a lower
    // one pull the clock back.
    EXPECT_DOUBLE_EQ(c.Update(5.032, 170, true, 160), 160);
    EXPECT_DOUBLE_EQ(c.Update(5.048, 180, true, 150), 160);
}
