#include <gtest/gtest.h>

#include <vector>

#include "core/CommonComs.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GoldLogic.h"
#include "gameplay/UIGoldLogic.h"
#include "gameplay/entities/Gold.h"
#include "gameplay/entities/UIGold.h"
#include "tests/gameplay/track_fixture.h"

using track_test::TrackGame;

namespace {
std::vector<float> CoinXs() {
    std::vector<float> xs;
    for (const Gold* g : GoldLogic::Instance().Golds) xs.push_back(g->_Pos().x);
    return xs;
}
}  // namespace

// The zigzag runs 24 … 26 and back, and the next coin run continues where the last stopped.
TEST(Coins, ZigzagContinuesAcrossRuns) {
    TrackGame g;
    GoldLogic& gold = GoldLogic::Instance();
    gold.StartGold();
    EXPECT_EQ(GameLogic::Instance().State(), GameState::GoldRun);
    EXPECT_EQ(CoinXs(), (std::vector<float>{24, 24.5f, 25, 25.5f, 26}));
    EXPECT_EQ(gold.Golds.back()->_Pos(), (eng::Vec3{26, 0.5f, 72}));
    gold.ClearGold();
    gold.StartGold();
    EXPECT_EQ(CoinXs(), (std::vector<float>{25.5f, 25, 24.5f, 24, 24.5f}));
}

// Uncaught coins pass the player and cost nothing; the coin run ends when all 50 have been
// placed and gone, and the track then ends the run.
TEST(Coins, CoinRunEndsWhenAllFiftyAreGone) {
    TrackGame g;
    GoldLogic& gold = GoldLogic::Instance();
    BlockLogic::Instance().audioLenth = 0;
    GameLogic::Instance().SetState(GameState::BlockRun);
    gold.ReadyGold();
    g.game().Frames(1);  // the clock is past the run length: the coin run starts
    EXPECT_EQ(GameLogic::Instance().State(), GameState::GoldRun);
    int most = 0;
    for (int i = 0; i < 60 * 10 && GameLogic::Instance().State() == GameState::GoldRun; ++i) {
        g.game().Frames(1);
        most = std::max(most, gold.allreadyCreate);
    }
    EXPECT_EQ(most, 50);
    EXPECT_EQ(gold.goldState, GoldLogic::GoldState::End);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::Wind);
    EXPECT_TRUE(gold.Golds.empty());
}

// A burst: six images created 0.05 s apart fade in and burst out, hover from 0.2 s, fly to the
// counter from 0.5 s, and when the last has landed the callback runs and menus resume.
TEST(Coins, BurstPhases) {
    TrackGame g;
    UIGoldLogic& burst = UIGoldLogic::Instance();
    GameLogic::Instance().SetState(GameState::Account);
    int finished = 0;
    burst.InitUIGold({0, -300}, [&] { ++finished; });
    EXPECT_EQ(GameLogic::Instance().State(), GameState::UIGoldPlay);
    ASSERT_NE(CommonComs::CanMoveImage, nullptr);
    EXPECT_TRUE(CommonComs::CanMoveImage->enabled());
    g.game().RunMs(100);
    EXPECT_EQ(burst.goldState, UIGoldLogic::State::First);
    EXPECT_GE(burst.goldList.size(), 2u);
    const UIGold* first = burst.goldList.front();
    EXPECT_GT(first->alpha, 0.5f);
    EXPECT_EQ(first->State, UIGold::MoveState::First);
    g.game().RunMs(200);  // 0.3 s
    EXPECT_EQ(burst.goldState, UIGoldLogic::State::Second);
    EXPECT_EQ(burst.goldList.size(), 6u);
    EXPECT_EQ(first->State, UIGold::MoveState::Sencond);
    EXPECT_FLOAT_EQ(first->alpha, 1.0f);
    g.game().RunMs(300);  // 0.6 s
    EXPECT_EQ(burst.goldState, UIGoldLogic::State::Third);
    EXPECT_EQ(first->State, UIGold::MoveState::Third);
    EXPECT_EQ(first->TargetPos, burst.targetPos);
    g.game().RunMs(2000);
    EXPECT_TRUE(burst.goldList.empty());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::Wind);
    EXPECT_FALSE(CommonComs::CanMoveImage->enabled());
}
