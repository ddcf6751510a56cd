#pragma once
// The host owns the clock, input polling, window and presentation. The headless host runs a
// virtual clock; the SDL host a real window and the wall clock.
namespace eng {

struct HostEvents {
    bool focusChanged = false;
    bool focused = true;  // valid when focusChanged
    bool quit = false;
};

class Host {
public:
    virtual ~Host() = default;
    // Advances the clock and polls input for the next frame; fills Time and Input.
    virtual HostEvents BeginFrame() = 0;
    // Draws (or not) and paces the frame.
    virtual void EndFrame() = 0;
    virtual void SetTargetFrameRate(int fps) = 0;
    virtual int targetFrameRate() const = 0;
    virtual bool headless() const = 0;
};

}  // namespace eng
