#include <gtest/gtest.h>

#include <vector>

#include "core/PoolMgr.h"
#include "engine/log.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/entities/Blocks.h"
#include "gameplay/entities/Bombs.h"
#include "tests/gameplay/track_fixture.h"

using track_test::TrackGame;

// The sideways sweep: it starts towards larger x, turns after the step that passes a bound,
// and the track's edges bound it too.
TEST(Entities, SidewaysSweep) {
    struct Case {
        float start, end;
        std::vector<float> xs;  // after each 0.3 s step
    };
    // MoveTime 2: a sweep across takes 1 s, so |end - start| units a second.
    const Case cases[] = {
        {25, 25, {25, 25, 25}},  // no distance: no motion
        {24.3f, 25.7f, {24.72f, 25.14f, 25.56f, 25.98f, 25.56f, 25.14f}},
        {25.7f, 24.3f, {26.12f, 25.70f, 25.28f, 24.86f, 24.44f, 24.02f, 24.44f}},  // end below start
        {23.0f, 27.0f, {24.2f, 25.4f, 26.6f, 25.4f, 24.2f, 23.0f, 24.2f}},         // turns at the edges
    };
    for (const Case& c : cases) {
        TrackGame g;
        BlockLogic::Instance().MoveTime = 2;
        auto* b = static_cast<BlockBase*>(PoolMgr::Get(PoolType::Block_Blue));
        b->isMiss = true;
        b->Init(16, 20, 3, true, c.start, c.end);
        EXPECT_FALSE(b->isMiss);
        b->SetPosition({c.start, 0, 40});
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            b->Move(0.3f);
            EXPECT_NEAR(b->_Pos().x, c.xs[i], 1e-4) << c.start << " -> " << c.end << ", step " << i;
        }
        EXPECT_EQ(b->_Pos().z, 40);
    }
}

// A bomb beside a moving block keeps its offset to it, and keeps its last x once the block
// has gone back to its pool; z of exactly 1.8 counts as arrived.
TEST(Entities, BombFollowAndArrival) {
    TrackGame g;
    BlockLogic::Instance().MoveTime = 2;
    auto* block = static_cast<BlockBase*>(PoolMgr::Get(PoolType::Block_Red));
    block->Init(16, 20, 0, true, 24.3f, 23.6f);
    block->SetPosition({24.3f, 0, 1.8f});
    EXPECT_TRUE(block->CheckDis());
    auto* bomb = static_cast<BombBase*>(PoolMgr::Get(PoolType::Bomb));
    bomb->Init(16, 20, 25.7f);
    bomb->SetPosition({25.7f, 0, 1.81f});
    EXPECT_FALSE(bomb->CheckDis());
    bomb->SetWithBlock(block);
    block->Move(0.5f);
    bomb->UpdateCanMove();
    EXPECT_NEAR(bomb->_Pos().x, 25.7f + (block->_Pos().x - 24.3f), 1e-5);
    const float last = bomb->_Pos().x;
    PoolMgr::Reset(block);
    bomb->UpdateCanMove();
    EXPECT_EQ(bomb->_Pos().x, last);
    EXPECT_EQ(block->_Pos(), EntityBase::ParkPos);
    EXPECT_EQ(block->StartPos, 24.3f);  // fields stay until the next Init
    // The pool hands the same object out as a new moving block: the bomb does not follow it.
    BlockBase* again = nullptr;
    for (int i = 0; i < 64 && again != block; ++i) again = static_cast<BlockBase*>(PoolMgr::Get(PoolType::Block_Red));
    ASSERT_EQ(again, block);
    again->Init(16, 20, 7, true, 23.6f, 26.4f);
    again->SetPosition({23.6f, 0, 40});
    again->Move(0.5f);
    bomb->UpdateCanMove();
    EXPECT_EQ(bomb->_Pos().x, last);
    PoolMgr::Reset(bomb);
    EXPECT_FALSE(bomb->CanMove);
}

// Every track entity builds from its own template (a bad or missing one is an error line and
// an empty object named after the kind).
TEST(Entities, EveryKindBuildsFromItsTemplate) {
    TrackGame g({}, {{"logEnabled", true}});
    const std::size_t mark = eng::Log::history().size();
    for (int t = static_cast<int>(PoolType::Block_Blue); t <= static_cast<int>(PoolType::Galaxy); ++t) {
        const auto type = static_cast<PoolType>(t);
        if (type == PoolType::Bullet) continue;  // the gun is not pooled
        auto* e = dynamic_cast<EntityBase*>(PoolMgr::Get(type));
        ASSERT_NE(e, nullptr) << PoolTypeName(type);
        EXPECT_EQ(e->poolType(), type);
        const std::string path = PoolTemplatePath(type);
        EXPECT_EQ(e->_GamObj()->name(), path.substr(path.rfind('/') + 1)) << PoolTypeName(type);
        EXPECT_GT(e->_GamObj()->childCount() + e->_GamObj()->components().size(), 1u) << PoolTypeName(type);
    }
    for (std::size_t i = mark; i < eng::Log::history().size(); ++i)
        EXPECT_NE(eng::Log::history()[i].level, eng::LogLevel::Error) << eng::Log::history()[i].text;
}
