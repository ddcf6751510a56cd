#include "app/Launcher.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/Dump.h"
#include "app/GameWiring.h"
#include "app/ImportCommand.h"
#include "app/ResourceRoot.h"
#include "app/StartupScene.h"
#include "app/bot/Autoplay.h"
#include "app/replay/ReplayPlayback.h"
#include "app/replay/ReplayWatch.h"
#include "app/replay/Replays.h"
#include "core/AppConstant.h"
#include "core/BuildInfo.h"
#include "core/Notice.h"
#include "core/ScriptSupport.h"
#include "data/DataSave.h"
#include "engine/factory.h"
#include "engine/gfx/picture.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/reset.h"
#include "engine/resources.h"
#include "engine/script.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "gameplay/NoviceGuide.h"
#include "music/OffsetCalibration.h"
#include "music/SongServerConfig.h"
#include "services/AnalyticsDelivery.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: laneshot [options] [FILE...]   (audio files are imported as songs once the game is up)\n"
    "       laneshot import FILE [--title T] [--artist A] [--level easy|normal|hard] [--data-dir D] [--json]\n"
    "  --help                   this text\n"
    "  --version                print the version, the commit and the build type\n"
    "  --headless               run without a window (also the default when no display exists)\n"
    "  --frames N               stop after N frames (headless default without a script: 600)\n"
    "  --fps N                  frame step, frames per second (headless default 60); given with the\n"
    "                           window, game time advances 1/N s a frame and the music follows\n"
    "                           in silence (screenshots)\n"
    "  --seed N                 random seed (default 1)\n"
    "  --data-dir DIR           private storage (default $XDG_DATA_HOME/laneshot)\n"
    "  --settings FILE          settings JSON (default $XDG_CONFIG_HOME/laneshot/settings.json)\n"
    "  --resources DIR          packed resources root (holds Resources/ and StreamingAssets/; default\n"
    "                           ../share/laneshot/assets or, in the build tree, ../assets beside\n"
    "                           the executable)\n"
    "  --resources-overlay DIR  a second root searched first, file by file\n"
    "  --script FILE            run a headless script (JSON array of steps)\n"
    "  --dump FILE              write the state dump when the run ends\n"
    "  --screenshot FILE        window only: save a PNG of the first frame after the script\n"
    "  --screenshot-shrink N    that picture N times smaller per side (1 to 8, default 1)\n"
    "  --song SONG              go straight to a run of that song, for the player to play\n"
    "  --autoplay SONG          the bot plays that song once and the game ends\n"
    "  --report FILE            with --autoplay or --replay: write the run report there\n"
    "  --replay FILE            play a recorded run back (replays are kept in <data-dir>/replays);\n"
    "                           refused, with exit status 1, when it no longer matches this game;\n"
    "                           in the window: space pauses, 1/2/3 or -/+ pick 0.5x/1x/2x, Escape stops\n"
    "  --replay-controls LIST   with --replay: press the watch's controls at those steps, e.g.\n"
    "                           \"120:pause,180:play,240:2,600:0.5\" (pause, play, 0.5, 1, 2, back)\n"
    "  --bot LEVEL              the bot: perfect (default), good, poor or reckless (takes every bomb)\n"
    "  --mode short|long        with --song or --autoplay: the song's short or full run (default short)\n"
    "  --expert                 with --song or --autoplay: expert mode\n"
    "  --buy                    with --autoplay: buy the song (and the --weapon, --scene) first, with\n"
    "                           coins or videos as the store says\n"
    "  --weapon ID              with --autoplay: equip that weapon in the store before the run\n"
    "  --scene ID               with --autoplay: install that scene in the store before the run\n"
    "  --claim                  with --autoplay: claim the day's sign-in gift instead of closing it\n"
    "  --revive                 with --autoplay: when the run dies, revive it by an advertisement\n"
    "  --triple                 with --autoplay: triple the results' coins by an advertisement\n"
    "  --log                    show the game's log on the terminal (as the logEnabled setting does);\n"
    "                           it is always written to laneshot.log in the data directory\n";

