#include "engine/loop.h"

#include <utility>

#include "engine/gfx/renderer.h"
#include "engine/input.h"
#include "engine/net/http.h"
#include "engine/tween/tween.h"
#include "engine/worker.h"
#include "engine/world.h"

namespace eng {

const char* FramePhaseName(FramePhase p) {
    switch (p) {
        case FramePhase::Drivers: return "drivers";
        case FramePhase::Events: return "events";
        case FramePhase::Network: return "network";
        case FramePhase::Starts: return "starts";
        case FramePhase::Scheduler: return "scheduler";
        case FramePhase::Engine: return "engine";
        case FramePhase::Tweens: return "tweens";
        case FramePhase::Late: return "late";
        case FramePhase::Destroy: return "destroy";
        case FramePhase::Draw: return "draw";
        case FramePhase::Present: return "present";
    }
    return "?";
}

// Not the context's: the game restarts in-process from inside one of its frames (watching a
// replay from the song list), so the loop outlives every context; the context's teardown
// resets it at its place.
FrameLoop& FrameLoop::Get() {
    static FrameLoop loop;
    return loop;
}

const FrameClock& FrameLoop::clock() const {
    static const FrameClock idle;
    return host_ ? host_->clock() : idle;
}

bool FrameLoop::Frame() {
    if (!host_) return false;
    // What the run mode, the recorder or a bot queues now is this frame's input, applied after
    // the poll.
    Enter(FramePhase::Drivers);
    if (mode_ && !mode_->done() && !mode_->Resume(!quit_)) return false;
    ++framesPlayed_;
    if (drivers) drivers();
    Enter(FramePhase::Events);
    HostEvents ev = host_->BeginFrame();
    Input::ApplyQueued(ev);
    World& world = World::Get();
    if (ev.focusChanged) {
        // Leaving focus means going to the background.
        world.BroadcastApplicationPause(!ev.focused);
        if (onFocus) onFocus(ev.focused);
    }
    if (ev.quit) quit_ = true;
    // Files dropped on the window, then what workers finished: both at the frame's start.
    // (Files dropped before the game listens wait for it.)
    if (onFileDrop)
        for (const std::string& file : Input::TakeDroppedFiles()) onFileDrop(file);
    Workers::CommitFinished(host_->fixedStep());
    // Network completions are events of the frame, seen by everything that runs after.
    Enter(FramePhase::Network);
    net::Http::Pump();
    Enter(FramePhase::Starts);
    world.RunPendingStarts();
    Enter(FramePhase::Scheduler);
    if (scheduler) scheduler();
    Enter(FramePhase::Engine);
    const float dt = host_->clock().deltaTime();
    world.RunUpdatables(dt);
    Enter(FramePhase::Tweens);
    Tweens::Update(dt);
    Enter(FramePhase::Late);
    world.RunLateUpdates(dt);
    Enter(FramePhase::Destroy);
    world.FlushDestroyed();
    Enter(FramePhase::Draw);
    if (gfx::Renderer* r = host_->renderer(); r && drawing_) r->RenderFrame();
    Enter(FramePhase::Present);
    if (drawing_) host_->EndFrame();
    return !quit_;
}

bool FrameLoop::IdleFrame() {
    if (!host_) return false;
    if (host_->PollIdle().quit) quit_ = true;
    if (gfx::Renderer* r = host_->renderer()) r->RenderFrame();
    host_->EndFrame();
    return !quit_;
}

int FrameLoop::Run(Task<int> mode, long long frameCap) {
    Task<int>* was = std::exchange(mode_, &mode);
    for (long long n = 0; (frameCap < 0 || n < frameCap) && !mode.done(); ++n)
        if (!Frame()) break;
    // The game ended under a mode that still waits: each wait now answers that it did.
    while (mode.Resume(false)) {}
    mode_ = was;
    return mode.result();
}

void FrameLoop::Reset() {
    mode_ = nullptr;
    framesPlayed_ = 0;
    drivers = nullptr;
    scheduler = nullptr;
    onFocus = nullptr;
    onFileDrop = nullptr;
    onPhase = nullptr;
    quit_ = false;
    drawing_ = true;
    host_ = nullptr;
}

}  // namespace eng
