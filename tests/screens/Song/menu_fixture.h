#pragma once

#include <chrono>
#include <thread>
// A booted game on the headless host with the main menu and the song list up, for a player
// whose record the test writes first. Taps go through hit testing as a script's do.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/ScriptSupport.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "engine/time.h"
#include "screens/Song/SongItemView.h"
#include "screens/Song/SongListDriver.h"
#include "screens/Song/SongView.h"
#include "screens/common/M_VerticalScrollRect.h"
#include "tests/support/game_fixture.h"

namespace menu_test {

namespace fs = std::filesystem;

// A returning player (tutorial and first-time prompts done) with these coins and songs.
inline nlohmann::json Record(int coins, nlohmann::json songs = nullptr) {
    nlohmann::json r = {{"FirstLogic", 1}, {"FirstMiss", 1}, {"FirstDied", 1}, {"goldCount", coins}};
    if (!songs.is_null()) r["songDatas"] = std::move(songs);
    return r;
}

inline void WriteFile(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
}

struct MenuOptions {
    nlohmann::json record = Record(0);
    nlohmann::json settings = nlohmann::json::object();
    fs::path overlay;
    fs::path dataDir;  // empty: a fresh one
};

class MenuGame {
public:
    explicit MenuGame(MenuOptions o = {}) {
        dataDir_ = o.dataDir.empty() ? temp_.path() / "data" : o.dataDir;
        if (!o.record.is_null()) WriteFile(dataDir_ / "json/userData.json", o.record.dump());
        o.settings["logEnabled"] = true;
        testing_support::GameOptions g;
        g.settings = o.settings;
        g.dataDir = dataDir_;
        g.resourcesOverlay = o.overlay;
        eng::Log::SetSink([this](const eng::LogLine& l) { lines.push_back(l.text); });
        game_ = std::make_unique<testing_support::Game>(g);
        game_->Frames(2);
    }
    ~MenuGame() {
        eng::Log::SetSink(nullptr);
        game_.reset();
        eng::ResetAll();
    }
    MenuGame(const MenuGame&) = delete;
    MenuGame& operator=(const MenuGame&) = delete;

    void Frames(int n) { game_->Frames(n); }
    void RunMs(double ms) { game_->RunMs(ms); }
    const fs::path& dataDir() const { return dataDir_; }

    // A touch down and up at the node's centre, a frame each.
    bool Tap(const std::string& path) {
        std::string why;
        const auto p = ScriptSupport::TapTarget(path, &why);
        EXPECT_TRUE(p) << why;
        if (!p) return false;
        eng::Input::QueueTouchDown(*p);
        Frames(1);
        eng::Input::QueueTouchUp();
        Frames(1);
        return true;
    }
    // Runs frames until pred holds; false after ms of game time.
    template <class Pred>
    // Fetches run on real threads: the limit is in game time and in wall time both, so a
    // loaded machine's slow transfer is not a failure of the game.
    bool Until(Pred pred, double ms = 10000) {
        const double end = eng::Time::time + ms / 1000.0;
        const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
        while (!pred()) {
            if (eng::Time::time > end && std::chrono::steady_clock::now() > wallEnd) return false;
            Frames(1);
            if (eng::Time::time > end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    SongView& view() { return *SongViewCtrl::Instance().ViewAs<SongView>(); }
    std::string Row(int song, bool newPage = false) { return SongListDriver::RowPath(song, newPage); }
    SongItemView* RowOf(int song) { return view().GetSongItemByID(song); }
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::string> lines;

private:
    testing_support::TempDir temp_;
    fs::path dataDir_;
    std::unique_ptr<testing_support::Game> game_;
};

}  // namespace menu_test