// The whole text must be one number: "12" passes, while "12x", "+5", " 5" and an empty string
// fail, as does a value too large for T. A minus sign is refused for unsigned types. When the
// number is only below min, out has been changed although the result is false.
template <class T>
bool ParseNumber(const std::string& s, T& out, T min) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && out >= min;
}

// Goes to standard error, which leaves standard output to the usage text, the version and the
// summary.
void Err(const std::string& line) { std::fprintf(stderr, "laneshot: %s\n", line.c_str()); }

// The first entry with the name decides; a screen that is not listed, or has no "open" field,
// counts as closed.
bool IsOpen(const nlohmann::json& dump, const char* screen) {
    for (const auto& s : dump.value("screens", nlohmann::json::array()))
        if (s.value("name", std::string()) == screen) return s.value("open", false);
    return false;
}

// Where the game stands when it stops, in a player's words.
std::string WhereItStands(const nlohmann::json& d) {
    const std::string state = d["state"].is_string() ? d["state"].get<std::string>() : "none";
    // The daily sign-in opens by itself over the menu on a new day; say so rather than hide it.
    const std::string gift = IsOpen(d, "SingInView") ? " and the daily sign-in over it" : "";
    if (IsOpen(d, "MainView") && IsOpen(d, "SongView")) return "on the main menu, with the song list open" + gift;
    if (IsOpen(d, "MainView")) return "on the main menu" + gift;
    if (IsOpen(d, "GameRunView") && NoviceGuide::IsNoviceGuide())
        return "first start: the tutorial run instead of the main menu (state " + state +
               "; the menu opens after its results)";
    if (IsOpen(d, "AccountsView")) return "on the results screen";
    if (IsOpen(d, "GameRunView")) return "in a run (state " + state + ")";
    return "no screen open yet (state " + state + ")";
}

// What a headless run did, for a person reading the terminal.
void PrintSummary(const eng::FrameClock& clock) {
    const nlohmann::json d = BuildDump();
    std::printf("laneshot: ran %lld frames, %.2f s of game time\n", static_cast<long long>(clock.frameCount()),
                clock.time());
    std::string screens;
    for (const auto& s : d.value("screens", nlohmann::json::array()))
        screens += " " + s.value("name", std::string("?")) + (s.value("open", false) ? " (open)" : " (closed)");
    std::printf("laneshot: screens:%s\n", screens.empty() ? " none yet" : screens.c_str());
    std::printf("laneshot: %s\n", WhereItStands(d).c_str());
    if (d.contains("coins") && d["coins"].is_number())
        std::printf("laneshot: coins %lld, %zu songs owned\n", d["coins"].get<long long>(), d["songs"].size());
    std::string saves;
    for (const auto& f : d["saveFiles"]) saves += " " + f.get<std::string>();
    std::printf("laneshot: save files in %s/json:%s\n", eng::Storage::DataDir().c_str(),
                saves.empty() ? " none" : saves.c_str());
}

}  // namespace

