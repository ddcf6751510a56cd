#pragma once
// Work that would hold a frame (importing a player's song, say) runs on a thread of its own.
// What it hands back is committed on the main thread, at the start of the first frame after
// it finished, so game state is only ever touched by the main thread.
#include <atomic>
#include <functional>

namespace eng {

class Workers {
public:
    using Commit = std::function<void()>;
    // Starts `work` on a worker thread; the Commit it returns (may be empty) runs on the main
    // thread at a frame's start.
    static void Run(std::function<Commit()> work);
    // The frame loop's step: commits what finished since the last frame. With `wait` (the
    // headless host, whose clock is virtual) it first waits for every running job, so a run
    // commits its results on the same frame whatever the machine's speed.
    static void CommitFinished(bool wait = false);
    // Jobs started and not yet committed.
    static int pending();
    // Waits for every job and drops their commits (shutdown, test resets). The stop flag is
    // raised meanwhile, so a long job that watches it can give up early.
    static void Reset();
    static const std::atomic<bool>& stopFlag();
};

}  // namespace eng
