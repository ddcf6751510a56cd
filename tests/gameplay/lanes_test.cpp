// The lane chooser and the bomb planner, without a game: scripted draws in, lanes out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "engine/random.h"
#include "gameplay/BombPlanner.h"
#include "gameplay/LaneChooser.h"
#include "tests/gameplay/scripted_draws.h"

namespace {

using track_test::Scripted;

TEST(LaneChooser, SpreadFromTable) {
    struct Case {
        // A last lane of -1 means there is no block before. Otherwise a draw more than two lanes
        // off is pulled back to two: last 0 with draw 4 gives 2, and last 1 with draw 4 gives 3.
        int last;
        std::deque<int> draws;
        int lane;
    } cases[] = {
        {-1, {3}, 3},                              // nothing before: the draw itself
        {0, {0}, 1},                               // the same lane at the left edge steps right
        {4, {4}, 3},                               // and at the right edge steps left
        {2, {2, 0}, 1},                            // in the middle a second draw picks the side
        {2, {2, 1}, 3}, {0, {4}, 2},               // too far: two lanes from the last
        {4, {0}, 2},    {1, {4}, 3}, {3, {1}, 1},  // two away is near enough
        {1, {0}, 0},
    };
    for (const Case& c : cases) {
        // The stream gets its own copy of the draws, so c.draws is still full when the failure
        // message reads its front. The empty check afterwards proves that the rule asked for the
        // second draw where one was scripted.
        Scripted rng{c.draws};
        EXPECT_EQ(lanes::SpreadFrom(c.last, rng), c.lane) << "last " << c.last << " draw " << c.draws.front();
        EXPECT_TRUE(rng.draws.empty());
    }
}

TEST(LaneChooser, SpreadNeverRepeatsNorJumpsOverTwoLanes) {
    // The fixed seed repeats the same sequence on every run, so a failure here can be reproduced.
    eng::RandomStream rng(42);
    for (int last = 0; last < lanes::kLanes; ++last)
        for (int k = 0; k < 200; ++k) {
            const int lane = lanes::SpreadFrom(last, rng);
            EXPECT_NE(lane, last);
            EXPECT_LE(std::abs(lane - last), 2);
        }
}

TEST(LaneChooser, NextLaneTable) {
    lanes::Before after;  // a block in lane 1 before, a difficulty row, not the first entry
    after.hasLast = true;
    after.lastLane = 1;
    after.hasRow = true;
    after.intervalMin = 10;
    after.intervalMax = 20;
    after.gap = 16;
    struct Case {
        const char* what;
        lanes::Before b;
        std::deque<int> draws;
        int lane;
    } cases[] = {
        {"first block of the run: anywhere", lanes::Before{}, {4}, 4},
        {"after a short block: its lane, no draw",
         [&] {
             // Each lambda changes a copy, so the shared starting case stays as it was for the
             // rows after it.
             auto b = after;
             b.lastIsShort = true;
             return b;
         }(),
         {},
         1},
        {"after a long block's piece: spread",
         [&] {
             auto b = after;
             b.lastIsLong = true;
             // The gap of 16 lies within 100, which alone would keep lane 1 without a draw.
             // Getting lane 3 shows that the long-block rule is asked first.
             b.interval = 100;
             return b;
         }(),
         {3},
         3},
        {"first entry of the map: anywhere",
         [&] {
             auto b = after;
             b.first = true;
             // Keeping the lane would also give 1 here, but it would leave the scripted draw
             // unused, and the check for leftovers would fail.
             b.interval = 100;
             return b;
         }(),
         {1},
         1},
        {"no interval, gap in the band: spread",
         [&] {
             auto b = after;
             // Gap 16 lies between 10 and 20, so the lane spreads from 1: the first draw repeats
             // lane 1 and the second, a 1, steps right to 2.
             b.interval = -1;
             return b;
         }(),
         {1, 1},
         2},
        {"no interval, gap outside the band: anywhere",
         [&] {
             auto b = after;
             b.interval = -1;
             // A gap of 30 is over the maximum of 20, so the draw stands even though it repeats
             // the last lane.
             b.gap = 30;
             return b;
         }(),
         {1},
         1},
        {"no row at all: anywhere",
         [&] {
             auto b = after;
             b.hasRow = false;
             b.interval = 100;
             return b;
         }(),
         {1},
         1},
        {"interval 0 after a note: same lane",
         [&] {
             auto b = after;
             b.interval = 0;
             b.previousIsNote = true;
             return b;
         }(),
         {},
         1},
        {"interval 0 after a rest: by gap",
         [&] {
             auto b = after;
             b.interval = 0;
             return b;
         }(),
         {3},
         3},
        {"gap within the interval: same lane",
         [&] {
             auto b = after;
             // Gap and interval are both 16: the limit itself still counts as within.
             b.interval = 16;
             return b;
         }(),
         {},
         1},
        {"gap over the interval: by gap",
         [&] {
             auto b = after;
             // Gap 16 exceeds 8 but is inside the band, so the lane spreads: draw 4 is three lanes
             // from 1 and is pulled back to 3.
             b.interval = 8;
             return b;
         }(),
         {4},
         3},
    };
    for (const Case& c : cases) {
        Scripted rng{c.draws};
        EXPECT_EQ(lanes::NextLane(c.b, rng), c.lane) << c.what;
        EXPECT_TRUE(rng.draws.empty()) << c.what << ": draws left over";
    }
}

TEST(LaneChooser, MoveTargetIsTwoLanesAwayOrTheFarEdge) {
    struct Case {
        // A draw at least two lanes away is the target itself, as in lane 4 with draw 1. For a
        // nearer draw the edge follows the draw and not the lane: 1 and 2 give 4, 3 and 4 give 0.
        // Lane 3 with draw 2 therefore ends at 4.
        int lane, draw, target;
    } cases[] = {{0, 2, 2}, {0, 1, 4}, {2, 3, 0}, {2, 2, 4}, {4, 4, 0}, {4, 1, 1}, {3, 2, 4}};
    for (const Case& c : cases) {
        Scripted rng{{c.draw}};
        EXPECT_EQ(lanes::MoveTarget(c.lane, rng), c.target) << "lane " << c.lane << " draw " << c.draw;
    }
}

TEST(BombPlanner, TheBombNeverSharesTheBlocksLane) {
    eng::RandomStream rng(7);
    for (int lane = 0; lane < 5; ++lane)
        for (int k = 0; k < 200; ++k) {
            const int bomb = bombs::BombLane(lane, rng);
            EXPECT_NE(bomb, lane);
            EXPECT_GE(bomb, 0);
            EXPECT_LT(bomb, 5);
        }
}

TEST(BombPlanner, PlanMoveTable) {
    struct Case {
        // Three or more lanes apart, the block ends two lanes short of the bomb on its own side: 0
        // against 3 gives 1. Exactly two apart, follow is set and the block changes places within
        // its outer pair: 0 goes to 1, 1 to 0, 3 to 4 and 4 to 3.
        int block, bomb;
        bool follow;
        int end;
    } cases[] = {
        {0, 3, false, 1}, {0, 4, false, 2}, {4, 0, false, 2}, {4, 1, false, 3},  // far apart: beside the bomb
        {0, 2, true, 1},  {1, 3, true, 0},  {3, 1, true, 4},  {4, 2, true, 3},   // near: the far edge
    };
    for (const Case& c : cases) {
        const bombs::MovingBlockPlan p = bombs::PlanMove(c.block, c.bomb);
        EXPECT_EQ(p.follow, c.follow) << c.block << " / " << c.bomb;
        EXPECT_EQ(p.endLane, c.end) << c.block << " / " << c.bomb;
    }
}

}  // namespace