std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string* error) {
    LaunchOptions o;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--frames") {
            if (!value(v) || !ParseNumber<long long>(v, o.frames, 0))
                return fail("--frames needs a whole number of frames (0 or more)");
        } else if (a == "--fps") {
            if (!value(v) || !ParseNumber<int>(v, o.fps, 1) || o.fps > 1000)
                return fail("--fps needs a frame rate from 1 to 1000");
            o.fpsGiven = true;
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber<unsigned long long>(v, o.seed, 0))
                return fail("--seed needs a non-negative whole number");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return fail("--data-dir needs a directory");
        } else if (a == "--settings") {
            if (!value(o.settings)) return fail("--settings needs a file");
        } else if (a == "--resources") {
            if (!value(o.resources)) return fail("--resources needs a directory");
        } else if (a == "--resources-overlay") {
            if (!value(o.resourcesOverlay)) return fail("--resources-overlay needs a directory");
        } else if (a == "--script") {
            if (!value(o.script)) return fail("--script needs a file");
        } else if (a == "--dump") {
            if (!value(o.dump)) return fail("--dump needs a file");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a file");
        } else if (a == "--screenshot-shrink") {
            if (!value(v) || !ParseNumber<int>(v, o.screenshotShrink, 1) || o.screenshotShrink > 8)
                return fail("--screenshot-shrink needs a whole number from 1 to 8");
        } else if (a == "--song") {
            if (!value(v) || !ParseNumber<int>(v, o.song, 0)) return fail("--song needs a song id");
        } else if (a == "--autoplay") {
            if (!value(v) || !ParseNumber<int>(v, o.autoplay, 0)) return fail("--autoplay needs a song id");
        } else if (a == "--replay") {
            if (!value(o.replay)) return fail("--replay needs a file");
        } else if (a == "--replay-controls") {
            std::string why;
            if (!value(o.replayControls) || !ReplayWatch::CheckControls(o.replayControls, &why))
                return fail("--replay-controls needs a list of TICK:ACTION" +
                            (why.empty() ? std::string() : ": " + why));
        } else if (a == "--report") {
            if (!value(o.report)) return fail("--report needs a file");
        } else if (a == "--bot") {
            if (!value(o.bot) || !BotLevelFromName(o.bot)) return fail("--bot needs perfect, good, poor or reckless");
        } else if (a == "--mode") {
            if (!value(o.mode) || (o.mode != "short" && o.mode != "long")) return fail("--mode needs short or long");
        } else if (a == "--expert") {
            o.expert = true;
        } else if (a == "--buy") {
            o.buy = true;
        } else if (a == "--revive") {
            o.revive = true;
        } else if (a == "--triple") {
            o.triple = true;
        } else if (a == "--weapon") {
            if (!value(v) || !ParseNumber<int>(v, o.weapon, 0)) return fail("--weapon needs a weapon id");
        } else if (a == "--scene") {
            if (!value(v) || !ParseNumber<int>(v, o.scene, 0)) return fail("--scene needs a scene id");
        } else if (a == "--claim") {
            o.claim = true;
        } else if (a == "--log") {
            o.log = true;
        } else if (!a.empty() && a[0] != '-') {
            o.files.push_back(a);
        } else
            return fail("unknown option '" + a + "' (see --help)");
    }
    if (o.autoplay >= 0 && o.song >= 0) return fail("--song and --autoplay cannot run together");
    if (!o.replay.empty() && (o.autoplay >= 0 || o.song >= 0 || !o.script.empty()))
        return fail("--replay cannot run with --song, --autoplay or --script");
    if (o.autoplay < 0 && o.replay.empty() && !o.report.empty())
        return fail("--report goes with --autoplay or --replay");
    if (o.replay.empty() && !o.replayControls.empty()) return fail("--replay-controls goes with --replay");
    if (o.autoplay < 0 && (o.buy || o.revive || o.triple || o.weapon >= 0 || o.scene >= 0 || o.claim))
        return fail("--buy, --revive, --triple, --weapon, --scene and --claim go with --autoplay");
    if (o.autoplay < 0 && o.song < 0 && (o.expert || o.mode != "short"))
        return fail("--mode and --expert go with --song or --autoplay");
    if (o.autoplay >= 0 && !o.script.empty()) return fail("--autoplay and --script cannot run together");
    return o;
}

namespace {

// What start-up leaves for the run modes: the started engine and the frame cap of the session.
// A run mode with something done between its frames: at each frame's start, before the mode
// takes its turn (so it sees what was done).
eng::Task<int> WithBetweenFrames(eng::Task<int> inner, std::function<void()> between) {
    bool alive = true;
    for (;;) {
        if (alive) between();
        if (!inner.Resume(alive)) break;
        alive = co_await eng::NextFrame{};
    }
    co_return inner.result();
}

struct Launched {
    eng::Engine engine;
    eng::Host* host = nullptr;
    eng::ScriptRunner script;
    long long frameCap = -1;  // frames in all, over every mode played; -1: no cap

