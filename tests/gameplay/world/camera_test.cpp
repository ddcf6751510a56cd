/*
 * Drives the camera through a booted game and checks its depth, the rig's depth, the sideways
 * follow and the tilt. A test gives a command such as GoRetreat or HandRetreat, steps frames
 * through CameraRun, then reads positions back from the CameraLogic singleton. Camera depth runs
 * from 0 back to -2, rig depth from 0.5 to 0, and the two are linked: the rig cannot settle until
 * the camera's own motion is stopped. Most end positions are compared exactly, so a motion that
 * overshoots its limit fails.
 */
#include <gtest/gtest.h>

#include "core/CommonComs.h"
#include "engine/camera.h"
#include "engine/reset.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/SceneMgr.h"
#include "tests/gameplay/world/world_fixture.h"

using world_test::Options;
using Cam = CameraLogic;

namespace {

// A run held in one state (with no song the track would end it at once).
struct CameraRun {
    testing_support::Game game{Options()};
    Cam& cam;
    GameState state;
    // Members initialise in declaration order, so game exists before cam's initialiser boots it,
    // and the comma expression fetches the singleton only after that boot.
    CameraRun(GameState s = GameState::BlockRun, float bpm = 128)
        : cam((world_test::Boot(game), Cam::Instance())), state(s) {
        // Some tests dereference bullet() unchecked, so a gun must exist before they start.
        if (!PlayerLogic::Instance().bullet()) PlayerLogic::Instance().Init();
        cam.SetCamerMoveScale(bpm);
    }
    struct Frames_ {
        CameraRun& r;
        // The state is put back before a frame, not after the last one, so a test may read a state
        // that the final frame changed.
        void Frames(int n) {
            for (int i = 0; i < n; ++i) {
                if (GameLogic::Instance().State() != r.state) GameLogic::Instance().SetState(r.state);
                r.game.Frames(1);
            }
        }
    } g{*this};
    float Z() const { return cam._LocalPos().z; }
    float RigZ() const { return cam.CameraParentPos().z; }
    // Counts the particle systems now playing in the pooled effect; an effect never pooled counts
    // as 0.
    int SpeedLines() {
        auto& all = EffectMgr::Instance().allEffects;
        auto it = all.find(EffectType::KX_Effect_GunSpeed_001);
        if (it == all.end()) return 0;
        int n = 0;
        for (auto& p : it->second->Parteicles) n += p->isPlaying;
        return n;
    }
    // Frames until the predicate holds; false after `limit` frames.
    template <class F>
    bool Until(F done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            g.Frames(1);
        }
        // Checks once more, because the last frame of the loop may be the one that satisfies the
        // predicate.
        return done();
    }
};

}  // namespace

TEST(Camera, NothingMovesWithMoveScaleZero) {
    CameraRun r(GameState::BlockRun, 0);
    // Both start between their limits (-2 to 0, and 0 to 0.5), so either direction has room to
    // move and a stray step would show.
    r.cam._LocalPos({0.3f, 0, -1});
    r.cam.CameraParentPos({25, 4, 0.25f});
    const eng::Vec3 cam0 = r.cam._LocalPos(), rig0 = r.cam.CameraParentPos();
    for (auto motion : {Cam::ForwardOrRetreat::Retreat, Cam::ForwardOrRetreat::Forward}) {
        for (auto hand : {Cam::HandForwardOrRetreat::Retreat, Cam::HandForwardOrRetreat::Forward}) {
            r.cam.forwardOrRetreat = motion;
            r.cam.handForwardOrRetreat = hand;
            r.g.Frames(30);
            EXPECT_EQ(r.cam._LocalPos(), cam0);
            EXPECT_EQ(r.cam.CameraParentPos(), rig0);
        }
    }
}

