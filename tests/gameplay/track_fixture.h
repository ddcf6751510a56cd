#pragma once
// A booted game on the headless host with an overlay of test songs: difficulty rows 9001-9004
// and beat maps written by the test. The tutorial is already finished unless asked for.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "engine/random.h"
#include "engine/reset.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "tests/support/game_fixture.h"

namespace track_test {

// Test songs: bpm 120 everywhere; 9002 runs at double speed, 9003 keeps the lane after a note
// (interval 0), 9004 makes every fourth expert block move.
inline constexpr int kPlain = 9001, kDouble = 9002, kKeepLane = 9003, kExpert = 9004;

class TrackGame {
public:
    explicit TrackGame(bool tutorial = false, nlohmann::json settings = nlohmann::json::object()) {
        namespace fs = std::filesystem;
        fs::create_directories(overlay_.path() / "Resources/csv");
        fs::create_directories(overlay_.path() / "Resources/Json/song");
        std::ifstream in(testing_support::AssetsDir() / "Resources/csv/difficulty.csv");
        std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!table.empty() && table.back() != '\n') table += '\n';
        table +=
            "9001,120.0,120.0,10,-1,16,48,8,2.0\n"
            "9002,120.0,240.0,10,-1,16,48,8,2.0\n"
            "9003,120.0,120.0,10,0,16,48,8,2.0\n"
            "9004,120.0,120.0,3,-1,16,48,4,2.0\n";
        std::ofstream(overlay_.path() / "Resources/csv/difficulty.csv") << table;
        testing_support::GameOptions o;
        o.settings = std::move(settings);
        o.resourcesOverlay = overlay_.path();
        o.firstRun = tutorial;
        game_ = std::make_unique<testing_support::Game>(o);
        game_->Frames(1);  // start-up phase 2
    }

    // Several games may run one after another in a test: each leaves a fresh process behind.
    ~TrackGame() {
        game_.reset();
        eng::ResetAll();
    }
    TrackGame(const TrackGame&) = delete;
    TrackGame& operator=(const TrackGame&) = delete;

    testing_support::Game& game() { return *game_; }

    // Writes the beat map of a test song: entries such as "a1[J],empty[K]".
    void Map(int song, const std::string& entries) {
        const nlohmann::json map = {{"id", song},
                                    {"name", "test"},
                                    {"author", "test"},
                                    {"chapters",
                                     {{{"bpm", 120.0},
                                       {"beats", "4/4"},
                                       {"baseBeats", "1/32"},
                                       {"periods", {{{"main", entries}, {"second", ""}}}}}}}};
        MapFile(song, map.dump());
    }

    // Writes the beat map file of a test song as it stands, readable or not.
    void MapFile(int song, const std::string& text) {
        std::ofstream(overlay_.path() / ("Resources/Json/song/" + std::to_string(song) + "_all.json")) << text;
    }

    // A packed song prepared with its music as for a player's run: true once the gun waits
    // for the start tap, within ten seconds of game time.
    bool PrepareSongToWait(int song) {
        BlockLogic& t = BlockLogic::Instance();
        t.ToPalyMp3Id = song;
        t.PrepareBlockAndSong(song);
        const auto waiting = [] { return GameLogic::Instance().State() == GameState::RunWait; };
        for (int i = 0; i < 600 && !waiting(); ++i) game_->Frames(1);
        return waiting();
    }

    // The track prepared for a test song with these entries (no music).
    BlockLogic& Prepare(int song, const std::string& entries) {
        Map(song, entries);
        BlockLogic& t = BlockLogic::Instance();
        t.ToPalyMp3Id = song;
        t.PrepareBlock(song);
        t.lastSongId = song;
        t.SetbombCirculationCount(song);
        return t;
    }

private:
    testing_support::TempDir overlay_;
    std::unique_ptr<testing_support::Game> game_;
};

// n copies of an entry, comma-separated.
inline std::string Repeat(const std::string& entry, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + entry;
    return s;
}

}  // namespace track_test
