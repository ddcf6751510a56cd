#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/AppSet.h"
#include "core/MessageCtrl.h"
#include "engine/loop.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/entities/BlockBase.h"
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
    ASSERT_TRUE(g.PrepareSongToWait(2016));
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

// Whatever the audio offset, a block reaches the judgement line when its note is heard: the
// frame in which a block's z passes the line is the first frame whose heard-music reading has
// passed the note's time (so it is late by less than one frame, never early).
TEST(RunClock, ABlockReachesTheLineWhenItsNoteIsHeard) {
    constexpr double kFrameMs = 1000.0 / 60;
    for (const double offset : {-100.0, 0.0, 100.0}) {
        TrackGame g(false, {{"Invincible", true}, {"audioOffsetMs", offset}});
        GameLogic& game = GameLogic::Instance();
        BlockLogic& track = BlockLogic::Instance();
        ASSERT_TRUE(g.PrepareSongToWait(2016));
        MessageSend::Send(RunningMes::GameStart);
        // The note's time in the song: the durations of the entries before it.
        auto noteMs = [&](int index) {
            double units = 0;
            for (int j = 0; j < index; ++j) units += (*track.mains)[static_cast<std::size_t>(j)].blockLength;
            return units / track.timeScale * 1000.0;
        };
        const float line = SceneConst::PanDingXianZ();
        std::map<const BlockBase*, std::pair<int, float>> last;  // block -> (entry, z) a frame ago
        double early = 1e9, late = -1e9;
        int crossed = 0;
        for (int i = 0; i < 30 * 60 && game.State() == GameState::BlockRun; ++i) {
            g.game().Frames(1);
            const double heard = track.runClock.heard().PositionMs();
            for (const BlockBase* b : track.Blocks) {
                if (!b->IsActive() || b->entity_Type() != Entity_Type::Block || b->length <= 0) continue;
                const float z = b->_Pos().z;
                auto it = last.find(b);
                if (it != last.end() && it->second.first == b->Index() && it->second.second > line && z <= line) {
                    const double lag = heard - noteMs(b->Index());
                    early = std::min(early, lag);
                    late = std::max(late, lag);
                    ++crossed;
                }
                last[b] = {b->Index(), z};
            }
        }
        EXPECT_GT(crossed, 20) << "offset " << offset;
        EXPECT_GE(early, -0.5) << "offset " << offset;
        EXPECT_LE(late, kFrameMs + 0.5) << "offset " << offset;
        std::printf("offset %+.0f ms: %d blocks crossed the line %.2f to %.2f ms after their notes were heard\n",
                    offset, crossed, early, late);
    }
}
