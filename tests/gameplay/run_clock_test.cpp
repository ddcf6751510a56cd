#include <gtest/gtest.h>

#include "core/MessageCtrl.h"
#include "engine/loop.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "tests/gameplay/track_fixture.h"

using track_test::TrackGame;

// The run clock in a whole run at 60 frames a second: each frame adds its whole milliseconds
// (so it falls behind the music by the dropped fractions, under 1 ms a frame), and every spawn
// puts it back on the heard position of the run's song. Its budget: never ahead of the music,
// never behind by more than one millisecond per frame since the last spawn.
TEST(RunClock, FollowsTheHeardSongWithinItsBudget) {
    TrackGame g(false, {{"Invincible", true}});
    GameLogic& game = GameLogic::Instance();
    BlockLogic& track = BlockLogic::Instance();
    track.ToPalyMp3Id = 2016;
    track.PrepareBlockAndSong(2016);
    for (int i = 0; i < 600 && game.State() != GameState::RunWait; ++i) g.game().Frames(1);
    ASSERT_EQ(game.State(), GameState::RunWait);
    MessageSend::Send(RunningMes::GameStart);
    ASSERT_EQ(game.State(), GameState::BlockRun);
    ASSERT_NE(track.runClock.heard().handle(), 0) << "the run was not handed its song's clock";

    int framesSinceSync = 0, syncs = 0, spawned = track.createBlockCount;
    for (int i = 0; i < 40 * 60 && game.State() == GameState::BlockRun; ++i) {
        g.game().Frames(1);
        const double heard = track.runClock.heard().PositionMs();
        ++framesSinceSync;
        if (track.createBlockCount != spawned) {
            spawned = track.createBlockCount;
            // Re-synced during this frame's update, which ran after the song's clock moved.
            EXPECT_EQ(track.blockPlayTime, static_cast<int>(heard)) << "frame " << i;
            framesSinceSync = 0;
            ++syncs;
            continue;
        }
        const double behind = heard - track.blockPlayTime;
        EXPECT_GE(behind, 0) << "frame " << i;
        EXPECT_LT(behind, framesSinceSync + 1.0) << "frame " << i;
    }
    EXPECT_GT(syncs, 20);
}
