#pragma once
// The one place that picks the engine's backends: the host (a window with the OpenGL renderer,
// or headless), the audio backend (SDL_mixer, or the null player on the frame clock) and the
// platform's vibrator (on a window, a short shake of the picture). Nothing outside the
// engine names a backend.
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"

namespace eng {

struct EngineConfig {
    bool headless = false;  // never try a window
    int fps = 60;           // the headless frame step
    // The window too runs on a fixed step of 1/fps (screenshots, recordings); the music then
    // follows the frame clock in silence, as headless.
    bool fixedStep = false;
    // With fixedStep on a window: the song is heard too, following the frame clock (a recorded
    // run watched; see FollowAudioBackend), instead of silence.
    bool fixedStepSound = false;
    std::string title = "Laneshot";
    bool excludedDevice = false;  // the vibrator's excluded-device answer
};

struct Engine {
    std::unique_ptr<Host> host;      // null when error is set
    std::vector<std::string> notes;  // lines for the terminal: why headless, why silent
    std::string error;               // the game cannot start (a display that cannot draw it)
};

Engine StartEngine(const EngineConfig& config);
// A new game on the engine's host (after eng::ResetAll, which drops them): the frame step and
// the sound, vibrator and URL opener for that config; the window stays open.
void RestartServices(Engine& engine, const EngineConfig& config);
// Drops what StartEngine installed (sound, vibrator) and the host.
void StopEngine(Engine& engine);
// A headless host and nothing else (tests, tools, benchmarks).
std::unique_ptr<Host> CreateHeadlessHost(int fps = 60);

}  // namespace eng
