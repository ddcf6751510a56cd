// Aiming and the gun: the hit test's bounds, the drag and its range, the touch handler's
// anchoring, combo score steps, the combo-driven lines, the recoil and the hand motions.
#include <gtest/gtest.h>

#include "core/AppConstant.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/PoolMgr.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/reset.h"
#include "engine/tween/tween.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/GoldLogic.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/entities/Blocks.h"
#include "gameplay/entities/Bombs.h"
#include "gameplay/entities/Gold.h"
#include "tests/support/game_fixture.h"

namespace {

// A booted game whose gun carries the equipped weapon, parked at its resting place.
struct Gun {
    testing_support::Game game;
    PlayerLogic& player = PlayerLogic::Instance();
    Bullet* gun = nullptr;
    Gun() {
        game.Frames(1);
        RegisterTrackEntities();
        gun = player.bullet();
        gun->InitEquip(-1);
        gun->SetPosition(gun->startPos2);
    }
    void State(GameState s) { GameLogic::Instance().SetState(s); }
    // One touch-handler step with the finger as given (design pixels, bottom-left origin).
    void Touch(bool down, float x) {
        eng::Input::BeginFrame();
        if (down) {
            eng::Input::HostTouchDown({x, 700});
            eng::Input::HostTouchMove({x, 700});
        } else {
            eng::Input::HostTouchUp({x, 700});
        }
        player._Update(16, 16);
    }
    float X() const { return gun->_Pos().x; }
    // Pooled entities of a kind, placed right at the gun's tip.
    template <class T>
    T* AtTip(PoolType type) {
        T* e = static_cast<T*>(PoolMgr::Get(type));
        e->SetPosition(gun->grandSonPos());
        return e;
    }
    BlockBase* BlockAtTip() {
        auto* b = AtTip<BlockBase>(PoolType::Block_Blue);
        b->Init(8, 20, 0, false, b->_Pos().x, 0);
        BlockLogic::Instance().Blocks.push_back(b);
        return b;
    }
};

}  // namespace

TEST(Aiming, TheHitTestBoundsAreInclusive) {
    testing_support::Game game;
    game.Frames(1);
    const PlayerLogic& p = PlayerLogic::Instance();
    const eng::Vec3 tip{0, 0, 0};
    const struct {
        eng::Vec3 entity;
        bool struck;
    } cases[] = {
        {{0.7f, 0, 0}, true},      {{-0.7f, 0, 0}, true},   {{0.71f, 0, 0}, false}, {{-0.71f, 0, 0}, false},
        {{0, 0, 1}, true},         {{0, 0, 1.01f}, false},   // tip z − entity z = −1 is the nearest edge
        {{0, 0, -1.5f}, true},     {{0, 0, -1.51f}, false},  // and 1.5 the farthest
        {{0.7f, 50, -1.5f}, true},                           // heights are not compared
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.IsHit(tip, c.entity), c.struck) << c.entity.x << " " << c.entity.y << " " << c.entity.z;
}

TEST(Aiming, TheDragIsBlendedAndKeptWithinTheRangeTurningTheGun) {
    Gun g;
    g.gun->touchPos = 25;
    const struct {
        float offset, x;
        bool inside;
        float yaw;
    } cases[] = {
        {0, 25, true, 0}, {1, 25.9f, true, -6}, {-1, 24.1f, true, 6}, {10, 26.8f, false, -12}, {-10, 23.2f, false, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.gun->MoveBullet(c.offset), c.inside) << c.offset;
        EXPECT_NEAR(g.X(), c.x, 1e-4f) << c.offset;
        const eng::Vec3 turned = g.gun->_GamObj->rotation().Rotate({0, 0, 1});
        const eng::Vec3 want = eng::Quat::Euler({-20, c.yaw, 0}).Rotate({0, 0, 1});
        EXPECT_NEAR(turned.x, want.x, 1e-4f) << c.offset;
        EXPECT_NEAR(turned.z, want.z, 1e-4f) << c.offset;
    }
}

TEST(Aiming, TheFingerMovesTheGunFromItsAnchorAndLeavesAnEdgeAtOnce) {
    Gun g;
    g.State(GameState::BlockRun);
    const float perPixel = 0.9f * (g.player.moveSpeed() / 5) / g.player.cutScale;
    EXPECT_NEAR(g.player.cutScale, AppConstant::ScreenWidth() / 3.6f, 1e-3f);
    g.Touch(true, 300);  // the first held frame anchors
    EXPECT_FLOAT_EQ(g.X(), 25);
    g.Touch(true, 300);  // a finger that does not move does not move the gun
    EXPECT_FLOAT_EQ(g.X(), 25);
    g.Touch(true, 340);
    EXPECT_NEAR(g.X(), 25 + 40 * perPixel, 1e-3f);
    // Far past the right edge: stopped there and re-anchored, so coming back moves it at once.
    g.Touch(true, 700);
    EXPECT_FLOAT_EQ(g.X(), Bullet::bulletRight);
    g.Touch(true, 690);
    EXPECT_NEAR(g.X(), Bullet::bulletRight - 10 * perPixel, 1e-3f);
    // Lifting and touching again re-anchors at the gun's place: the new touch does not jump it.
    g.Touch(false, 690);
    const float before = g.X();
    g.Touch(true, 100);
    EXPECT_FLOAT_EQ(g.X(), before);
    g.Touch(true, 90);
    EXPECT_NEAR(g.X(), before - 10 * perPixel, 1e-3f);
}