TEST(Camera, ThreeSpeedLinesAtFullPullBackLeaveOneByOneOnTheWayForward) {
    CameraRun r;
    r.cam.GoRetreat();
    ASSERT_TRUE(r.Until([&] { return r.Z() <= -2; }));
    // The wait accepts anything at or beyond -2; this exact check proves the depth was clamped.
    EXPECT_EQ(r.Z(), -2);
    EXPECT_EQ(r.cam.effectState, Cam::EffectState::Three);
    EXPECT_EQ(r.SpeedLines(), 3);
    // Held at -2 until told to come forward.
    r.g.Frames(120);
    EXPECT_EQ(r.Z(), -2);
    EXPECT_EQ(r.SpeedLines(), 3);
    r.cam.GoForward();
    struct Step {
        float passes;
        int left;
    };
    for (const Step s : {Step{-0.98f, 2}, Step{-0.5f, 1}, Step{-0.3f, 0}}) {
        ASSERT_TRUE(r.Until([&] { return r.Z() > s.passes; }));
        r.g.Frames(1);  // the step down comes with the next depth change
        EXPECT_EQ(r.SpeedLines(), s.left) << s.passes;
    }
    ASSERT_TRUE(r.Until([&] { return r.cam.forwardOrRetreat == Cam::ForwardOrRetreat::None; }));
    EXPECT_EQ(r.Z(), 0);
    EXPECT_EQ(r.cam.effectState, Cam::EffectState::Zero);
}

TEST(Camera, TheRigHoldsBelowZeroWhileTheCameraMovesThenSettlesAtZero) {
    CameraRun r;
    r.cam.GoRetreat();
    r.cam.HandRetreat();
    ASSERT_TRUE(r.Until([&] { return r.RigZ() < 0; }));
    const float held = r.RigZ();
    EXPECT_GT(held, -0.05f);  // passed 0 by one step at most
    r.g.Frames(60);
    EXPECT_EQ(r.RigZ(), held);
    EXPECT_EQ(r.cam.handForwardOrRetreat, Cam::HandForwardOrRetreat::Retreat);
    r.cam.GoForwardStop();
    r.g.Frames(1);
    EXPECT_EQ(r.RigZ(), 0);
    EXPECT_EQ(r.cam.handForwardOrRetreat, Cam::HandForwardOrRetreat::None);
    // The finger lifts: forward to 0.5 and no further.
    r.cam.HandForward();
    ASSERT_TRUE(r.Until([&] { return r.cam.handForwardOrRetreat == Cam::HandForwardOrRetreat::None; }));
    EXPECT_EQ(r.RigZ(), 0.5f);
}

TEST(Camera, TheSidewaysFollowStopsExactlyAtAQuarterOfTheGunsOffset) {
    CameraRun r;
    Bullet* gun = PlayerLogic::Instance().bullet();
    gun->GameReady();
    // RunMs bypasses g.Frames, so the state is not held here; the next g.Frames call restores it.
    r.game.RunMs(3000);  // the entrance
    gun->set_Pos({26.6f, gun->_Pos().y, gun->_Pos().z});
    // About 1.6 x 0.25 = 0.4, computed in float because the wait below compares with ==.
    const float target = (26.6f - 25) * 0.25f;
    ASSERT_TRUE(r.Until([&] { return r.cam._LocalPos().x == target; }, 200));
    r.g.Frames(30);
    EXPECT_EQ(PlayerLogic::Instance().BulletPos().x, 26.6f);
    EXPECT_EQ(r.cam._LocalPos().x, target);
}

TEST(Camera, InDiedAndAccountTheMotionsAndTiltRunButNotTheFollow) {
    for (GameState state : {GameState::Died, GameState::Account}) {
        SCOPED_TRACE(GameStateName(state));
        CameraRun r(state);
        // The gun sits 1.8 left of centre, so a working follow would pull the camera towards
        // -0.45; x staying 0 shows it is off.
        PlayerLogic::Instance().bullet()->set_Pos({23.2f, 0, 0});
        r.cam.GoRetreat();
        r.cam.ShakeCamera();
        r.g.Frames(2);
        EXPECT_LT(r.Z(), 0);
        EXPECT_GT(r.cam.shakeTime, 0);
        r.g.Frames(10);
        EXPECT_FALSE(r.cam.CameraShake);
        EXPECT_NEAR(CommonComs::MainCamera->node()->localEulerAngles().x, r.cam.startRotate.x, 1e-4f);
        EXPECT_EQ(r.cam._LocalPos().x, 0);
        eng::ResetAll();
    }
}

// Both motions are requested, yet the depths stay at their resting values, 0 and 0.5.
TEST(Camera, NoStepOutsideTheRunStates) {
    CameraRun r(GameState::RunWait);
    r.cam.GoRetreat();
    r.cam.HandRetreat();
    r.g.Frames(30);
    EXPECT_EQ(r.Z(), 0);
    EXPECT_EQ(r.RigZ(), 0.5f);
}
