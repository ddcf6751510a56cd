// One frame's order: the phases run in their declared order, and what a phase does is seen by
// the phases after it in the same frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/backend/headless/headless_host.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/tween/tween.h"

namespace {

struct Looped {
    eng::HeadlessHost host{60};
    Looped() { eng::FrameLoop::Get().SetHost(&host); }
    ~Looped() { eng::FrameLoop::Get().SetHost(nullptr); }
};

TEST(FrameLoop, PhasesRunInTheirDeclaredOrder) {
    Looped looped;
    eng::FrameLoop& loop = eng::FrameLoop::Get();
    std::vector<std::string> seen;
    loop.onPhase = [&](eng::FramePhase p) { seen.emplace_back(eng::FramePhaseName(p)); };
    // Each hook says where it ran, after the phase that announces it.
    loop.drivers = [&] { seen.emplace_back("(driver step)"); };
    loop.scheduler = [&] { seen.emplace_back("(game scheduler)"); };
    eng::Tweens::Value(0, 1, 10, [&](float) { seen.emplace_back("(a tween)"); });
    ASSERT_TRUE(loop.Frame());
    const std::vector<std::string> want{"drivers", "(driver step)", "events", "network", "starts", "scheduler",
                                        "(game scheduler)", "engine", "tweens", "(a tween)", "late", "destroy",
                                        "draw", "present"};
    EXPECT_EQ(seen, want);
}

TEST(FrameLoop, WhatTheDriversQueueIsThatFramesInput) {
    Looped looped;
    eng::FrameLoop& loop = eng::FrameLoop::Get();
    int frame = 0;
    loop.drivers = [&] {
        if (frame == 1) eng::Input::QueueTouchDown({100, 200});
    };
    std::vector<bool> downInScheduler;
    loop.scheduler = [&] { downInScheduler.push_back(eng::Input::touchDown()); };
    for (frame = 0; frame < 3; ++frame) ASSERT_TRUE(loop.Frame());
    EXPECT_EQ(downInScheduler, (std::vector<bool>{false, true, false}));
}

}  // namespace

namespace {

// The frame clock moves only when a frame begins: every phase of a frame reads one time, the
// step since the last frame is its deltaTime, and no step (long frames included) goes back.
TEST(FrameClock, MovesOnlyAsAFrameBeginsAndNeverBack) {
    eng::FrameClock().Reset();
    Looped looped;
    eng::FrameLoop& loop = eng::FrameLoop::Get();
    const eng::FrameClock& clock = loop.clock();
    EXPECT_EQ(&clock, &looped.host.clock());
    struct Step {
        double longMs;    // 0: an ordinary frame
        double expectMs;  // the frame's step
    };
    const Step steps[] = {{0, 1000.0 / 60}, {250, 250}, {0, 1000.0 / 60}, {5000, 5000}, {0, 1000.0 / 60}};
    double lastTime = clock.time();
    std::int64_t lastFrame = clock.frameCount();
    for (const Step& s : steps) {
        if (s.longMs > 0) looped.host.InjectLongFrame(s.longMs);
        std::vector<std::pair<eng::FramePhase, double>> seen;
        loop.onPhase = [&](eng::FramePhase p) { seen.emplace_back(p, clock.time()); };
        ASSERT_TRUE(loop.Frame());
        ASSERT_FALSE(seen.empty());
        // The drivers and the event poll begin before the host begins the frame: they still
        // see the last frame's time; every later phase sees the new one.
        for (const auto& [phase, t] : seen) {
            const bool before = phase == eng::FramePhase::Drivers || phase == eng::FramePhase::Events;
            EXPECT_EQ(t, before ? lastTime : clock.time()) << eng::FramePhaseName(phase);
        }
        EXPECT_GE(clock.time(), lastTime);
        EXPECT_NEAR((clock.time() - lastTime) * 1000, s.expectMs, 1e-6);
        EXPECT_NEAR(clock.deltaTime() * 1000.0, s.expectMs, 1e-3);
        EXPECT_EQ(clock.frameCount(), lastFrame + 1);
        EXPECT_EQ(clock.realtimeSinceStartup(), clock.time());
        lastTime = clock.time();
        lastFrame = clock.frameCount();
    }
    loop.onPhase = nullptr;
}

}  // namespace