TEST(Aiming, OutsideTheRunTheDragDoesNotMoveTheGun) {
    Gun g;
    for (GameState s : {GameState::RunWait, GameState::SensitivitySet, GameState::Pause, GameState::Wind}) {
        g.State(s);
        g.Touch(true, 300);
        g.Touch(true, 500);
        g.Touch(false, 500);
        EXPECT_FLOAT_EQ(g.X(), 25) << static_cast<int>(s);
    }
}

TEST(Aiming, ComboScoreStepsFollowTheCoinFormulaGroup) {
    const struct {
        int combo;
        int coinGt, other;
    } cases[] = {{1, 1, 1}, {9, 1, 1}, {10, 2, 2}, {49, 2, 2}, {50, 3, 2}, {99, 3, 2}, {100, 3, 3}, {500, 3, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerLogic::ComboScore(c.combo, true), c.coinGt) << c.combo;
        EXPECT_EQ(PlayerLogic::ComboScore(c.combo, false), c.other) << c.combo;
    }
}

TEST(Aiming, TheComboChangesTheGunsLineOnlyInTheLineGroup) {
    for (int equipEt : {1, 99}) {
        eng::ResetAll();
        Gun g;
        UserDataCtrl::Instance().data().EquipEt = equipEt;
        g.gun->ChangeLine(ShowLine::Line1);
        const struct {
            int upTo;
            ShowLine line;
        } steps[] = {{9, ShowLine::Line1}, {10, ShowLine::Line2}, {49, ShowLine::Line2}, {50, ShowLine::Line3}};
        for (const auto& s : steps) {
            while (g.player.combo < s.upTo) g.player.AddCombo(true);
            EXPECT_EQ(g.gun->m_ShowLine, equipEt == 1 ? s.line : ShowLine::Line1) << s.upTo;
        }
        EXPECT_EQ(g.player.tally.maxCombo, 50);
        g.player.ResetCombo();
        EXPECT_EQ(g.player.combo, 0);
        EXPECT_EQ(g.gun->m_ShowLine, ShowLine::Line1);
        EXPECT_TRUE(g.gun->_equip->Line1->activeSelf());
    }
}

TEST(Gun, RecoilsPileUpToTheFullKnockBackAndPullTheCameraBack) {
    Gun g;
    g.gun->SetSwingState(true);
    g.gun->BulletGrandSonRetreat();
    EXPECT_FALSE(g.gun->swingX);  // no sway while the tip recoils
    g.game.RunMs(100);
    EXPECT_NEAR(g.gun->grandSonLocalPos().z, -0.7f, 0.02f);
    // A second hit while the tip is still 0.3 or more behind drives it to −1.
    g.gun->BulletGrandSonRetreat();
    g.game.RunMs(100);
    EXPECT_NEAR(g.gun->grandSonLocalPos().z, -1.0f, 0.02f);
    EXPECT_TRUE(g.player.moveCamera);  // the knock-back watch ran in those frames
    EXPECT_EQ(g.gun->bulletforwardOrRetreat, Bullet::BulletForwardOrRetreat::Forward);
    g.game.RunMs(1100);
    EXPECT_NEAR(g.gun->grandSonLocalPos().z, 0, 0.01f);
    EXPECT_FALSE(g.player.moveCamera);
    EXPECT_TRUE(g.gun->swingX && g.gun->swingZ);  // back at rest, the sway resumes
}

TEST(Gun, TheLungeAndReturnFollowTheFingerOnlyWhileTheRunPlays) {
    Gun g;
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) g.gun->_Update(16, 1000.0f / 60);
    };
    g.State(GameState::RunWait);
    g.gun->HandForward();
    step(30);
    EXPECT_FLOAT_EQ(g.gun->_Pos().z, 2.8f);
    g.State(GameState::BlockRun);
    step(30);  // half a second from rest at 4 units/s slowing by 5/s
    const float mid = g.gun->_Pos().z;
    EXPECT_GT(mid, 3.9f);
    EXPECT_LT(mid, 4.8f);
    // Lifting mid-lunge returns from where it is, at the start speed again.
    g.gun->HandRetreat();
    step(1);
    EXPECT_NEAR(g.gun->_Pos().z, mid - (4 - 5.0f / 60) / 60, 1e-3f);
    step(120);
    EXPECT_FLOAT_EQ(g.gun->_Pos().z, 2.8f);
    EXPECT_EQ(g.gun->handBulletforwardOrRetreat, Bullet::HandBulletForwardOrRetreat::None);
    // A long lunge stops at 4.8 or just past it.
    g.gun->HandForward();
    step(240);
    EXPECT_GE(g.gun->_Pos().z, 4.8f);
    EXPECT_LT(g.gun->_Pos().z, 4.82f);
}

