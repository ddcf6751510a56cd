#pragma once
// SDL2 host: a resizable portrait window with an OpenGL 3.3 core context, showing the design
// resolution scaled to fit with black bars (F11: fullscreen), vsync, the wall clock, mouse
// and touch as the primary touch, Escape as the back key, window focus as the application's
// focus, and a short shake of the picture for a vibration.
#include <memory>
#include <string>

#include "engine/host.h"
#include "engine/math.h"

struct SDL_Window;

namespace eng {

class GlRenderer;

class SdlHost : public Host {
public:
    enum class OpenResult { Ok, NoDisplay, Failed };

    SdlHost();
    ~SdlHost() override;
    // Opens the window. NoDisplay: no video device (run headless instead); Failed: a display
    // exists but cannot draw the game (no OpenGL 3.3, a shader that does not compile).
    OpenResult Open(const std::string& title, std::string* error);
    HostEvents BeginFrame() override;
    void EndFrame() override;
    HostEvents PollIdle() override;
    void SetTargetFrameRate(int fps) override { target_ = fps > 0 ? fps : 60; }
    int targetFrameRate() const override { return target_; }
    bool headless() const override { return false; }
    bool fixedStep() const override { return fixedStepSec_ > 0; }
    void InjectLongFrame(double ms) override { longFrameMs_ = ms; }
    void RestartClock(double sec) override;
    gfx::Renderer* renderer() override;
    bool CaptureFrame(gfx::Picture& out, std::string* error) override;
    bool LastFrame(gfx::Picture& out, std::string* error) override;
    void Shake(int ms) override;

    // Game time advances exactly 1/fps per frame, whatever the wall clock does, and frames are
    // not held back to a frame rate (recorded runs and screenshots); 0: the wall clock.
    // Switching either way, the clock goes on from where it stands.
    void SetFixedStep(int fps);

    // How far the last presented picture was moved by a shake, in window pixels.
    Vec2 lastShake() const { return lastShake_; }
    // Window pixels (top-left origin) to design pixels (top-left origin), through the letterbox.
    Vec2 WindowToDesign(float x, float y) const;

private:
    void Layout();
    // Tells the renderer where this frame's picture goes in the window (letterbox and shake).
    void PlacePicture();
    void ToggleFullscreen();
    void Pace();
    // The window's events, to the game's input or the player sink; dt: the frame's step (s).
    HostEvents Poll(double dt);

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    int target_ = 60;
    unsigned long long startCounter_ = 0, lastCounter_ = 0, frameStart_ = 0;
    double freq_ = 1;
    double extraSec_ = 0;  // time added by long frames
    double longFrameMs_ = 0;
    double fixedStepSec_ = 0, fixedClock_ = 0;
    double nextDue_ = 0;  // when the next frame is due to start, counter seconds
    double swapSec_ = 0;  // how long the last swap took (long: it waited for the display)
    double shakeEnd_ = 0, shakeLength_ = 0;
    Vec2 lastShake_;
    bool mouseHeld_ = false;
    long long fingerId_ = -1;
    bool focused_ = true;
    bool vsync_ = false;
    int winW_ = 1, winH_ = 1, drawW_ = 1, drawH_ = 1;
    int vpX_ = 0, vpY_ = 0, vpW_ = 1, vpH_ = 1;  // letterboxed picture, drawable pixels, bottom-left origin
};

}  // namespace eng
