#pragma once
// The frame loop. The order of one frame lives here and nowhere else, as declared phases:
//   drivers (the run mode - a script or the bot's run - then the recorder and a handed-over
//   bot queue this frame's input) ->
//   host polls input/events -> focus and back-key notifications -> dropped files ->
//   worker commits -> network pump ->
//   pending Starts -> game scheduler -> engine per-frame components -> tweens ->
//   late updates -> deferred destruction -> draw (the host's renderer, if it has one) ->
//   present (host).
#include <functional>
#include <string>

#include "engine/frame_task.h"
#include "engine/host.h"

namespace eng {

enum class FramePhase { Drivers, Events, Network, Starts, Scheduler, Engine, Tweens, Late, Destroy, Draw, Present };
const char* FramePhaseName(FramePhase p);

class FrameLoop {
public:
    static FrameLoop& Get();

    void SetHost(Host* h) { host_ = h; }
    Host* host() const { return host_; }
    // The clock of the host the loop runs on (one that stands still at zero before a host is
    // set): what game code that runs in frames reads time from.
    const FrameClock& clock() const;

    // The game's one loop: runs frames until the run mode ends, the host quits or frameCap
    // frames (-1: no cap) have run. The mode is resumed first in each frame's drivers phase;
    // the frame it ends in goes no further. A mode still waiting when the game ended is told so
    // and finishes outside a frame. Returns what the mode returned.
    int Run(Task<int> mode, long long frameCap = -1);
    // The run mode the drivers phase resumes (Run sets it; a test that turns frames itself may
    // too). Null: none.
    void Drive(Task<int>* mode) { mode_ = mode; }
    Task<int>* driving() const { return mode_; }

    // Game hooks.
    std::function<void()> drivers;                            // after the run mode: the recorder, a handed-over bot
    std::function<void()> scheduler;                          // the game's per-frame entry
    std::function<void(bool focused)> onFocus;                // extra focus listener (tests)
    std::function<void(const std::string& path)> onFileDrop;  // a file dropped on the window
    // Told as each phase begins (tests of the order, profiling).
    std::function<void(FramePhase)> onPhase;

    // Runs one frame; false once the host asked to quit, or when the run mode ended in its
    // drivers phase (that frame is not played).
    bool Frame();
    // Frames run without drawing or presenting while off (a watcher catching up with a faster
    // clock draws only the last of the frames it runs).
    void SetDrawing(bool on) { drawing_ = on; }
    // The picture again with the game stood still: the window's events (to the player sink),
    // a draw and a present, no clock step and no game phase. False once the host asked to quit.
    bool IdleFrame();
    bool quitRequested() const { return quit_; }
    // Frames played past their drivers phase since the last Reset.
    long long framesPlayed() const { return framesPlayed_; }
    void RequestQuit() { quit_ = true; }
    void Reset();

private:
    void Enter(FramePhase p) {
        if (onPhase) onPhase(p);
    }

    Host* host_ = nullptr;
    Task<int>* mode_ = nullptr;
    long long framesPlayed_ = 0;
    bool quit_ = false;
    bool drawing_ = true;
};

}  // namespace eng
