#include "engine/loop.h"

#include "engine/gfx/renderer.h"
#include "engine/input.h"
#include "engine/net/http.h"
#include "engine/time.h"
#include "engine/worker.h"
#include "engine/world.h"

namespace eng {

FrameLoop& FrameLoop::Get() {
    static FrameLoop loop;
    return loop;
}

bool FrameLoop::Frame() {
    if (!host_) return false;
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
    for (const std::string& file : Input::TakeDroppedFiles())
        if (onFileDrop) onFileDrop(file);
    Workers::CommitFinished(host_->headless());
    // Network completions are events of the frame, seen by everything that runs after.
    net::Http::Pump();
    world.RunPendingStarts();
    if (scheduler) scheduler();
    world.RunUpdatables(Time::deltaTime);
    if (tweens) tweens(Time::deltaTime);
    world.RunLateUpdates(Time::deltaTime);
    world.FlushDestroyed();
    if (gfx::Renderer* r = host_->renderer()) r->RenderFrame();
    host_->EndFrame();
    return !quit_;
}

void FrameLoop::Reset() {
    scheduler = nullptr;
    tweens = nullptr;
    onFocus = nullptr;
    onFileDrop = nullptr;
    quit_ = false;
    host_ = nullptr;
}

}  // namespace eng
