#include "engine/factory.h"

#include <cstdlib>

#include "engine/audio/audio_system.h"
#include "engine/audio/follow_audio.h"
#include "engine/audio/sdl_audio.h"
#include "engine/backend/headless/headless_host.h"
#include "engine/backend/sdl/sdl_host.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/url_opener.h"
#include "engine/worker.h"

#include <SDL.h>

namespace eng {

namespace {
// A window of one's own hands web pages to the desktop's browser; the address is logged too.
class SdlUrlOpener final : public UrlOpener {
public:
    bool Open(const std::string& url) override {
        Log::Info("open URL: " + url);
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        Log::Warning(std::string("open URL: ") + SDL_GetError());
        return false;
    }
};
}  // namespace

std::unique_ptr<Host> CreateHeadlessHost(int fps) { return std::make_unique<HeadlessHost>(fps); }

namespace {

// What goes with the host: the step, the sound, the URL opener and the vibrator.
void StartServices(Engine& e, const EngineConfig& config) {
    auto* window = dynamic_cast<SdlHost*>(e.host.get());
    if (window)
        window->SetFixedStep(config.fixedStep ? config.fps : 0);
    else if (auto* headless = dynamic_cast<HeadlessHost*>(e.host.get()))
        headless->SetStep(config.fps);
    std::string error;
    // Sound: SDL_mixer with the window (unless it runs on a fixed step), or headless when a
    // driver is named explicitly; otherwise (or when no output opens) the null player, on the
    // frame clock.
    const char* audioDriver = std::getenv("SDL_AUDIODRIVER");
    const bool following = window && config.fixedStep && config.fixedStepSound;
    if ((window && !config.fixedStep) || following || (!window && audioDriver && *audioDriver)) {
        if (auto audio = SdlAudioBackend::Open(&error)) {
            if (following)
                Audio::SetBackend(std::make_unique<FollowAudioBackend>(std::move(audio)));
            else
                Audio::SetBackend(std::move(audio));
        } else
            e.notes.push_back("warning: no audio output (" + error + "); music follows the frame clock in silence");
    }

    // A window on a fixed step draws pictures for tests and screenshots: no browser opens there.
    if (window && !config.fixedStep) Urls::SetOpener(std::make_unique<SdlUrlOpener>());

    Host* host = e.host.get();
    Platform::SetVibrator(std::make_unique<DesktopVibrator>(
        config.excludedDevice, window ? std::function<void(int)>([host](int ms) { host->Shake(ms); }) : nullptr));
}

}  // namespace

Engine StartEngine(const EngineConfig& config) {
    Engine e;
    std::string error;
    if (!config.headless) {
        auto w = std::make_unique<SdlHost>();
        switch (w->Open(config.title, &error)) {
            case SdlHost::OpenResult::Ok: e.host = std::move(w); break;
            case SdlHost::OpenResult::NoDisplay: e.notes.push_back(error + "; running headless"); break;
            case SdlHost::OpenResult::Failed: e.error = error; return e;
        }
    }
    if (!e.host) e.host = CreateHeadlessHost(config.fps);
    StartServices(e, config);
    return e;
}

void RestartServices(Engine& e, const EngineConfig& config) {
    if (!e.host) return;
    Audio::Shutdown();
    StartServices(e, config);
}

void StopEngine(Engine& e) {
    // A job still running is waited for; its result is not committed.
    Workers::Reset();
    Audio::Shutdown();
    Platform::SetVibrator(nullptr);
    if (dynamic_cast<SdlUrlOpener*>(&Urls::opener())) Urls::Reset();  // only the window's own
    e.host.reset();
}

}  // namespace eng
