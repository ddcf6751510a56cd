#pragma once
// Boots the game in-process on the headless host, the way the launcher does, for tests.
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/headless_host.h"
#include "engine/factory.h"

namespace testing_support {

// A fresh temporary directory, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct GameOptions {
    nlohmann::json settings = nlohmann::json::object();
    std::filesystem::path dataDir;           // empty: a fresh temporary directory
    std::filesystem::path resourcesOverlay;  // optional
    int fps = 60;
    int memoryMB = 4096;     // injected device memory
    bool window = false;     // draw frames: the window host on SDL's offscreen driver
    bool wallClock = false;  // the window on the wall clock, paced by its host (else a fixed step)
    // A player's very first launch starts the tutorial run at start-up; most tests want the
    // menus of a player who has finished it (the record is not marked, so nothing is written).
    bool firstRun = false;
    bool signInDue = false;  // a returning player whose daily gift is still to claim (the dialog opens)
};

// Boots the start-up scene (phase 1 runs at once, phase 2 with the first frame).
class Game {
public:
    explicit Game(GameOptions o = {});
    ~Game();
    void Frames(int n);
    // Runs frames until ms of game time have passed.
    void RunMs(double ms);
    eng::HeadlessHost& host() { return *host_; }
    // The host the frames run on: the headless one, or the window when asked for.
    eng::Host& frameHost() { return window_.host ? *window_.host : static_cast<eng::Host&>(*host_); }
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    void Frame();
    bool remoteSettled_ = false;
    std::unique_ptr<TempDir> temp_;
    std::unique_ptr<eng::HeadlessHost> host_;
    eng::Engine window_;
    std::filesystem::path dataDir_;
};

// The lines the remote configuration's fetch writes at error level on every start, as the
// service's own texts are; tests that want no error lines look past them.
bool RemoteFetchLine(const std::string& text);

// The build tree's packed resources.
std::filesystem::path AssetsDir();
// The laneshot executable, for tests that run it as a process.
std::filesystem::path LauncherPath();

struct ProcessResult {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;  // stdout and stderr together
};
// Runs the laneshot executable with these arguments, as a player would.
ProcessResult RunLauncher(const std::string& args);
// Any command line, run by the shell, stderr with stdout.
ProcessResult RunCommand(const std::string& command);

}  // namespace testing_support

namespace testing_support {
// The analytics service's start-up writes these at error level, as the game always has;
// tests that want no error from a healthy boot leave them out.
inline bool IsAnalyticsStartLine(const std::string& text) {
    return text == " Firebase Init  ----》  " || text == "firebase   实例成功";
}
}  // namespace testing_support
