// One frame's order: the phases run in their declared order, and what a phase does is seen by
// the phases after it in the same frame.
#include <gtest/gtest.h>

#include <stdexcept>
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

// A run mode that says where each of its frames' steps ran.
eng::Task<int> SayingMode(std::vector<std::string>* seen, int frames) {
    for (int i = 0; i < frames; ++i) {
        seen->emplace_back("(run mode)");
        const bool alive = co_await eng::NextFrame{};
        if (!alive) co_return 1;
    }
    seen->emplace_back("(run mode ends)");
    co_return 0;
}

TEST(FrameLoop, PhasesRunInTheirDeclaredOrder) {
    Looped looped;
    eng::FrameLoop& loop = eng::FrameLoop::Get();
    std::vector<std::string> seen;
    loop.onPhase = [&](eng::FramePhase p) { seen.emplace_back(eng::FramePhaseName(p)); };
    // Each hook says where it ran, after the phase that announces it.
    loop.drivers = [&] { seen.emplace_back("(driver step)"); };
    loop.scheduler = [&] { seen.emplace_back("(game scheduler)"); };
    eng::Tweens::Value(0, 1, 10, [&](float) { seen.emplace_back("(a tween)"); });
    // The run mode (a script, the bot) is the drivers' first step; the frame it ends in is not
    // played.
    EXPECT_EQ(loop.Run(SayingMode(&seen, 1)), 0);
    const std::vector<std::string> want{"drivers",   "(run mode)",     "(driver step)",    "events", "network",
                                        "starts",    "scheduler",      "(game scheduler)", "engine", "tweens",
                                        "(a tween)", "late",           "destroy",          "draw",   "present",
                                        "drivers",   "(run mode ends)"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(loop.framesPlayed(), 1);
    loop.Reset();
}

// Nested waits, as the bot's taps and the script's steps are written.
eng::Task<bool> Frames(int n, int* waited) {
    for (int i = 0; i < n; ++i) {
        const bool alive = co_await eng::NextFrame{};
        if (!alive) co_return false;
        ++*waited;
    }
    co_return true;
}
eng::Task<int> NestedMode(int a, int b, int* waited) {
    if (const bool ok = co_await Frames(a, waited); !ok) co_return 1;
    if (const bool ok = co_await Frames(0, waited); !ok) co_return 2;  // no wait at all
    if (const bool ok = co_await Frames(b, waited); !ok) co_return 3;
    co_return 0;
}

// The loop ends with the mode, the cap or a quit; a mode still waiting is told the game ended
// (its wait answers false) and finishes outside a frame.
TEST(FrameLoop, RunsFramesUntilTheModeTheCapOrAQuitEndsIt) {
    struct Case {
        const char* what;
        long long cap;
        int quitAtFrame;             // the host quits in this frame (0: never)
        int status, frames, waited;  // waited: waits answered "the frame ran"
    };
    const Case cases[] = {
        {"the mode ends", -1, 0, 0, 5, 5},
        {"the cap ends the first wait", 2, 0, 1, 2, 1},
        {"the cap ends the second", 4, 0, 3, 4, 3},
        {"no frame at all", 0, 0, 1, 0, 0},
        {"a quit", -1, 3, 3, 3, 2},
    };
    for (const Case& c : cases) {
        Looped looped;
        eng::FrameLoop& loop = eng::FrameLoop::Get();
        loop.scheduler = [&] {
            if (c.quitAtFrame > 0 && loop.framesPlayed() == c.quitAtFrame) loop.RequestQuit();
        };
        int waited = 0;
        EXPECT_EQ(loop.Run(NestedMode(2, 3, &waited), c.cap), c.status) << c.what;
        EXPECT_EQ(loop.framesPlayed(), c.frames) << c.what;
        EXPECT_EQ(waited, c.waited) << c.what;
        loop.Reset();
    }
}

eng::Task<int> Throwing() {
    const bool alive = co_await eng::NextFrame{};
    if (alive) throw std::runtime_error("a hook could not go on");
    co_return 0;
}
eng::Task<int> AwaitsThrowing() { co_return co_await Throwing(); }

TEST(FrameLoop, WhatEscapesARunModeReachesTheLoopsCaller) {
    Looped looped;
    EXPECT_THROW(eng::FrameLoop::Get().Run(AwaitsThrowing()), std::runtime_error);
    eng::FrameLoop::Get().Reset();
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
