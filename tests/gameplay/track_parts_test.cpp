// The track's spawner and its arrival and judgement, without a game: counters and scripted
// draws in, decisions out.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "gameplay/TrackJudge.h"
#include "gameplay/TrackSpawner.h"
#include "tests/gameplay/scripted_draws.h"

namespace {

using track_test::Scripted;

TEST(TrackSpawner, AMoveComesWhenItsPeriodComesRound) {
    struct Case {
        const char* what;
        int lane, count, period;
        std::deque<int> draws;
        bool moving;
        int endLane, countAfter;
    } cases[] = {
        {"before the period: no draw", 2, 0, 3, {}, false, 2, 1},
        {"the period's block draws its target", 2, 2, 3, {0}, true, 0, 0},
        {"a near draw heads for the far edge", 1, 2, 3, {2}, true, 4, 0},
        {"a count carried over a longer period still moves", 4, 7, 3, {4}, true, 0, 0},
        {"no period: never", 0, 99, 0, {}, false, 0, 100},
    };
    for (const Case& c : cases) {
        Scripted rng{c.draws};
        const spawn::MovePlan p = spawn::PlanMove(c.lane, c.count, c.period, rng);
        EXPECT_EQ(p.moving, c.moving) << c.what;
        EXPECT_EQ(p.endLane, c.endLane) << c.what;
        EXPECT_EQ(p.moveBlockCount, c.countAfter) << c.what;
        EXPECT_TRUE(rng.draws.empty()) << c.what;
    }
}

TEST(TrackSpawner, ABombsChanceIsTheDifficultyLevelOutOfEleven) {
    struct Case {
        const char* what;
        int blockLane;
        float difficulty;
        std::deque<int> draws;
        bool spawn;
        int lane;
    } cases[] = {
        {"level 0 takes only a 0", 0, 0, {0, 3}, true, 3},
        {"level 0 refuses a 1, drawing no lane", 0, 0, {1}, false, 0},
        {"level 10 takes every draw", 4, 10, {10, 1}, true, 1},
        {"level 5 refuses a 6", 2, 5, {6}, false, 0},
        {"the lane keeps off the block", 2, 5, {5, 1}, true, 4},
    };
    for (const Case& c : cases) {
        Scripted rng{c.draws};
        const spawn::BombPlan p = spawn::PlanBomb(c.blockLane, c.difficulty, rng);
        EXPECT_EQ(p.spawn, c.spawn) << c.what;
        if (c.spawn) {
            EXPECT_EQ(p.lane, c.lane) << c.what;
        }
        EXPECT_TRUE(rng.draws.empty()) << c.what;
    }
}

TEST(TrackSpawner, ALongEntryGetsATailOfHeadBodyAndEnd) {
    using P = LongBlockParts;
    struct Case {
        int blockLength;
        float heightScale;
        int count;
        std::vector<P> parts;
    } cases[] = {
        {16, 4, 1, {}},         // half a beat or less: no tail
        {32, 3.9f, 3, {}},      // floor(1 beat × 3.9): too short for a piece
        {32, 4, 4, {P::Head}},  // one piece: the head
        {48, 4, 6, {P::Head, P::End}},
        {96, 3, 9, {P::Head, P::Body, P::End}},  // four pairs, less one
        {160, 3.2f, 16, {P::Head, P::Body, P::Body, P::Body, P::Body, P::Body, P::End}},
        {64, 2.49f, 4, {P::Head}},  // 4.98 floors to 4
    };
    for (const Case& c : cases) {
        const int count = spawn::LongBlockCount(c.blockLength, 16, 32, c.heightScale);
        EXPECT_EQ(count, c.count) << c.blockLength << " × " << c.heightScale;
        const int pieces = spawn::TailPieces(count);
        std::vector<P> parts;
        for (int i = 0; i < pieces; ++i) parts.push_back(spawn::PiecePart(i, pieces));
        EXPECT_EQ(parts, c.parts) << c.blockLength << " × " << c.heightScale;
    }
}

TEST(TrackSpawner, TheColourStepsRunUpAndDownEveryChangeCountBlocks) {
    struct Case {
        int changeCount, blocks;
        std::vector<int> steps;  // the step after each changeCount-th block
    } cases[] = {
        {32, 32 * 7, {1, 2, 1, 0, 1, 2, 1}},
        {1, 5, {1, 2, 1, 0, 1}},
        {9999999, 500, {}},  // colour changes switched off
    };
    for (const Case& c : cases) {
        spawn::ColourRun run;
        std::vector<int> steps;
        for (int i = 1; i <= c.blocks; ++i) {
            run = spawn::NextColour(run, c.changeCount);
            if (run.nowColorBlock == 0) steps.push_back(run.blockColorIndex);
            EXPECT_GE(run.blockColorIndex, 0);
            EXPECT_LE(run.blockColorIndex, 2);
        }
        EXPECT_EQ(steps, c.steps) << c.changeCount;
    }
}

// A block placed when the run clock reads t reaches the judgement line at its note time,
// whatever its speed and however late the spawn came.
TEST(TrackJudge, ABlockReachesTheJudgementLineAtItsNoteTime) {
    struct Case {
        float lineZ, speed, noteSec;
        int clockMs;
        float z;  // where it starts
    } cases[] = {
        {4.6f, 20, 5, 0, 104.6f},   // the usual lead: 5 s out
        {4.6f, 20, 5, 250, 99.6f},  // a late spawn starts nearer
        {4.6f, 37.5f, 61.25f, 56250, 192.1f},
        {4.6f, 10, 2, 2000, 4.6f},  // spawned on its time: on the line
    };
    for (const Case& c : cases) {
        const float z = judge::SpawnZ(c.lineZ, c.speed, c.noteSec, c.clockMs);
        EXPECT_NEAR(z, c.z, 1e-3) << c.noteSec;
        EXPECT_NEAR(judge::ArrivalMs(z, c.lineZ, c.speed, c.clockMs), c.noteSec * 1000.0, 0.05) << c.noteSec;
    }
}

TEST(TrackJudge, TheStrikeWindowIncludesItsEdgesAndIgnoresHeight) {
    const judge::Window w;  // −1 to 1.5 along the track, 0.7 across
    struct Case {
        eng::Vec3 tip, entity;
        bool hit;
    } cases[] = {
        {{25, 0, 10}, {25, 0, 10}, true},     {{25, 0, 9}, {25, 0, 10}, true},      // the entity 1 ahead of the tip
        {{25, 0, 8.9f}, {25, 0, 10}, false},  {{25, 0, 11.5f}, {25, 0, 10}, true},  // 1.5 behind
        {{25, 0, 11.6f}, {25, 0, 10}, false}, {{0.7f, 0, 10}, {0, 0, 10}, true},    // 0.7 across
        {{-0.75f, 0, 10}, {0, 0, 10}, false}, {{25, 9, 10}, {25, -3, 10}, true},    // heights are not compared
    };
    for (const Case& c : cases) EXPECT_EQ(judge::Strikes(c.tip, c.entity, w), c.hit) << c.tip.x << "," << c.tip.z;
}

TEST(TrackJudge, WhatAMissDoes) {
    using E = judge::MissEffect;
    struct Case {
        bool longBlock;
        LongBlockParts part;
        bool breaksCombo, slowsDown;
        E effect;
    } cases[] = {
        {false, LongBlockParts::Head, true, true, E::Fresh},  // a plain block (part unused)
        {true, LongBlockParts::Head, true, true, E::OverOld},
        {true, LongBlockParts::Body, false, false, E::OverOld},
        {true, LongBlockParts::End, false, false, E::Hide},
    };
    for (const Case& c : cases) {
        const judge::MissOutcome o = judge::OnMiss(c.longBlock, c.part);
        EXPECT_EQ(o.breaksCombo, c.breaksCombo) << static_cast<int>(c.part);
        EXPECT_EQ(o.slowsDown, c.slowsDown) << static_cast<int>(c.part);
        EXPECT_EQ(o.effect, c.effect) << static_cast<int>(c.part);
    }
}

}  // namespace
