#include "tests/support/game_fixture.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/StartupScene.h"
#include "core/TimeTool.h"
#include "data/SingInData.h"
#include "data/UserData.h"
#include "engine/loop.h"
#include "engine/net/http.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "services/FireBaseRemote.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = fs::temp_directory_path() / ("laneshot-test-" + std::to_string(rd()));
        std::error_code ec;
        // False for a name already taken, so another number is tried and no folder is shared.
        if (fs::create_directory(path_, ec)) break;
    }
}

TempDir::~TempDir() {
    // With an error code the removal cannot throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path AssetsDir() { return LANESHOT_TEST_ASSETS; }
fs::path LauncherPath() { return LANESHOT_LAUNCHER; }

ProcessResult RunLauncher(const std::string& args) { return RunCommand(LauncherPath().string() + " " + args); }

ProcessResult RunCommand(const std::string& command) {
    const std::string cmd = command + " 2>&1";
    ProcessResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

Game::Game(GameOptions o) {
    if (o.dataDir.empty()) {
        temp_ = std::make_unique<TempDir>();
        dataDir_ = temp_->path() / "data";
    } else {
        dataDir_ = o.dataDir;
    }
    // Unless a test asks for them, no advertisement fills: a run's end is never held by an
    // interstitial and every reward button takes its no-fill path.
    if (!o.settings.contains("adsFillPercent")) eng::Settings::Set("adsFillPercent", 0);
    for (auto it = o.settings.begin(); it != o.settings.end(); ++it) eng::Settings::Set(it.key(), it.value());
    std::string err;
    eng::Storage::SetDataDir(dataDir_, &err);
    eng::Resources::SetRoots(AssetsDir(), o.resourcesOverlay);
    eng::Device::InjectMemoryMB(o.memoryMB);
    eng::Platform::SetVibrator(std::make_unique<eng::DesktopVibrator>(eng::Settings::Get("excludedDevice", false)));
    host_ = std::make_unique<eng::HeadlessHost>(o.fps);
    eng::FrameLoop::Get().SetHost(host_.get());
    if (o.window) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        eng::EngineConfig c;
        // A fixed step, as for scripted screenshots: what a frame shows never depends on how
        // fast the machine draws.
        c.fps = o.fps;
        c.fixedStep = !o.wallClock;
        window_ = eng::StartEngine(c);
        if (window_.host) eng::FrameLoop::Get().SetHost(window_.host.get());
    }
    BuildStartupScene();
    if (!o.firstRun) {
        UserDataCtrl::Instance().data().FirstLogic = 1;
        // A returning player who has had today's gift: no sign-in dialog over the menu.
        if (!o.signInDue) {
            SingInData& sign = SingInDataCtrl::Instance().data();
            sign.day = 1;
            sign.lastSingInTime = TimeTool::ToTimestamp();
        }
    }
}

Game::~Game() {
    // The loop lets go of the host before its owner destroys it.
    eng::FrameLoop::Get().SetHost(nullptr);
    if (window_.host) {
        eng::StopEngine(window_);
        unsetenv("SDL_VIDEODRIVER");
    }
}

bool RemoteFetchLine(const std::string& text) {
    return text.find("___________AB") != std::string::npos || text.rfind("featchTask::::", 0) == 0;
}

void Game::Frame() {
    eng::FrameLoop::Get().Frame();
    // Start-up asks for the remote values on the first frame; their answer is taken within
    // it, whatever the machine's speed, so no test sees it land at a random later frame.
    if (!remoteSettled_ && FireBaseRemote::HasInstance()) {
        remoteSettled_ = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!FireBaseRemote::Instance().FetchSettled() && std::chrono::steady_clock::now() < until) {
            eng::net::Http::Wait(5);
            eng::net::Http::Pump();
        }
        FireBaseRemote::Instance().Update();
    }
}

void Game::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void Game::RunMs(double ms) {
    const double until = eng::Time::time + ms / 1000.0 - 1e-9;
    while (eng::Time::time < until) Frame();
}

}  // namespace testing_support