    // Between two frames of the player's game: a best run watched (set by RunLaunch).
    std::function<void()> betweenFrames;

    // The game's one loop, with the run mode as its drivers' first step.
    int Play(eng::Task<int> mode) {
        eng::FrameLoop& loop = eng::FrameLoop::Get();
        const long long left = frameCap < 0 ? -1 : std::max(0LL, frameCap - loop.framesPlayed());
        if (!betweenFrames) return loop.Run(std::move(mode), left);
        return loop.Run(WithBetweenFrames(std::move(mode), betweenFrames), left);
    }
};

// Settings, storage, resources and the script: all checked before the engine starts.
// Returns 0, or the exit status of a launch that cannot go on (the message is printed).
int PrepareLaunch(const LaunchOptions& o, Launched& l, bool loadScript = true) {
    std::string error;
    // A partial tree would start into a black window or fail mid-run: it stops the launch, before
    // anything is read or written.
    const auto res = ResourceRoot::Find(o.resources, &error);
    if (!res || !ResourceRoot::CheckWhole(*res, &error)) {
        Err("error: " + error);
        return 2;
    }
    std::error_code ec;
    if (!o.resourcesOverlay.empty() && !fs::is_directory(o.resourcesOverlay, ec)) {
        Err("error: resources overlay " + o.resourcesOverlay + " does not exist");
        return 2;
    }

    // Settings: a missing file means defaults; a broken one stops the launch.
    const fs::path settingsFile = o.settings.empty() ? eng::Settings::DefaultPath() : fs::path(o.settings);
    std::string msg;
    switch (eng::Settings::Load(settingsFile, &msg)) {
        case eng::Settings::LoadResult::Ok: break;
        case eng::Settings::LoadResult::Missing: Err("warning: " + msg); break;
        case eng::Settings::LoadResult::Invalid: Err("error: " + msg); return 2;
    }

    // Storage must be usable before any game code runs.
    const fs::path dataDir = o.dataDir.empty() ? eng::Storage::DefaultDataDir() : fs::path(o.dataDir);
    if (!eng::Storage::SetDataDir(dataDir, &error)) {
        Err("error: " + error);
        return 2;
    }
    // The game's log goes to its file always; to the terminal only when asked for. Without
    // that, the terminal shows the launcher's lines and the failures someone must act on.
    if (!eng::Log::OpenFile(dataDir, &error)) Err("warning: " + error);
    if (o.log) eng::Settings::Set("logEnabled", true);
    // An offset beyond what any speaker lags is a typing slip: clamped, with a warning.
    if (std::abs(eng::Settings::Get("audioOffsetMs", 0.0)) > OffsetCalibration::kMaxOffsetMs) {
        const double was = eng::Settings::Get("audioOffsetMs", 0.0);
        Err("warning: audioOffsetMs " + std::to_string(static_cast<long>(was)) + " is outside ±500 ms; using " +
            std::to_string(static_cast<long>(OffsetCalibration::Set(was))));
    }
    if (eng::Settings::Get("logEnabled", false))
        eng::Log::UseStderrSink();
    else
        eng::Log::SetSink(nullptr);

    eng::Resources::SetRoots(*res, o.resourcesOverlay);

    SongServerConfig::CheckSettings();
    if (o.autoplay >= 0 && !Autoplay::KnownSong(o.autoplay)) {
        Err("unknown song " + std::to_string(o.autoplay) + " for --autoplay (not in the song table)");
        return 2;
    }
    if (o.song >= 0 && !Autoplay::KnownSong(o.song)) {
        Err("unknown song " + std::to_string(o.song) + " for --song (not in the song table)");
        return 2;
    }

    // An unreadable script is a bad argument; a bad step fails the run as a failing step would.
    ScriptSupport::Install(l.script);
    if (loadScript && !o.script.empty()) {
        switch (l.script.Load(o.script, &error)) {
            case eng::ScriptRunner::LoadResult::Ok: break;
            case eng::ScriptRunner::LoadResult::Unreadable: Err("error: " + error); return 2;
            case eng::ScriptRunner::LoadResult::Invalid: Err("error: " + error); return 1;
        }
    }
    return 0;
}

// What the engine is started with for these options.
eng::EngineConfig EngineConfigFor(const LaunchOptions& o) {
    eng::EngineConfig config;
    config.headless = o.headless;
    config.fps = o.fps;
    config.fixedStep = o.fpsGiven;
    config.fixedStepSound = !o.replay.empty();  // a run watched is heard
    config.excludedDevice = eng::Settings::Get("excludedDevice", false);
    return config;
}

// The game on the started host: the seed, the frame loop's drivers and the start-up scene.
void StartSession(const LaunchOptions& o, Launched& l) {
    eng::Random::Seed(o.seed);
    eng::FrameLoop& loop = eng::FrameLoop::Get();
    loop.SetHost(l.host);
    // A bot handed the run (by a script) queues its touches in the frame's drivers phase.
    // The replay recorder arms and writes (or a playback queues its events) before that.
    Replays::Install();
    loop.drivers = [] {
        Replays::BeforeFrame();
        Autoplay::BeforeFrame();
    };
    BuildStartupScene();
}

// The host (a window when asked for and available, else headless) and the game on it.
// Returns 0, or 1 when no host could be had.
int StartGame(const LaunchOptions& o, Launched& l) {
    // Host, renderer, sound and vibrator: a window when asked for and available, else headless.
    l.engine = eng::StartEngine(EngineConfigFor(o));
    for (const std::string& note : l.engine.notes) Err(note);
    if (!l.engine.host) {
        Err("error: " + l.engine.error);
        return 1;
    }
    l.host = l.engine.host.get();
    StartSession(o, l);
    for (const std::string& f : o.files) eng::Input::QueueFileDrop(f);
    l.frameCap = o.frames >= 0
                     ? o.frames
                     : (l.host->headless() && o.script.empty() && o.autoplay < 0 && o.replay.empty() ? 600 : -1);
    return 0;
}

BotLevel BotOf(const LaunchOptions& o) { return BotLevelFromName(o.bot).value_or(BotLevel::Perfect); }

// --song: straight to the run's start; then the player (or a script) plays it.
int RunToSong(const LaunchOptions& o, Launched& l) {
    AutoplayOptions a;
    a.song = o.song;
    a.longMode = o.mode == "long";
    a.expert = o.expert;
    a.seed = o.seed;
    std::string error;
    const int status = l.Play(Autoplay::StartRun(a, l.host->clock(), &error));
    if (status != 0) Err(error);
    return status;
}

// --autoplay: the bot plays one run and writes its report.
int RunAutoplay(const LaunchOptions& o, Launched& l) {
    AutoplayOptions a;
    a.song = o.autoplay;
    a.bot = BotOf(o);
    a.longMode = o.mode == "long";
    a.expert = o.expert;
    a.buy = o.buy;
    a.revive = o.revive;
    a.triple = o.triple;
    a.weapon = o.weapon;
    a.scene = o.scene;
    a.claim = o.claim;
    a.seed = o.seed;
    a.report = o.report;
    std::string error;
    const int status = l.Play(Autoplay::Run(a, l.host->clock(), &error));
    if (status != 0) Err(error);
    return status;
}

// --script: the steps run in order; a failing one names itself.
int RunScript(const LaunchOptions& o, Launched& l) {
    eng::ScriptHooks hooks;
    hooks.dump = [] { return BuildDump(); };
    hooks.autoplay = [bot = BotOf(o), seed = o.seed, host = l.host] { Autoplay::HandOver(bot, seed, host->clock()); };
    ScriptSupport::Install(hooks);
    hooks.longFrame = [host = l.host](double ms) { host->InjectLongFrame(ms); };
    const int status = l.Play(l.script.Run(hooks, l.host->clock()));
    if (status != 0) Err(l.script.failure());
    return status;
}

// --replay: played back; in the window for the player to watch, with its controls (headless
// too when controls are given, on a virtual wall clock).
int RunReplay(const LaunchOptions& o, Launched& l) {
    std::unique_ptr<ReplayWatch> watch;
    if (!l.host->headless() || !o.replayControls.empty()) {
        using Clock = std::chrono::steady_clock;
        ReplayWatch::WallClock wall;
        ReplayWatch::WaitUntil wait;
        if (l.host->headless()) {
            // A display frame passes at each step; waiting moves the clock on.
            auto now = std::make_shared<double>(0);
            wall = [now] { return *now += 1.0 / 60; };
            wait = [now](double t) { *now = std::max(*now, t); };
        } else {
            const Clock::time_point start = Clock::now();
            wall = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
            wait = [start](double t) {
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t)));
            };
        }
        watch = std::make_unique<ReplayWatch>(o.fps, std::move(wall), std::move(wait));
        watch->SetControls(o.replayControls, nullptr);  // checked with the command line
    }
    const int status = l.Play(ReplayPlayback::Run(o.report, l.host->clock(), watch.get()));
    if (status != 0) Err(ReplayPlayback::failure());
    return status;
}

