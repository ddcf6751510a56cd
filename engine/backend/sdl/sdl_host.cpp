#include "engine/backend/sdl/sdl_host.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/backend/sdl/gl_renderer.h"
#include "engine/gfx/picture.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace eng {

namespace {

// What OpenGL the display offers when 3.3 core cannot be had, for the error message.
std::string DescribeAvailableGl(SDL_Window* w) {
    // Drops the 3.3 core request, so that SDL creates whatever context the display gives by
    // default.
    SDL_GL_ResetAttributes();
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return std::string("no OpenGL context at all (") + SDL_GetError() + ")";
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string found = std::string("OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?");
    SDL_GL_DeleteContext(c);
    return found;
}

}  // namespace

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() {
    renderer_.reset();  // its GL objects go while the context still exists
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    // Balances the SDL_InitSubSystem in Open, after the window and context that depend on it are
    // gone.
    if (window_ || gl_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

gfx::Renderer* SdlHost::renderer() { return renderer_.get(); }

SdlHost::OpenResult SdlHost::Open(const std::string& title, std::string* error) {
    auto fail = [&](OpenResult r, std::string why) {
        if (error) *error = std::move(why);
        return r;
    };
    // Only the first finger counts; mouse and touch are one pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(OpenResult::NoDisplay, std::string("cannot start video: ") + SDL_GetError());
    // SDL falls back to its offscreen driver when there is no display; that only counts as
    // a display when asked for by name (screenshot tests).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    const bool offscreen = driver && SDL_strcmp(driver, "offscreen") == 0;
    if (offscreen && !(wanted && SDL_strcmp(wanted, "offscreen") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(OpenResult::NoDisplay, "no display available");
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
    // The game thread asks for a larger share of a busy machine, before the context exists: a
    // software rasteriser's threads start with the context and take their priority from this
    // thread. Where the system does not allow it, the game runs as it was.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    // Every thread that allocates gets an allocator arena of its own, and the rasteriser has a
    // thread a core: their freed pages stay resident (about 40 MB after a song). Two arenas
    // hold the window's process in less.
    mallopt(M_ARENA_MAX, 2);
    // Blocks of 4 MB and more (render targets, large pictures and their decoded pixels) get
    // pages of their own, which go back to the system when freed; the default threshold
    // climbs after the first such free and keeps them in the heap for good (20-25 MB more
    // resident during a run). The frame's vertex and index data (up to about 2.3 MB a frame,
    // renewed every frame by the driver) stay in the heap below it. The heap's free top is
    // returned at the game's quiet moments (Device::ReturnFreeMemory), not on every free, so
    // those per-frame buffers do not fault their pages in again each frame.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // depth lives in the offscreen target
    // The picture is composed in the window: eight bits a channel, as in the offscreen target.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return fail(OpenResult::Failed, std::string("cannot open an OpenGL window: ") + SDL_GetError());
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_ || epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
        if (gl_) SDL_GL_DeleteContext(gl_);
        gl_ = nullptr;
        return fail(OpenResult::Failed,
                    "the game needs OpenGL 3.3 core; this display offers " + DescribeAvailableGl(window_));
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // Vsync paces the window; without it the frame-rate wait below does.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    std::string why;
    renderer_ = GlRenderer::Create(&why);
    if (!renderer_) return fail(OpenResult::Failed, why);
    Layout();
    SDL_DisableScreenSaver();
    freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
    startCounter_ = lastCounter_ = SDL_GetPerformanceCounter();
    return OpenResult::Ok;
}

void SdlHost::Layout() {
    SDL_GetWindowSize(window_, &winW_, &winH_);
    SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    winW_ = std::max(1, winW_);
    winH_ = std::max(1, winH_);
    drawW_ = std::max(1, drawW_);
    drawH_ = std::max(1, drawH_);
    const double s = std::min(static_cast<double>(drawW_) / Screen::kDesignWidth,
                              static_cast<double>(drawH_) / Screen::kDesignHeight);
    vpW_ = std::max(1, static_cast<int>(std::lround(Screen::kDesignWidth * s)));
    vpH_ = std::max(1, static_cast<int>(std::lround(Screen::kDesignHeight * s)));
    vpX_ = (drawW_ - vpW_) / 2;
    vpY_ = (drawH_ - vpH_) / 2;
    PlacePicture();
}

void SdlHost::PlacePicture() {
    int dx = 0, dy = 0;
    const double now = (SDL_GetPerformanceCounter() - startCounter_) / freq_;
    if (now < shakeEnd_) {
        // A decaying jitter of up to 12 design pixels; its own wobble, not the game's random.
        const double left = (shakeEnd_ - now) / shakeLength_;
        const double amp = 12.0 * static_cast<double>(vpW_) / Screen::kDesignWidth * left;
        dx = static_cast<int>(std::lround(amp * std::sin(now * 97.0)));
        dy = static_cast<int>(std::lround(amp * std::cos(now * 83.0)));
    }
    lastShake_ = {static_cast<float>(dx), static_cast<float>(dy)};
    renderer_->SetWindowRect(drawW_, drawH_, vpX_ + dx, vpY_ + dy, vpW_, vpH_);
}

// Events come in window units, which differ from drawable pixels on high-DPI displays: with a
// window 800 wide and a drawable 1600 wide, x = 100 becomes 200. Points on the black bars are not
// clamped and give coordinates outside the design area.
Vec2 SdlHost::WindowToDesign(float x, float y) const {
    const float px = x * static_cast<float>(drawW_) / static_cast<float>(winW_);
    const float py = y * static_cast<float>(drawH_) / static_cast<float>(winH_);
    // vpY_ counts from the bottom, the pointer from the top. With 5 spare rows vpY_ is 2 and the
    // bar above is 3, so the two bars cannot be assumed equal.
    const float top = static_cast<float>(drawH_ - vpY_ - vpH_);
    return {(px - static_cast<float>(vpX_)) * Screen::kDesignWidth / static_cast<float>(vpW_),
            (py - top) * Screen::kDesignHeight / static_cast<float>(vpH_)};
}

void SdlHost::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Layout();
}

void SdlHost::SetFixedStep(int fps) {
    const double step = fps > 0 ? 1.0 / fps : 0;
    if ((step > 0) != (fixedStepSec_ > 0)) {
        if (step > 0) {
            fixedClock_ = clock_.time();
        } else if (freq_ > 0) {
            // The wall clock from here on, shifted to carry on from the fixed one.
            const double wall = static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) / freq_;
            extraSec_ = clock_.time() - wall;
            lastCounter_ = SDL_GetPerformanceCounter();
        }
    }
    fixedStepSec_ = step;
}

void SdlHost::RestartClock(double sec) {
    fixedClock_ = sec;
    const double wall = static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) / freq_;
    extraSec_ = sec - wall;
    Time::time = Time::realtimeSinceStartup = sec;
}

void SdlHost::Shake(int ms) {
    const double now = (SDL_GetPerformanceCounter() - startCounter_) / freq_;
    // Kept between 0.06 and 0.4 seconds, so a request of 1000 ms shakes for 0.4. The lower bound
    // also keeps EndFrame from dividing by zero.
    shakeLength_ = std::clamp(ms, 60, 400) / 1000.0;
    shakeEnd_ = now + shakeLength_;
}

HostEvents SdlHost::BeginFrame() {
    frameStart_ = SDL_GetPerformanceCounter();
    const unsigned long long now = frameStart_;
    double dt = (now - lastCounter_) / freq_;
    if (longFrameMs_ > 0 && fixedStepSec_ <= 0) {
        // A long frame is time the game did not see pass: it is added to the clock.
        extraSec_ += std::max(0.0, longFrameMs_ / 1000.0 - dt);
        dt = std::max(dt, longFrameMs_ / 1000.0);
        longFrameMs_ = 0;
    }
    lastCounter_ = now;
    if (fixedStepSec_ > 0) {
        dt = longFrameMs_ > 0 ? longFrameMs_ / 1000.0 : fixedStepSec_;
        longFrameMs_ = 0;
        fixedClock_ += dt;
    }
    clock_.BeginFrame(fixedStepSec_ > 0 ? fixedClock_ : (now - startCounter_) / freq_ + extraSec_, dt);

    Input::BeginFrame(clock_.ms());
    return Poll(dt);
}

HostEvents SdlHost::PollIdle() { return Poll(0); }

namespace {
// The character of a key the player sink is told of; 0 for the others.
char KeyChar(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE: return ' ';
        case SDLK_KP_1: return '1';
        case SDLK_KP_2: return '2';
        case SDLK_KP_3: return '3';
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_MINUS: return '-';
        default: return k > 0 && k < 128 ? static_cast<char>(k) : 0;
    }
}
}  // namespace

