#pragma once
// The laneshot command line: parses options, prepares storage, settings and resources, picks
// the host and runs the game. Returns the process exit status.
#include <optional>
#include <string>
#include <vector>

struct LaunchOptions {
    bool help = false, version = false, headless = false;
    long long frames = -1;
    int fps = 60;
    bool fpsGiven = false;  // --fps given: the window runs on that fixed step too
    unsigned long long seed = 1;
    std::string dataDir, settings, resources, resourcesOverlay, script, dump, screenshot;
    int screenshotShrink = 1;  // --screenshot-shrink N: the picture N times smaller per side
    // --song SONG (-1: none): straight to that song's run, for the player.
    int song = -1;
    // --autoplay SONG (-1: none) with its report, bot, run length, expert mode and whether to buy it first.
    int autoplay = -1;
    std::string report, bot = "perfect", mode = "short";
    bool expert = false;
    bool buy = false;
    bool revive = false;
    bool triple = false;
    int weapon = -1;
    int scene = -1;
    bool claim = false;
    std::string replay;  // --replay FILE: play that recorded run back
    // --replay-controls "TICK:ACTION,...": the watch's controls pressed at those steps (tests,
    // screenshots); headless, the watch then runs on a virtual wall clock.
    std::string replayControls;
    bool log = false;  // --log: the game's log on, and shown on the terminal
    // Audio files named on the command line (a file manager's "open with"): imported once the
    // game is up, as if dropped on the window.
    std::vector<std::string> files;
};

// nullopt with a one-line message on bad arguments.
std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string* error);

int RunLaunch(const std::vector<std::string>& args);