// The song list's "Watch best run", between two frames: the player's game is put away as on
// quitting, the replay plays on the same host exactly as --replay plays it (its own scratch
// records, its seed and frame step), and the player's game starts again on its main menu.
// Returns why it could not be watched (empty when it was).
std::string WatchInProcess(const LaunchOptions& player, Launched& l, const fs::path& file) {
    std::string refused;
    // The player's mode (a script, the free game) waits in this frame's drivers phase: it goes
    // on with the new game.
    eng::Task<int>* mode = eng::FrameLoop::Get().driving();
    // The replay's game starts at zero on the frame clock, as --replay's does (the run's times
    // are sums of its steps); the player's goes on from where it stood plus the time watched.
    const double stood = l.host->clock().time();
    Replays::Flush();
    DataSave::Quit();
    eng::ResetAll();
    l.host->RestartClock(0);
    LaunchOptions w = player;
    w.replay = file.string();
    w.script.clear();
    w.dump.clear();
    w.report.clear();
    w.replayControls.clear();
    w.files.clear();
    w.song = w.autoplay = -1;
    if (!ReplayPlayback::Prepare(w)) {
        refused = ReplayPlayback::failure();
        Err(refused);
    } else if (PrepareLaunch(w, l, false) == 0) {
        eng::RestartServices(l.engine, EngineConfigFor(w));
        StartSession(w, l);
        if (RunReplay(w, l) != 0) refused = ReplayPlayback::failure();
    }
    const bool quit = eng::FrameLoop::Get().quitRequested();
    const double watched = l.host->clock().time();
    ReplayPlayback::Cleanup();
    Replays::EndPlayback();
    eng::ResetAll();
    l.host->RestartClock(stood + watched);
    PrepareLaunch(player, l, false);
    eng::RestartServices(l.engine, EngineConfigFor(player));
    StartSession(player, l);
    eng::FrameLoop::Get().Drive(mode);
    if (quit) eng::FrameLoop::Get().RequestQuit();     // the window was closed while watching
    if (!refused.empty()) eng::Log::Warning(refused);  // in the player's log too
    return refused;
}

