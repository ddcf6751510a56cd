#include "engine/backend/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/input.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace eng {

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || renderer_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlHost::Open(const std::string& title, std::string* error) {
    // Only the first finger counts; mouse and touch are one pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    // SDL falls back to its offscreen driver when there is no display; that only counts as
    // a display when asked for by name (screenshot tests).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    const bool offscreen = driver && SDL_strcmp(driver, "offscreen") == 0;
    if (offscreen && !(wanted && SDL_strcmp(wanted, "offscreen") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error) *error = "no display available";
        return false;
    }
    // Portrait window: the design resolution scaled to fit the usable display area
    // (offscreen: full size, so screenshots show every design pixel).
    int w = Screen::kDesignWidth, h = Screen::kDesignHeight;
    SDL_Rect usable{0, 0, 0, 0};
    if (!offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        const float s = std::min(1.0f, std::min(usable.w * 0.95f / w, usable.h * 0.92f / h));
        w = std::max(1, static_cast<int>(w * s));
        h = std::max(1, static_cast<int>(h * s));
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        if (error) *error = std::string("cannot open window: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (error) *error = std::string("cannot create renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RenderSetLogicalSize(renderer_, Screen::kDesignWidth, Screen::kDesignHeight);
    SDL_DisableScreenSaver();
    freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
    startCounter_ = lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

HostEvents SdlHost::BeginFrame() {
    frameStart_ = SDL_GetPerformanceCounter();
    const unsigned long long now = frameStart_;
    Time::deltaTime = static_cast<float>((now - lastCounter_) / freq_);
    lastCounter_ = now;
    Time::time = (now - startCounter_) / freq_;
    Time::realtimeSinceStartup = Time::time;
    ++Time::frameCount;

    Input::BeginFrame();
    HostEvents ev;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: ev.quit = true; break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) Input::HostBack();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    ev.focusChanged = true;
                    ev.focused = false;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    ev.focusChanged = true;
                    ev.focused = true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse coordinates arrive in the logical (design) resolution.
                if (e.button.button == SDL_BUTTON_LEFT && fingerId_ < 0) {
                    mouseHeld_ = true;
                    Input::HostTouchDown(Input::FromTopLeft({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseHeld_) Input::HostTouchMove(Input::FromTopLeft({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseHeld_) {
                    mouseHeld_ = false;
                    Input::HostTouchUp(Input::FromTopLeft({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
                }
                break;
            case SDL_FINGERDOWN:
                if (fingerId_ < 0 && !mouseHeld_) {
                    fingerId_ = static_cast<long long>(e.tfinger.fingerId);
                    Input::HostTouchDown(Input::FromTopLeft({e.tfinger.x * Screen::kDesignWidth, e.tfinger.y * Screen::kDesignHeight}));
                }
                break;
            case SDL_FINGERMOTION:
                if (static_cast<long long>(e.tfinger.fingerId) == fingerId_)
                    Input::HostTouchMove(Input::FromTopLeft({e.tfinger.x * Screen::kDesignWidth, e.tfinger.y * Screen::kDesignHeight}));
                break;
            case SDL_FINGERUP:
                if (static_cast<long long>(e.tfinger.fingerId) == fingerId_) {
                    fingerId_ = -1;
                    Input::HostTouchUp(Input::FromTopLeft({e.tfinger.x * Screen::kDesignWidth, e.tfinger.y * Screen::kDesignHeight}));
                }
                break;
            default: break;
        }
    }
    return ev;
}

void SdlHost::EndFrame() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, 18, 14, 40, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    // Pace to the target frame rate.
    const double frameSec = 1.0 / target_;
    const double spent = (SDL_GetPerformanceCounter() - frameStart_) / freq_;
    if (spent < frameSec) SDL_Delay(static_cast<Uint32>((frameSec - spent) * 1000.0));
}

bool SdlHost::SaveScreenshot(const std::string& path, std::string* error) {
    if (!renderer_) {
        if (error) *error = "no window";
        return false;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawColor(renderer_, 18, 14, 40, 255);
    SDL_RenderClear(renderer_);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
                    IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
