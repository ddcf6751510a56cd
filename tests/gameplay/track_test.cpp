#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/AppSet.h"
#include "core/PoolMgr.h"
#include "engine/log.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/entities/Blocks.h"
#include "gameplay/entities/Bombs.h"
#include "gameplay/entities/Galaxy.h"
#include "tests/gameplay/track_fixture.h"

using track_test::kDouble;
using track_test::kExpert;
using track_test::kKeepLane;
using track_test::kPlain;
using track_test::Repeat;
using track_test::TrackGame;

namespace {
int LaneOf(const BlockLogic& t, float x) {
    for (int i = 0; i < 5; ++i)
        if (t.posXs[i] == x) return i;
    return -1;
}
bool Logged(const std::string& text) {
    for (const auto& l : eng::Log::history())
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
}  // namespace

// Speed is 13.333333 x newBpm / 60 whatever the map's tempo; a note longer than half a beat
// trails floor(beats x units per beat) / 2 - 1 pieces, 2 x speedScale apart.
TEST(Track, BlockSpeedAndTails) {
    struct Case {
        int song;
        std::string note;  // one note
        float speed;
        int pieces;
        float seconds;  // the note's duration
    };
    const Case cases[] = {
        {kPlain, "a1[J]", 26.666666f, 5, 0.5f},      // 32 units: count 13, half 6
        {kPlain, "a1[KO]", 26.666666f, 2, 0.2656f},  // 17 units: count 7, half 3
        {kPlain, "a1[K]", 26.666666f, 0, 0.25f},     // 16 units: no tail
        {kDouble, "a1[J]", 53.333332f, 12, 0.5f},    // twice the speed, twice the tail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note + " on " + std::to_string(c.song));
        TrackGame g;
        BlockLogic& t = g.Prepare(c.song, c.note + ",empty[J]");
        t.bombCirculationCount = 1000;
        t.CreateABlock();
        ASSERT_EQ(t.Blocks.size(), static_cast<std::size_t>(1 + c.pieces));
        const BlockBase* block = t.Blocks[0];
        EXPECT_NEAR(block->moveSpeed, c.speed, 1e-3);
        EXPECT_EQ(block->entity_Type(), Entity_Type::Block);
        // The first note's time is 0: it starts at the judgement line.
        EXPECT_FLOAT_EQ(block->_Pos().z, 4.6f);
        for (int i = 0; i < c.pieces; ++i) {
            auto* piece = static_cast<const LongBlock*>(t.Blocks[static_cast<std::size_t>(i + 1)]);
            EXPECT_EQ(piece->entity_Type(), Entity_Type::LongBlock);
            EXPECT_FLOAT_EQ(piece->_Pos().z - block->_Pos().z, 2.0f * static_cast<float>(i + 1));
            EXPECT_EQ(piece->_Pos().x, block->_Pos().x);
            const LongBlockParts part =
                i == 0 ? LongBlockParts::Head : (i == c.pieces - 1 ? LongBlockParts::End : LongBlockParts::Body);
            EXPECT_EQ(piece->part, part);
        }
        EXPECT_EQ(t.counters.tailPieces, c.pieces);
        // Note times follow the map's tempo (64 units a second at 120 bpm), never newBpm.
        EXPECT_NEAR(t.songPlayTime, c.seconds, 1e-4);
    }
}

// After a quarter-beat note the next block keeps its lane; with interval 0 a note straight
// after a note keeps it, a note after a rest moves to another lane at most two away.
TEST(Track, LaneRules) {
    struct Case {
        int song;
        std::string entries;  // three entries; the lanes of the first and last notes compared
        bool sameLane;
    };
    const Case cases[] = {
        {kPlain, "a1[L],empty[O],a1[K]", true},      // after a length-8 note
        {kKeepLane, "a1[K],empty[O],a1[K]", false},  // rest before: CsvLogic, gap 1 out of range: any lane
        {kKeepLane, "a1[K],a1[K],a1[K]", true},      // note after note
        {kKeepLane, "a1[K],empty[K],a1[K]", false},  // after a rest of 16 (in range): a near lane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries + " on " + std::to_string(c.song));
        std::set<int> deltas;
        for (int seed = 1; seed <= 40; ++seed) {
            TrackGame g;
            eng::Random::Seed(static_cast<std::uint64_t>(seed));
            BlockLogic& t = g.Prepare(c.song, c.entries);
            t.bombCirculationCount = 1000;
            t.CreateABlock();
            t.CreateABlock();
            t.CreateABlock();
            const int first = LaneOf(t, t.Blocks.front()->StartPos);
            const int last = LaneOf(t, t.Blocks.back()->StartPos);
            ASSERT_GE(first, 0);
            ASSERT_GE(last, 0);
            deltas.insert(last - first);
        }
        if (c.sameLane) {
            EXPECT_EQ(deltas, (std::set<int>{0}));
        } else if (c.entries == "a1[K],empty[K],a1[K]") {
            for (int d : deltas) EXPECT_TRUE(d != 0 && std::abs(d) <= 2) << d;
        } else {
            EXPECT_GT(deltas.size(), 2u);  // anywhere
        }
    }
}

// The first entry of a run has no entry before it: with a block left from an earlier run it
// takes the rule for no previous block (any lane) and never reads before the list.
TEST(Track, FirstEntryAfterAnEarlierRunTakesAnyLane) {
    std::set<int> lanes;
    for (int seed = 1; seed <= 40; ++seed) {
        TrackGame g({}, {{"logEnabled", true}});
        eng::Random::Seed(static_cast<std::uint64_t>(seed));
        BlockLogic& t = g.Prepare(kKeepLane, "a1[K],a1[K]");
        t.bombCirculationCount = 1000;
        t.CreateABlock();
        t.PrepareBlock(kKeepLane);  // the next run of the same song; lastBlock stays
        t.CreateABlock();
        ASSERT_NE(t.lastBlock, nullptr);
        lanes.insert(LaneOf(t, t.Blocks.front()->StartPos));
        EXPECT_FALSE(Logged(" 传入值错误  "));
    }
    EXPECT_EQ(lanes.size(), 5u);
}

// Bomb lanes by block lane: never the block's lane nor beside it, every allowed lane drawn.
TEST(Track, BombsNeverInOrBesideTheBlocksLane) {
    TrackGame g;
    BlockLogic& t = BlockLogic::Instance();
    const std::set<int> allowed[5] = {{2, 3, 4}, {3, 4}, {0, 4}, {0, 1}, {0, 1, 2}};
    for (int lane = 0; lane < 5; ++lane) {
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) seen.insert(t.GetBombOffest(lane));
        EXPECT_EQ(seen, allowed[lane]) << "block lane " << lane;
    }
    // Through the spawn path: with the bomb level at 10 every attempt makes a bomb.
    BlockLogic& run = g.Prepare(kPlain, Repeat("a1[K]", 60));
    run.bombCirculationCount = 1;
    run.difficultyScale = 10;
    for (int i = 0; i < 60; ++i) run.CreateABlock();
    EXPECT_EQ(run.Bombs.size(), 60u);
    EXPECT_EQ(run.counters.bombsSpawned, 60);
    for (const BombBase* b : run.Bombs) {
        const BlockBase* block = nullptr;
        for (const BlockBase* bl : run.Blocks)
            if (bl->_Pos().z == b->_Pos().z) block = bl;
        ASSERT_NE(block, nullptr);
        EXPECT_GE(std::abs(LaneOf(run, b->StartPos) - LaneOf(run, block->StartPos)), 2);
        EXPECT_EQ(b->entity_Type(), Entity_Type::HumanSkeleton);  // no old-style scene is loaded
    }
}