// No mode: frames until the cap, the window's close or a quit.
eng::Task<int> UntilTheGameEnds() {
    for (;;) {
        const bool alive = co_await eng::NextFrame{};
        if (!alive) co_return 0;
    }
}

// One frame, as a run mode: what the screenshot draws.
eng::Task<int> OneFrame() {
    const bool alive = co_await eng::NextFrame{};
    co_return alive ? 0 : 1;
}

// Leaving the game is quitting: changed records are saved before the screenshot and the final
// dump. Returns the status, made 1 when a requested file could not be written.
int FinishGame(const LaunchOptions& o, Launched& l, int status) {
    std::string error;
    Replays::Flush();                         // a run that ended on its results is kept
    eng::FrameLoop::Get().drivers = nullptr;  // the run is over: the screenshot's frame is the game's alone
    DataSave::Quit();
    // Queued analytics get a last short chance to reach the collector; the rest stays queued
    // for the next start.
    AnalyticsSetup::DeliverBeforeExit(2000);
    if (!o.screenshot.empty()) {
        if (l.host->headless()) {
            Err("warning: --screenshot needs the window; no picture written");
        } else {
            eng::FrameLoop::Get().Run(OneFrame());  // past the frame cap too: the picture is asked for
            eng::gfx::Picture shot;
            const bool taken = l.host->CaptureFrame(shot, &error);
            if (!taken || !eng::gfx::WritePng(eng::gfx::Shrink(shot, o.screenshotShrink), o.screenshot, &error)) {
                Err("error: screenshot " + o.screenshot + ": " + error);
                if (status == 0) status = 1;
            }
        }
    }
    if (!o.dump.empty() && !eng::WriteDump(o.dump, BuildDump(), &error)) {
        Err("error: dump " + o.dump + ": " + error);
        if (status == 0) status = 1;
    }
    if (l.host->headless()) PrintSummary(l.host->clock());
    eng::FrameLoop::Get().SetHost(nullptr);
    eng::StopEngine(l.engine);
    eng::Log::CloseFile();
    return status;
}

}  // namespace

