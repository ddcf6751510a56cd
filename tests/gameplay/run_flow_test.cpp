#include <gtest/gtest.h>

#include <vector>

#include "app/MessageCtrl.h"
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
    track.ToPalyMp3Id = 2016;
    track.PrepareBlockAndSong(2016);
    ASSERT_TRUE(RunUntil(g.game(), [&] { return game.State() == GameState::RunWait; }, 10000));
    EXPECT_EQ(track.lastSongId, 2016);

    MessageSend::Send(RunningMes::GameStart);
    EXPECT_EQ(game.State(), GameState::BlockRun);
    EXPECT_EQ(track.audioLenth, 60000);  // the song's short length
    ASSERT_TRUE(RunUntil(g.game(), [&] { return game.State() == GameState::GoldRun; }, 61000))
        << GameStateName(game.State());
    EXPECT_GE(track.blockPlayTime, 60000);
    EXPECT_EQ(GameRunData::Instance().nowstarCount(), 3);
    EXPECT_TRUE(track.End || track.blockPlayTime + BlockLogic::LeadMs > track.audioLenth);

    ASSERT_TRUE(RunUntil(g.game(), [&] { return game.runRewardEnded; }, 15000));
    EXPECT_EQ(game.State(), GameState::Wind);
    EXPECT_EQ(GoldLogic::Instance().allreadyCreate, 50);
    EXPECT_EQ(game.stateHistory(), (std::vector<GameState>{GameState::GameReady, GameState::RunWait,
                                                           GameState::BlockRun, GameState::GoldRun, GameState::Wind}));

    const BlockLogic::RunCounters& c = track.counters;
    EXPECT_GT(c.blocksSpawned, 50);
    EXPECT_EQ(PlayerLogic::Instance().tally.hits + c.misses, c.blocksSpawned + c.tailPieces);
    EXPECT_GT(c.misses, 0);
    EXPECT_TRUE(track.Blocks.empty());
}