// The tutorial ends spawning with its 129th block and makes no bombs.
TEST(Track, TutorialEndsAt129BlocksWithoutBombs) {
    TrackGame g(true);
    BlockLogic& t = g.Prepare(kPlain, Repeat("a1[K]", 200));
    t.bombCirculationCount = 1;
    t.difficultyScale = 10;
    while (!t.End) t.CreateABlock();
    EXPECT_EQ(t.createBlockCount, 129);
    EXPECT_TRUE(t.Bombs.empty());
    EXPECT_TRUE(static_cast<const Block*>(t.Blocks.back())->IsEnd);
    EXPECT_FALSE(static_cast<const Block*>(t.Blocks[127])->IsEnd);
}

// Maps that cannot fill the run: no note at all, or entries that end early. Spawning stops at
// the end of the list and the run still ends by the clock.
TEST(Track, ShortOrEmptyMapsEndByTheClock) {
    for (const char* entries : {"empty[G],empty[G]", "a1[K],empty[K],a1[K]"}) {
        SCOPED_TRACE(entries);
        TrackGame g;
        BlockLogic& t = g.Prepare(kPlain, entries);
        t.bombCirculationCount = 1000;
        t.audioLenth = 20000;
        GameLogic::Instance().SetState(GameState::BlockRun);
        g.game().RunMs(21000);
        EXPECT_TRUE(t.End);
        EXPECT_EQ(t.currentIndex, static_cast<int>(t.mains->size()));
        EXPECT_EQ(GameLogic::Instance().State(), GameState::GoldRun);
    }
}