int RunLaunch(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "import") return RunImport({args.begin() + 1, args.end()});
    std::string error;
    auto parsed = ParseLaunchOptions(args, &error);
    if (!parsed) {
        Err(error);
        return 2;
    }
    LaunchOptions& o = *parsed;
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (o.version) {
        std::printf("laneshot %s (commit %s, %s build)\n", AppConstant::Version, BuildInfo::Commit,
                    BuildInfo::BuildType);
        return 0;
    }

    // A replay is read and checked first; the game then runs on its scratch copy of the records.
    struct ScratchGone {
        ~ScratchGone() { ReplayPlayback::Cleanup(); }
    } scratchGone;
    if (!o.replay.empty() && !ReplayPlayback::Prepare(o)) {
        Err(ReplayPlayback::failure());
        return 1;
    }

    WireGame();
    Launched l;
    if (const int status = PrepareLaunch(o, l); status != 0) return status;
    if (const int status = StartGame(o, l); status != 0) return status;

    // "Watch best run" on the song list: the replay's path, between frames.
    if (o.replay.empty())
        l.betweenFrames = [&o, &l, tip = std::string(), tipIn = 0]() mutable {
            static bool watching = false;  // the replay's own frames come through here too
            if (watching) return;
            // A run that could not be watched says so once the menu is up again.
            if (!tip.empty() && --tipIn <= 0) {
                Notice::Tip("This run cannot be watched any more");
                tip.clear();
            }
            if (auto file = ReplayPlayback::TakeWatchRequest()) {
                watching = true;
                tip = WatchInProcess(o, l, *file);
                tipIn = 3;
                watching = false;
            }
        };
    int status = 0;
    if (o.song >= 0) status = RunToSong(o, l);
    if (status != 0) {
        // The run could not be had: nothing more is played.
    } else if (o.autoplay >= 0) {
        status = RunAutoplay(o, l);
    } else if (!o.replay.empty()) {
        status = RunReplay(o, l);
    } else if (!o.script.empty()) {
        status = RunScript(o, l);
    } else {
        status = l.Play(UntilTheGameEnds());
    }
    return FinishGame(o, l, status);
}
