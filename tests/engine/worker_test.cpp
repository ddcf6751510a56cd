// Workers: a job runs off the main thread and its result is committed on the main thread at
// the start of a frame, before the game's own frame work; the headless host waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/backend/headless/headless_host.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/worker.h"

namespace {

// Ties the loop to a host for one test. The destructor body runs before the host member is
// destroyed, so workers and loop are reset while the host they use still exists.
struct LoopWith {
    eng::HeadlessHost host;
    LoopWith() { eng::FrameLoop::Get().SetHost(&host); }
    ~LoopWith() {
        eng::Workers::Reset();
        eng::FrameLoop::Get().Reset();
    }
};

TEST(Workers, CommitOnTheMainThreadBeforeTheFramesWork) {
    LoopWith l;
    const auto main = std::this_thread::get_id();
    std::vector<std::string> order;
    // A default thread id matches no running thread, so committedOn equals main only if the commit
    // really ran.
    std::thread::id workedOn, committedOn;
    eng::FrameLoop::Get().onFileDrop = [&](const std::string& f) { order.push_back("drop " + f); };
    eng::FrameLoop::Get().scheduler = [&] { order.push_back("scheduler"); };
    // The job returns its second half as a Commit, which keeps writes to the game's state off the
    // worker thread.
    eng::Workers::Run([&] {
        workedOn = std::this_thread::get_id();
        return eng::Workers::Commit([&] {
            committedOn = std::this_thread::get_id();
            order.push_back("commit");
        });
    });
    eng::Input::QueueFileDrop("song.ogg");
    ASSERT_TRUE(eng::FrameLoop::Get().Frame());
    EXPECT_NE(workedOn, main);
    EXPECT_EQ(committedOn, main);
    EXPECT_EQ(order, (std::vector<std::string>{"drop song.ogg", "commit", "scheduler"}));
    EXPECT_EQ(eng::Workers::pending(), 0);
}

TEST(Workers, ResetRaisesTheStopFlagAndDropsTheCommit) {
    LoopWith l;
    std::atomic<bool> started{false}, sawStop{false};
    bool committed = false;
    eng::Workers::Run([&] {
        started = true;
        while (!eng::Workers::stopFlag()) std::this_thread::yield();
        sawStop = true;
        return eng::Workers::Commit([&] { committed = true; });
    });
    while (!started) std::this_thread::yield();
    // The job is known to be running by now. Since sawStop is checked right after this call, Reset
    // must wait for the job to return, then lower the flag for later jobs.
    eng::Workers::Reset();
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(eng::Workers::stopFlag());
    // Gives a commit that was merely postponed its chance to run.
    eng::FrameLoop::Get().Frame();
    EXPECT_FALSE(committed);
}

}  // namespace
