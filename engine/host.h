#pragma once
// The host owns the clock, input polling, window and presentation. The headless host runs a
// virtual clock and draws nothing; the SDL host a real window, the wall clock and the
// OpenGL renderer. Hosts are made by the engine factory (engine/factory.h).
#include <string>

#include "engine/clock.h"

namespace eng {

namespace gfx {
class Renderer;
struct Picture;
}  // namespace gfx

struct HostEvents {
    bool focusChanged = false;
    bool focused = true;  // valid when focusChanged
    bool quit = false;
};

class Host {
public:
    virtual ~Host() = default;
    // The frame clock: it moves when BeginFrame starts a frame, and only then.
    const FrameClock& clock() const { return clock_; }
    // Advances the clock and polls input for the next frame; fills Input.
    virtual HostEvents BeginFrame() = 0;
    // Presents what the renderer drew (if any) and paces the frame.
    virtual void EndFrame() = 0;
    // Between frames, with the clock standing still: handles the window's events (what the
    // player does goes to the input's player sink; see Input) and says whether to quit.
    virtual HostEvents PollIdle() { return {}; }
    virtual void SetTargetFrameRate(int fps) = 0;
    virtual int targetFrameRate() const = 0;
    virtual bool headless() const = 0;
    // The clock moves a fixed step a frame, however fast frames are drawn (headless, or a window
    // drawing screenshots): such a frame also waits for the workers, so what it shows never
    // depends on how fast the machine is.
    virtual bool fixedStep() const { return headless(); }
    // The next frame lasts ms more than it would (a hitch, or time away).
    virtual void InjectLongFrame(double ms) = 0;
    // The clock reads sec now and goes on from there (a new game on the same host starts at
    // zero; the one after it carries on where the first stood). Hosts of tests, whose clock
    // the test sets, may ignore it.
    virtual void RestartClock(double sec) { (void)sec; }
    // What draws the frames; null on a host without pixels.
    virtual gfx::Renderer* renderer() { return nullptr; }
    // Draws the current scene once more at the design resolution into out; false with a
    // reason.
    virtual bool CaptureFrame(gfx::Picture& out, std::string* error) {
        (void)out;
        if (error) *error = "this host draws no pixels";
        return false;
    }
    // The picture the last frame drew, as presented (without a shake), at the size it was
    // drawn; false with a reason.
    virtual bool LastFrame(gfx::Picture& out, std::string* error) {
        (void)out;
        if (error) *error = "this host draws no pixels";
        return false;
    }
    // A short shake of the picture, the window's stand-in for a vibration motor.
    virtual void Shake(int ms) { (void)ms; }

protected:
    FrameClock clock_;
};

}  // namespace eng
