// One frame's order: the phases run in their declared order, and what a phase does is seen by
// the phases after it in the same frame.
#include <gtest/gtest.h>

#include <string>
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
