#pragma once
// A booted game on the headless host that prepares a packed song the way the song list does,
// runs it to a run state, and runs script steps in-process with the launcher's hooks (taps
// go through hit testing; dumps are the launcher's).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Dump.h"
#include "core/ScriptSupport.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "engine/script.h"
#include "engine/time.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "music/LoadingMp3.h"
#include "screens/GameRun/GameRunView.h"
#include "tests/support/game_fixture.h"

namespace hud_test {

inline constexpr int kPackedSong = 2016;  // packed with the game: no download

class HudGame {
public:
    explicit HudGame(nlohmann::json settings = nlohmann::json::object(), bool tutorial = false)
        : HudGame(Options(std::move(settings), tutorial)) {}
    // Any boot options (a data directory kept across restarts, for one); the log is on.
    explicit HudGame(testing_support::GameOptions o) {
        o.settings["logEnabled"] = true;
        game_ = std::make_unique<testing_support::Game>(o);
        // Error lines are kept whole here; the log's own history is capped.
        eng::Log::SetSink([this](const eng::LogLine& l) {
            if (l.level == eng::LogLevel::Error && !testing_support::RemoteFetchLine(l.text) &&
                !testing_support::IsAnalyticsStartLine(l.text))
                errors.push_back(l.text);
        });
        game_->Frames(1);  // start-up phase 2
    }
    ~HudGame() {
        eng::Log::SetSink(nullptr);
        game_.reset();
        eng::ResetAll();
    }
    HudGame(const HudGame&) = delete;
    HudGame& operator=(const HudGame&) = delete;

    testing_support::Game& game() { return *game_; }

    // As the song list plays a song: the loading dialog opens and the track prepares it.
    void Prepare(int song = kPackedSong) {
        BlockLogic& track = BlockLogic::Instance();
        track.ToPalyMp3Id = song;
        LoadingMp3Ctrl::Instance().SetTitle(false, song, false);
        track.PrepareBlockAndSong(song);
    }

    // Frames until the run is in that state; false when it is not within ms of game time.
    bool RunUntil(GameState s, double ms = 30000) {
        const double until = eng::Time::time + ms / 1000.0;
        while (GameLogic::Instance().State() != s) {
            if (eng::Time::time > until) return false;
            eng::FrameLoop::Get().Frame();
        }
        return true;
    }

    // Runs script steps; 0 when they all held, else 1 with the failing step in failure.
    int Script(const nlohmann::json& steps, std::string* failure = nullptr) {
        eng::ScriptRunner runner;
        ScriptSupport::Install(runner);
        std::string err;
        if (!runner.LoadFromJson(steps, &err)) {
            if (failure) *failure = err;
            return 2;
        }
        eng::ScriptHooks hooks;
        hooks.dump = [] { return BuildDump(); };
        ScriptSupport::Install(hooks);
        const int status = eng::FrameLoop::Get().Run(runner.Run(hooks, eng::FrameLoop::Get().clock()));
        if (failure) *failure = runner.failure();
        return status;
    }

    // A real touch down and up at the centre of a node ("ViewName:child/path").
    int Tap(const std::string& path, std::string* failure = nullptr) {
        return Script(nlohmann::json::array({{{"tap", path}}}), failure);
    }

    static GameRunView* hud() { return GameRunViewCtrl::Instance().view(); }

    bool Logged(const std::string& text) const {
        for (const auto& l : eng::Log::history())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }

    // The error lines about the in-run screens (the run itself writes some at error level).
    std::vector<std::string> ScreenErrors() const {
        std::vector<std::string> out;
        for (const std::string& e : errors)
            for (const char* about : {"GameRunView", "PatternView", "mode picker", "template"})
                if (e.find(about) != std::string::npos) {
                    out.push_back(e);
                    break;
                }
        return out;
    }

    std::vector<std::string> errors;  // error lines written since boot

private:
    static testing_support::GameOptions Options(nlohmann::json settings, bool tutorial) {
        testing_support::GameOptions o;
        o.settings = std::move(settings);
        o.firstRun = tutorial;
        return o;
    }
    std::unique_ptr<testing_support::Game> game_;
};

}  // namespace hud_test