TEST(Gun, TheInnerPartPushesForwardOnlyInTheBlockRun) {
    Gun g;
    g.gun->BulletForward();
    g.State(GameState::GoldRun);
    for (int i = 0; i < 60; ++i) g.gun->_Update(16, 1000.0f / 60);
    EXPECT_FLOAT_EQ(g.gun->SonPos().z, 0);
    g.State(GameState::BlockRun);
    for (int i = 0; i < 60; ++i) g.gun->_Update(16, 1000.0f / 60);
    EXPECT_NEAR(g.gun->SonPos().z, 0.8f, 1e-3f);
    for (int i = 0; i < 120; ++i) g.gun->_Update(16, 1000.0f / 60);
    EXPECT_FLOAT_EQ(g.gun->SonPos().z, 1.5f);
    EXPECT_EQ(g.gun->bulletforwardOrRetreat, Bullet::BulletForwardOrRetreat::None);
}

TEST(Aiming, OnlyTheFourOldestUnmissedBlocksAreTestedInAFrame) {
    Gun g;
    g.State(GameState::BlockRun);
    BlockLogic& track = BlockLogic::Instance();
    BlockBase* missed = g.BlockAtTip();
    missed->isMiss = true;  // passed the player: skipped, and not counted
    for (int i = 0; i < 6; ++i) g.BlockAtTip();
    g.player.Hit(16);
    EXPECT_EQ(g.player.tally.hits, 4);
    EXPECT_EQ(g.player.combo, 4);
    // Struck blocks stay listed until the track's next pass and still take up the four.
    g.player.Hit(16);
    EXPECT_EQ(g.player.tally.hits, 4);
    std::erase_if(track.Blocks, [](BlockBase* b) { return !b->IsActive(); });
    g.player.Hit(16);
    EXPECT_EQ(g.player.tally.hits, 6);
    EXPECT_TRUE(missed->IsActive());
}

TEST(Aiming, CoinsAreTestedOnlyInTheCoinRunAndBlocksOnlyInTheBlockRun) {
    Gun g;
    Gold* coin = g.AtTip<Gold>(PoolType::Gold);
    GoldLogic::Instance().Golds.push_back(coin);
    g.BlockAtTip();
    g.State(GameState::GoldRun);
    g.player.Hit(16);
    EXPECT_EQ(g.player.tally.hits, 0);
    EXPECT_EQ(GameRunData::Instance().hitGoldCount, 1);
    EXPECT_FALSE(coin->IsActive());
    Gold* next = g.AtTip<Gold>(PoolType::Gold);
    GoldLogic::Instance().Golds.push_back(next);
    g.State(GameState::BlockRun);
    g.player.Hit(16);
    EXPECT_EQ(g.player.tally.hits, 1);
    EXPECT_EQ(GameRunData::Instance().hitGoldCount, 1);
    EXPECT_TRUE(next->IsActive());
}

TEST(Aiming, ABombCostsTheHealthButNotInTheTutorialWithInvincibleOrTheFirstTime) {
    const struct {
        const char* name;
        int firstLogic, firstDied;
        bool invincible;
        int health;
        GameState state;
    } cases[] = {
        {"tutorial", 0, 1, false, 3, GameState::BlockRun},
        {"invincible", 1, 1, true, 3, GameState::BlockRun},
        {"first death ever", 1, 0, false, 3, GameState::Pause},
        {"otherwise", 1, 1, false, 0, GameState::Died},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ResetAll();
        Gun g;
        UserData& user = UserDataCtrl::Instance().data();
        user.FirstLogic = c.firstLogic;
        user.FirstDied = c.firstDied;
        CommonComs::MainScript->Invincible = c.invincible;
        g.State(GameState::BlockRun);
        GameRunData::Instance().Reset();
        auto* bomb = g.AtTip<BombBase>(PoolType::Bomb);
        bomb->Init(8, 20, bomb->_Pos().x);
        BlockLogic::Instance().Bombs.push_back(bomb);
        g.player.Hit(16);
        EXPECT_EQ(g.player.tally.bombsStruck, 1);
        EXPECT_TRUE(BlockLogic::Instance().Bombs.empty());
        EXPECT_FALSE(bomb->IsActive());
        EXPECT_EQ(GameRunData::Instance().health, c.health);
        EXPECT_EQ(GameLogic::Instance().State(), c.state);
        EXPECT_FALSE(UserDataCtrl::Instance().IsFirstDied());
    }
}