HostEvents SdlHost::Poll(double dt) {
    // An event's own time on the frame clock: the frame's time less how long ago SDL stamped
    // it (ms ticks), within the frame's step. A fixed step (screenshots) has no such times.
    const Uint32 pollTicks = SDL_GetTicks();
    const double frameMs = clock_.ms();
    auto at = [&](Uint32 stamp) {
        if (fixedStepSec_ > 0) return frameMs;
        // Signed: an event stamped after the reading above is no older than the frame.
        const double age = static_cast<double>(static_cast<Sint32>(pollTicks - stamp));
        return frameMs - std::clamp(age, 0.0, dt * 1000.0);
    };
    Input::PlayerSink* sink = Input::playerSink();
    auto touch = [&](Input::TouchEdge edge, Vec2 p, Uint32 stamp) {
        if (sink) return sink->Touch(edge, p);
        if (edge == Input::TouchEdge::Down)
            Input::HostTouchDown(p, at(stamp));
        else if (edge == Input::TouchEdge::Move)
            Input::HostTouchMove(p);
        else
            Input::HostTouchUp(p, at(stamp));
    };
    HostEvents ev;
    auto focus = [&](bool f) {
        // A watched run is not the player's to send to the background.
        if (f == focused_ || sink) return;
        focused_ = f;
        ev.focusChanged = true;
        ev.focused = f;
    };
    auto fingerPos = [&](const SDL_TouchFingerEvent& t) {
        return Input::FromTopLeft(WindowToDesign(t.x * static_cast<float>(winW_), t.y * static_cast<float>(winH_)));
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: ev.quit = true; break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    Input::HostFileDropped(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                    sink ? sink->Back() : Input::HostBack();
                else if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat)
                    ToggleFullscreen();
                else if (sink && !e.key.repeat && KeyChar(e.key.keysym.sym))
                    sink->Key(KeyChar(e.key.keysym.sym));
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED: focus(false); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focus(true); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: Layout(); break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && fingerId_ < 0) {
                    mouseHeld_ = true;
                    touch(Input::TouchEdge::Down,
                          Input::FromTopLeft(
                              WindowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y))),
                          e.button.timestamp);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseHeld_)
                    touch(Input::TouchEdge::Move,
                          Input::FromTopLeft(
                              WindowToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))),
                          e.motion.timestamp);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseHeld_) {
                    mouseHeld_ = false;
                    touch(Input::TouchEdge::Up,
                          Input::FromTopLeft(
                              WindowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y))),
                          e.button.timestamp);
                }
                break;
            case SDL_FINGERDOWN:
                if (fingerId_ < 0 && !mouseHeld_) {
                    fingerId_ = static_cast<long long>(e.tfinger.fingerId);
                    touch(Input::TouchEdge::Down, fingerPos(e.tfinger), e.tfinger.timestamp);
                }
                break;
            case SDL_FINGERMOTION:
                if (static_cast<long long>(e.tfinger.fingerId) == fingerId_)
                    touch(Input::TouchEdge::Move, fingerPos(e.tfinger), e.tfinger.timestamp);
                break;
            case SDL_FINGERUP:
                if (static_cast<long long>(e.tfinger.fingerId) == fingerId_) {
                    fingerId_ = -1;
                    touch(Input::TouchEdge::Up, fingerPos(e.tfinger), e.tfinger.timestamp);
                }
                break;
            default: break;
        }
    }
    // The frame is drawn straight into the window: where it goes is settled before.
    if (renderer_) PlacePicture();
    return ev;
}

