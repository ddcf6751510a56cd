#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/MessageCtrl.h"
#include "data/SceneData.h"
#include "engine/res/scene.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/GoldLogic.h"
#include "gameplay/PlayerLogic.h"
#include "tests/gameplay/track_fixture.h"

using track_test::TrackGame;

namespace {
// Runs frames until the condition holds; false after limitMs of game time.
template <class F>
bool RunUntil(testing_support::Game& g, F done, double limitMs) {
    for (double t = 0; t < limitMs; t += 1000.0 / 60) {
        if (done()) return true;
        g.Frames(1);
    }
    return done();
}
}  // namespace

// A whole run of a packed song with nobody at the controls: the song is prepared, its scene
// makes the run ready, the gun flies in, the start message starts it, every block is struck
// by the idle gun or passes it, the clock ends the song, the coins run past and the gun's
// exit tells the run its reward phase is over.
TEST(RunFlow, APackedSongFromPreparationToTheReward) {
    TrackGame g(false, {{"Invincible", true}});  // the idle gun may meet a bomb
    GameLogic& game = GameLogic::Instance();
    BlockLogic& track = BlockLogic::Instance();
    game.ClearStateHistory();
    ASSERT_TRUE(g.PrepareSongToWait(2016));
    EXPECT_EQ(track.lastSongId, 2016);

    MessageSend::Send(RunningMes::GameStart);
    EXPECT_EQ(game.State(), GameState::BlockRun);
    EXPECT_EQ(track.audioLenth, 60000);  // the song's short length
    ASSERT_TRUE(RunUntil(
        g.game(), [&] { return game.State() == GameState::GoldRun; }, 61000))
        << GameStateName(game.State());
    EXPECT_GE(track.blockPlayTime, 60000);
    EXPECT_EQ(GameRunData::Instance().nowstarCount(), 3);
    EXPECT_TRUE(track.End || track.blockPlayTime + BlockLogic::LeadMs > track.audioLenth);

    ASSERT_TRUE(RunUntil(
        g.game(), [&] { return game.runRewardEnded; }, 15000));
    // The results screen opened and its coins are flying to the counter.
    EXPECT_EQ(game.State(), GameState::UIGoldPlay);
    EXPECT_EQ(GoldLogic::Instance().allreadyCreate, 50);
    EXPECT_EQ(game.stateHistory(),
              (std::vector<GameState>{GameState::GameReady, GameState::RunWait, GameState::BlockRun, GameState::GoldRun,
                                      GameState::Wind, GameState::Account, GameState::UIGoldPlay}));

    const BlockLogic::RunCounters& c = track.counters;
    EXPECT_GT(c.blocksSpawned, 50);
    EXPECT_EQ(PlayerLogic::Instance().tally.hits + c.misses, c.blocksSpawned + c.tailPieces);
    EXPECT_GT(c.misses, 0);
    EXPECT_TRUE(track.Blocks.empty());
}

// A first launch starts the tutorial run at start-up; scripts wait for run states, and the
// dump shows the run state and the live blocks on the track.
TEST(RunFlow, FirstLaunchTutorialThroughAScript) {
    testing_support::TempDir dir;
    const auto script = dir.path() / "s.json";
    const auto ready = dir.path() / "ready.json", running = dir.path() / "running.json";
    std::ofstream(script) << nlohmann::json::array({{{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 20000}},
                                                    {{"dump", ready.string()}},
                                                    {{"autoplay", true}},
                                                    {{"wait_ms", 8000}},
                                                    {{"dump", running.string()}}});
    const auto r = testing_support::RunLauncher("--headless --data-dir " + (dir.path() / "data").string() +
                                                " --script " + script.string());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto read = [](const std::filesystem::path& f) {
        std::ifstream in(f);
        return nlohmann::json::parse(in);
    };
    const nlohmann::json a = read(ready), b = read(running);
    EXPECT_EQ(a["state"], "RunWait");
    EXPECT_EQ(a["lastState"], "GameReady");
    EXPECT_EQ(a["blocks"], 0);
    EXPECT_EQ(b["state"], "BlockRun");
    EXPECT_GT(b["blocks"].get<int>(), 0);
    EXPECT_EQ(b["bombs"], 0);  // none in the tutorial
    EXPECT_EQ(b["health"], 3);

    std::ofstream(script) << R"([{"wait_for": {"state": "Nope"}}])";
    const auto bad = testing_support::RunLauncher("--headless --data-dir " + (dir.path() / "data").string() +
                                                  " --script " + script.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("\"state\" must name a run state"), std::string::npos) << bad.out;
}

// The run's scene is the player's choice from the scene table; a choice the table does not know
// (a damaged save) takes the first old-style scene, and the random choice one of the new ones.
TEST(RunFlow, TheRunLoadsThePlayersScene) {
    struct Case {
        int sceneID;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{1, {"OldScene_Harbor"}},
                          {4, {"OldScene_Glacier"}},
                          {5, {"OldScene_Orchard"}},
                          {99, {"OldScene_Harbor"}},
                          {0, {"KX_Scene_OutSpace_003", "KX_Scene_OutSpace_004"}}};
    for (const Case& c : cases) {
        TrackGame g(false, {{"Invincible", true}});
        SceneDataCtrl::Instance().data().sceneID = c.sceneID;
        ASSERT_TRUE(g.PrepareSongToWait(2016)) << c.sceneID;
        const std::string loaded = eng::Scenes::ActiveName();
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), loaded), c.expected.end())
            << "scene id " << c.sceneID << " loaded " << loaded;
    }
}
