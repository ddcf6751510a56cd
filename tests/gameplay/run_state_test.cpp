#include <gtest/gtest.h>

#include <string>

#include "data/UserData.h"
#include "engine/input.h"
#include "engine/log.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/entities/Bombs.h"
#include "tests/gameplay/track_fixture.h"

using track_test::kPlain;
using track_test::Repeat;
using track_test::TrackGame;

namespace {
bool Logged(const std::string& text) {
    for (const auto& l : eng::Log::history())
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

// A run in BlockRun that will not end by itself during the test.
void Running() {
    BlockLogic::Instance().audioLenth = 1000000;
    GameLogic::Instance().SetState(GameState::BlockRun);
}
}  // namespace

// The coins a run pays, by both formulas (integer division).
TEST(RunData, CoinsPaid) {
    struct Case {
        int stars, score, coins;
        DifficultyModel model;
        int coinGt;
        int paid;
    };
    const Case cases[] = {
        {2, 245, 7, DifficultyModel::None, 1, 51},        // 7 + 20 + 245 / 10
        {2, 245, 7, DifficultyModel::None, 0, 67},        // 7 + 2 x 30
        {0, 245, 7, DifficultyModel::None, 99, 7},        // no stars: just the coins hit
        {0, 245, 0, DifficultyModel::Difficulty, 1, 49},  // expert: 245 / 5
        {3, 9, 0, DifficultyModel::None, 1, 30},
    };
    for (const Case& c : cases) {
        TrackGame g;
        UserDataCtrl::Instance().data().CoinGt = c.coinGt;
        BlockLogic::Instance().m_DifficultyModel = c.model;
        GameRunData& run = GameRunData::Instance();
        run.SetStar(c.stars);
        run.Addsorce(c.score);
        for (int i = 0; i < c.coins; ++i) run.AddHitGold();
        EXPECT_EQ(run.FinallyGetGold(), c.paid) << c.stars << " stars, score " << c.score << ", CoinGt " << c.coinGt;
    }
}

// A bomb costs all the health: the run goes to Died through Pause; a revive restores it.
TEST(RunState, HealthAndGameOver) {
    TrackGame g;
    Running();
    GameRunData& run = GameRunData::Instance();
    GameLogic& game = GameLogic::Instance();
    run.LostHealth(3);
    EXPECT_EQ(run.health, 0);
    EXPECT_EQ(game.State(), GameState::Died);
    EXPECT_EQ(game.LastState(), GameState::Pause);
    run.RecoverHealth();
    EXPECT_EQ(run.health, 3);
    EXPECT_EQ(game.State(), GameState::Died);
    game.GameContinue();  // LastState Pause: the song resumes, the run goes on
    EXPECT_EQ(game.State(), GameState::BlockRun);
}

// A bomb struck in the tutorial or with Invincible on costs nothing.
TEST(RunState, BombsWithInvincible) {
    for (const bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "Invincible");
        TrackGame g(tutorial, {{"Invincible", !tutorial}});
        UserDataCtrl::Instance().data().FirstDied = 1;  // not the first bomb of a life
        BlockLogic& t = g.Prepare(kPlain, Repeat("a1[K]", 4));
        Running();
        t.bombCirculationCount = 1;
        t.difficultyScale = 10;
        t.CreateABlock();
        ASSERT_EQ(t.Bombs.size(), tutorial ? 0u : 1u);
        BombBase* bomb = tutorial ? static_cast<BombBase*>(PoolMgr::Get(PoolType::Bomb)) : t.Bombs.front();
        if (tutorial) t.Bombs.push_back(bomb);
        Bullet* gun = PlayerLogic::Instance().bullet();
        ASSERT_NE(gun, nullptr);
        bomb->SetPosition(gun->grandSonPos());
        EXPECT_TRUE(PlayerLogic::Instance().CheckBombBullet(bomb));
        EXPECT_TRUE(t.Bombs.empty());
        EXPECT_EQ(GameRunData::Instance().health, 3);
        EXPECT_EQ(GameLogic::Instance().State(), GameState::BlockRun);
    }
}

// Pausing in the coin run and continuing returns to it without resuming the song.
TEST(RunState, PauseInGoldRun) {
    TrackGame g({}, {{"logEnabled", true}});
    GameLogic& game = GameLogic::Instance();
    game.SetState(GameState::GoldRun);
    game.GamePause();
    EXPECT_EQ(game.State(), GameState::Pause);
    game.QuitNO();
    EXPECT_EQ(game.State(), GameState::GoldRun);
    EXPECT_FALSE(Logged("继续游戏"));
    // Outside the listed states nothing changes.
    game.SetState(GameState::Wind);
    game.SetState(GameState::Account);
    game.GameContinue();
    game.QuitNO();
    EXPECT_EQ(game.State(), GameState::Account);
}

// Two back presses 0.4 s apart pause a run; 0.6 s apart they do nothing.
TEST(RunState, BackKeyWindow) {
    struct Case {
        double gapMs;
        GameState after;
    };
    for (const Case c : {Case{400, GameState::Pause}, Case{600, GameState::BlockRun}}) {
        SCOPED_TRACE(c.gapMs);
        TrackGame g;
        Running();
        eng::Input::QueueBack();
        g.game().Frames(1);
        EXPECT_EQ(GameLogic::Instance().State(), GameState::BlockRun);
        g.game().RunMs(c.gapMs - 1000.0 / 60);
        eng::Input::QueueBack();
        g.game().Frames(1);
        EXPECT_EQ(GameLogic::Instance().State(), c.after);
    }
}

// The window opens afresh after one has run out: a lone press, more than 0.5 s, then two
// presses 0.4 s apart still pause.
TEST(RunState, BackKeyWindowWorksASecondTime) {
    TrackGame g;
    Running();
    eng::Input::QueueBack();
    g.game().Frames(1);
    g.game().RunMs(800);
    ASSERT_EQ(GameLogic::Instance().State(), GameState::BlockRun);
    eng::Input::QueueBack();
    g.game().Frames(1);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::BlockRun);
    g.game().RunMs(400 - 1000.0 / 60);
    eng::Input::QueueBack();
    g.game().Frames(1);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::Pause);
}

// Going to the background pauses a running run; the run log lists every state entered.
TEST(RunState, BackgroundAndHistory) {
    TrackGame g;
    GameLogic& game = GameLogic::Instance();
    game.ClearStateHistory();
    Running();
    game.OnApplicationPause(true);
    EXPECT_EQ(game.State(), GameState::Pause);
    game.OnApplicationPause(false);
    EXPECT_EQ(game.State(), GameState::Pause);
    EXPECT_EQ(game.stateHistory(), (std::vector<GameState>{GameState::BlockRun, GameState::Pause}));
}