void SdlHost::EndFrame() {
    if (!renderer_) return;
    renderer_->Present();
    const unsigned long long beforeSwap = SDL_GetPerformanceCounter();
    SDL_GL_SwapWindow(window_);
    swapSec_ = static_cast<double>(SDL_GetPerformanceCounter() - beforeSwap) / freq_;
    renderer_->PresentDone();
    // A fixed step runs flat out.
    if (fixedStepSec_ > 0) return;
    Pace();
}

void SdlHost::Pace() {
    // Frames start on a grid of 1/fps (vsync, where the display has it, usually has waited
    // already): each waits for its slot, sleeping most of the way and yielding the last
    // stretch, since a sleep wakes up to a millisecond late and the game clock advances by
    // the interval between frames. A frame that missed its slot starts a new grid from now
    // instead of hurrying the next ones to catch up.
    const double period = 1.0 / target_;
    const auto seconds = [this] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq_; };
    const double now = seconds();
    // A swap that waited for the display, a frame's length after the last one: vsync paces at
    // about the target rate, and a grid of our own would drift against the display's.
    const double sinceStart = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) / freq_;
    if (vsync_ && swapSec_ > 0.002 && sinceStart > 0.9 * period) {
        nextDue_ = now;
        return;
    }
    nextDue_ += period;
    if (nextDue_ < now || nextDue_ > now + period) {
        nextDue_ = now;
        return;
    }
    constexpr double kYieldSec = 0.002;
    if (nextDue_ - now > kYieldSec) SDL_Delay(static_cast<Uint32>((nextDue_ - now - kYieldSec) * 1000.0));
    while (seconds() < nextDue_) SDL_Delay(0);
}

bool SdlHost::LastFrame(gfx::Picture& out, std::string* error) {
    if (!renderer_ || !renderer_->ReadWindow(out.rgba)) {
        if (error) *error = renderer_ ? "the frame cannot be read back" : "no window";
        return false;
    }
    out.width = renderer_->targetWidth();
    out.height = renderer_->targetHeight();
    return true;
}

bool SdlHost::CaptureFrame(gfx::Picture& out, std::string* error) {
    if (!renderer_) {
        if (error) *error = "no window";
        return false;
    }
    // Always the design resolution, whatever the window's size.
    renderer_->SetOffscreen(Screen::kDesignWidth, Screen::kDesignHeight);
    renderer_->RenderFrame();
    const bool read = renderer_->ReadPixels(out.rgba);
    out.width = renderer_->targetWidth();
    out.height = renderer_->targetHeight();
    PlacePicture();
    if (!read && error) *error = "the frame cannot be read back";
    return read;
}

}  // namespace eng
