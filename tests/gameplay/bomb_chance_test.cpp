// The bomb chance level follows the player's lifetime plays, counted at each run's
// preparation in the analytics record: one more level per play, certain from ten on.
#include <gtest/gtest.h>

#include "data/LogEventData.h"
#include "tests/gameplay/track_fixture.h"

using namespace track_test;

TEST(BombChance, RisesOverTheFirstTenPlays) {
    TrackGame g;
    BlockLogic& track = BlockLogic::Instance();
    for (int play = 1; play <= 11; ++play) {
        SCOPED_TRACE(play);
        track.PrepareBlockAndSong(2016);
        track.SetbombCirculationCount(2016);
        EXPECT_EQ(LogEventDataCtrl::Instance().Data().playCount, play);
        EXPECT_FLOAT_EQ(track.difficultyScale, static_cast<float>(std::min(play, 10)));
    }
}