// Stars at each third; the galaxy flies 1350 units in 6.75 s, then is parked; the third star
// and the lowest memory class show none.
TEST(Track, StarsAndGalaxy) {
    TrackGame g;
    BlockLogic& t = BlockLogic::Instance();
    GameRunData& run = GameRunData::Instance();
    t.audioLenth = 3000;
    t.blockPlayTime = 999;
    t.UpdateProgress();
    EXPECT_EQ(run.nowstarCount(), 0);
    EXPECT_FALSE(t.GalaxyMove);
    t.blockPlayTime = 1000;
    t.UpdateProgress();
    EXPECT_EQ(run.nowstarCount(), 1);
    ASSERT_TRUE(t.GalaxyMove);
    ASSERT_NE(t._Galaxy, nullptr);
    EXPECT_EQ(t._Galaxy->_Pos(), (eng::Vec3{25, 0, 350}));
    for (int i = 0; i < 26; ++i) t.GalaxyMoveAction(0.25f);
    EXPECT_TRUE(t.GalaxyMove);
    EXPECT_FLOAT_EQ(t._Galaxy->_Pos().z, -950);
    t.GalaxyMoveAction(0.25f);  // 6.75 s: at -1000, parked
    EXPECT_FALSE(t.GalaxyMove);
    EXPECT_EQ(t._Galaxy->_Pos(), (eng::Vec3{-5000, 5000, 0}));

    t.blockPlayTime = 3000;
    t.UpdateProgress();
    EXPECT_EQ(run.nowstarCount(), 3);
    EXPECT_FALSE(t.GalaxyMove);

    run.SetStar(1);
    AppSet::memorySize = MemorySize::LessOne;
    t.blockPlayTime = 2000;
    t.UpdateProgress();
    EXPECT_EQ(run.nowstarCount(), 2);
    EXPECT_FALSE(t.GalaxyMove);
}

// A block that reaches the player is a miss: marked, pooled, the combo reset; one per frame.
TEST(Track, ArrivalIsAMiss) {
    TrackGame g;
    BlockLogic& t = g.Prepare(kPlain, "a1[K],a1[K],empty[J]");
    t.bombCirculationCount = 1000;
    t.CreateABlock();
    t.CreateABlock();
    ASSERT_EQ(t.Blocks.size(), 2u);
    BlockBase* first = t.Blocks[0];
    BlockBase* second = t.Blocks[1];
    first->SetPosition({first->_Pos().x, 0, 1.8f});
    second->SetPosition({second->_Pos().x, 0, 1.0f});
    PlayerLogic::Instance().combo = 7;
    t.MoveLogic(0);
    EXPECT_TRUE(first->isMiss);
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(second->isMiss);  // the next one arrives on the next pass
    EXPECT_EQ(PlayerLogic::Instance().combo, 0);
    EXPECT_TRUE(t.SpeedCutSwitch);
    EXPECT_EQ(t.counters.misses, 1);
    t.MoveLogic(0);
    EXPECT_TRUE(second->isMiss);
    EXPECT_EQ(t.Blocks.size(), 1u);  // the first, pooled, dropped
    t.MoveLogic(0);
    EXPECT_TRUE(t.Blocks.empty());
    EXPECT_EQ(t.counters.misses, 2);
}

// Expert mode: every fourth block sweeps to a lane two or more away; a count carried over
// past a shorter period still gives the next block a sweep.
TEST(Track, MovingBlocksInExpertMode) {
    TrackGame g;
    BlockLogic& t = BlockLogic::Instance();
    t.SetDifficultyModel(DifficultyModel::Difficulty);
    g.Prepare(kExpert, Repeat("a1[K]", 12));
    t.bombCirculationCount = 1000;
    for (int i = 0; i < 12; ++i) t.CreateABlock();
    int moving = 0;
    for (std::size_t i = 0; i < t.Blocks.size(); ++i) {
        const BlockBase* b = t.Blocks[i];
        EXPECT_EQ(b->CanMove, i % 4 == 3) << i;
        if (!b->CanMove) continue;
        ++moving;
        EXPECT_GE(std::abs(LaneOf(t, b->EndPos) - LaneOf(t, b->StartPos)), 2);
        EXPECT_NEAR(b->moveXSpeed, std::fabs(b->EndPos - b->StartPos) / 1.0f, 1e-4);
    }
    EXPECT_EQ(moving, 3);
    EXPECT_EQ(t.counters.movingBlocks, 3);

    t.moveBlockCount = 9;  // left by a song with a longer period
    float endPos = t.posXs[2];
    EXPECT_TRUE(t.IsMove(endPos));
    EXPECT_EQ(t.moveBlockCount, 0);
}

// Colours change every 32 blocks: the last block of a colour is EndColor, the first FirstColor.
TEST(Track, ColourRuns) {
    TrackGame g;
    BlockLogic& t = g.Prepare(kPlain, Repeat("a1[K]", 100));
    t.bombCirculationCount = 1000;
    for (int i = 0; i < 96; ++i) t.CreateABlock();
    auto colorOf = [&](int i) { return t.Blocks[static_cast<std::size_t>(i)]->blockColor(); };
    EXPECT_EQ(colorOf(0), BlockColor::Pink);
    EXPECT_EQ(t.Blocks[0]->blockColorPos, BlockColorPos::FirstColor);
    EXPECT_EQ(t.Blocks[1]->blockColorPos, BlockColorPos::None);
    EXPECT_EQ(colorOf(30), BlockColor::Pink);
    EXPECT_EQ(t.Blocks[30]->blockColorPos, BlockColorPos::EndColor);
    EXPECT_EQ(colorOf(31), BlockColor::Red);
    EXPECT_EQ(t.Blocks[31]->blockColorPos, BlockColorPos::FirstColor);
    EXPECT_EQ(colorOf(63), BlockColor::Blue);
    EXPECT_EQ(colorOf(94), BlockColor::Blue);
    EXPECT_EQ(colorOf(95), BlockColor::Red);  // and back down
}
