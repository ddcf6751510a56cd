#pragma once
// SDL2 host: a portrait window showing the design resolution scaled to fit, the wall clock,
// mouse and touch as the primary touch, Escape as the back key, focus and quit events.
#include <string>

#include "engine/host.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class SdlHost : public Host {
public:
    SdlHost();
    ~SdlHost() override;
    // Opens the window; false with a reason when no video device is available.
    bool Open(const std::string& title, std::string* error);
    HostEvents BeginFrame() override;
    void EndFrame() override;
    void SetTargetFrameRate(int fps) override { target_ = fps > 0 ? fps : 60; }
    int targetFrameRate() const override { return target_; }
    bool headless() const override { return false; }
    // Writes the last presented frame as PNG; false with a reason.
    bool SaveScreenshot(const std::string& path, std::string* error);
    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int target_ = 60;
    unsigned long long startCounter_ = 0, lastCounter_ = 0, frameStart_ = 0;
    double freq_ = 1;
    bool mouseHeld_ = false;
    long long fingerId_ = -1;
};

}  // namespace eng
