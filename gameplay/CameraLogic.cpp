/*
 * Moves the camera in two layers of depth, the rig's world z and the camera's local z, each with
 * its own direction flag. Callers set a flag and the per-frame step does the moving, so a new
 * order simply replaces one still under way. The depth steps write their position first and then
 * refresh the scene scale, which follows the camera's world z. AfterCreate has to find the camera
 * and its parent before the step does anything.
 */
#include "gameplay/CameraLogic.h"

#include <cmath>

#include "core/CommonComs.h"
#include "core/TimeMgr.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/tween/tween.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/SceneMgr.h"
#include "music/IEnumeratorMgr.h"

namespace {
constexpr float kRetreatLimit = -2;  // the camera's full pull-back, local z

// Adds one more layer: with useOld false, an instance that is already playing is left alone and an
// idle or new one starts. The lifetime of 9999 leaves the ending to HideSpeedLines, which stops
// one layer per call.
void PlaySpeedLines() {
    EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_GunSpeed_001, EffectDimensionality::_3D, {25, 0, 0},
                                     {0, 0, 0}, 9999, false, false, false);
}
void HideSpeedLines() { EffectMgr::Instance().HideEffect(EffectType::KX_Effect_GunSpeed_001); }
}  // namespace

void CameraLogic::AfterCreate() {
    // The scene manager puts the camera in its rest pose; the tilt returns to that pose.
    SceneMgr::Instance();
    if (CommonComs::MainCamera) {
        cameraTran = CommonComs::MainCamera->node();
        CameraParent = cameraTran->parent();
        startRotate = cameraTran->localEulerAngles();
    }
    // Only reported here; the methods check the pointers themselves, and the per-frame step does
    // nothing while either is null.
    if (!cameraTran || !CameraParent) eng::Log::Error("CameraLogic: the main camera needs a parent node (the rig)");
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [this](int i, float t2) { Update(i, t2); });
    else
        eng::Log::Warning("CameraLogic: no scheduler yet, the camera will not move");
}

// A song at 128 bpm gives scale 1, one at 160 gives 1.25. The scale starts at 0, which makes every
// derived speed 0, so it has to be set before the run's stepped moves.
void CameraLogic::SetCamerMoveScale(float bpm) { moveScale = bpm / 128.0f; }

// Only the direction is recorded here; HandRetreatStep moves the rig on the following updates.
void CameraLogic::HandRetreat() {
    handForwardOrRetreat = HandForwardOrRetreat::Retreat;
    SceneMgr::Instance().ChangeSceneMove(25);
}

void CameraLogic::HandForward() {
    handForwardOrRetreat = HandForwardOrRetreat::Forward;
    SceneMgr::Instance().ChangeSceneMove(20);
}

void CameraLogic::ShakeCamera() {
    if (!cameraTran) return;
    const float a = eng::Random::Range(0.05f, 0.1f);
    // A new shake may cut into a running one, so the tilt restarts from the rest pose instead of
    // adding up.
    cameraTran->set_localEulerAngles(startRotate);
    shakeTime = 0;
    // ShakeStep lasts 0.08 s and tilts by time times scale, so this makes the peak about equal to
    // a: with a = 0.1 the scale is 1.25, and 0.08 * 1.25 = 0.1.
    cameraShakeScale = a / 0.08f;
    CameraShake = true;
}

// Jumps to the full pull-back at once, keeping the camera's local x and y, and puts the rig back
// at the scene manager's position.
void CameraLogic::ResetPos() {
    if (!cameraTran) return;
    eng::Vec3 p = cameraTran->localPosition();
    p.z = kRetreatLimit;
    cameraTran->set_localPosition(p);
    if (CameraParent) CameraParent->set_position(SceneMgr::cameraPos());
}

void CameraLogic::Back(float time) {
    if (!cameraTran) return;
    // ForwardUpdate runs during the tween, so the speed lines are taken off and the scene is
    // rescaled just as in a stepped return.
    eng::Tweens::LocalMove(cameraTran, {0, 0, 0}, time).OnUpdate([this] { ForwardUpdate(); });
}

void CameraLogic::ResetCamera() {
    if (CameraParent) CameraParent->set_position(SceneMgr::cameraPos());
    if (cameraTran) cameraTran->set_localPosition({0, 0, 0});
}

void CameraLogic::GalaxyCamera() {
    eng::Node* cam = cameraTran;
    if (!cam) return;
    // Only y is tweened, so the sideways follow and the depth steps, which rewrite the y they
    // read, can run during the dip.
    eng::Tweens::LocalMoveY(cam, -2, 0.7f).OnComplete([cam] {
        if (!IEnumeratorMgr::Instance) return;
        IEnumeratorMgr::Instance->InvokeCall(4, [cam] {
            // The camera lives as long as the root object; a reset may have dropped both.
            if (CommonComs::MainCamera && CommonComs::MainCamera->node() == cam) eng::Tweens::LocalMoveY(cam, 0, 1.2f);
        });
    });
}

eng::Vec3 CameraLogic::_LocalPos() const { return cameraTran ? cameraTran->localPosition() : eng::Vec3{}; }
void CameraLogic::_LocalPos(eng::Vec3 p) {
    if (cameraTran) cameraTran->set_localPosition(p);
}
eng::Vec3 CameraLogic::_Pos() const { return cameraTran ? cameraTran->position() : eng::Vec3{}; }
eng::Vec3 CameraLogic::CameraParentPos() const { return CameraParent ? CameraParent->position() : eng::Vec3{}; }
void CameraLogic::CameraParentPos(eng::Vec3 p) {
    if (CameraParent) CameraParent->set_position(p);
}

void CameraLogic::Update(int, float t2) {
    if (!cameraTran || !CameraParent) return;
    const GameState state = GameLogic::Instance().State();
    const bool running = state == GameState::BlockRun || state == GameState::GoldRun;
    // After death and on the account screen the depth moves and the shake may still finish; in the
    // remaining states the camera stands still.
    if (!running && state != GameState::Died && state != GameState::Account) return;
    const float dt = t2 / 1000.0f;
    // Runs before the rig's step, because HandRetreatStep reads this flag: a return that ends in
    // this frame releases the rig in the same frame.
    if (forwardOrRetreat == ForwardOrRetreat::Retreat)
        RetreatStep(dt);
    else if (forwardOrRetreat == ForwardOrRetreat::Forward)
        ForwardStep(dt);
    if (handForwardOrRetreat == HandForwardOrRetreat::Retreat)
        HandRetreatStep(dt);
    else if (handForwardOrRetreat == HandForwardOrRetreat::Forward)
        HandForwardStep(dt);
    if (running) FollowStep(dt);
    ShakeStep(dt);
}

// The direction is not cleared at the limit, so the camera is held at -2 until another direction
// is set or the motion is stopped.
void CameraLogic::RetreatStep(float dt) {
    eng::Vec3 p = cameraTran->localPosition();
    float z = p.z;
    if (z < kRetreatLimit) {
        z = kRetreatLimit;
        timer = 0;
    } else {
        // At scale 1 the speed grows from 0.9 to about 0.95 in the first 0.2 s, which carries the
        // camera from 0 to about -0.19. The second formula then takes over at (2 + 0.19) / 2 *
        // 0.9, about 0.98, so there is hardly a jump.
        timer += dt;
        // A quick start, then faster the further back it is (twice the base speed at -2).
        const float v =
            timer < timeIndex ? RetreatSpeed() * (1 + timer * aSpeed) : ((retreatZ - z) / retreatZ) * RetreatSpeed();
        z -= v * dt;
        if (z < kRetreatLimit) {
            z = kRetreatLimit;
            timer = 0;
        }
    }
    p.z = z;
    cameraTran->set_localPosition(p);
    RetereatUpdate();
}

void CameraLogic::ForwardStep(float dt) {
    eng::Vec3 p = cameraTran->localPosition();
    const float step = forwardSpeed() * dt;
    // Tests the position after the step, so the camera lands on exactly 0 and never overshoots.
    if (p.z > 0 || p.z + step >= 0) {
        p.z = 0;
        forwardOrRetreat = ForwardOrRetreat::None;
    } else {
        p.z += step;
    }
    cameraTran->set_localPosition(p);
    ForwardUpdate();
}

// effectState counts the layers of speed lines that are on. A call moves up one stage at most, so
// a jump from 0 to -2 needs three calls to show all three.
void CameraLogic::RetereatUpdate() {
    if (!cameraTran) return;
    const float z = cameraTran->localPosition().z;
    if (effectState == EffectState::Zero && z <= effectZ1) {
        PlaySpeedLines();
        effectState = EffectState::One;
    } else if (effectState == EffectState::One && z <= effectZ2) {
        PlaySpeedLines();
        effectState = EffectState::Two;
    } else if (effectState == EffectState::Two && z <= effectZ3) {
        PlaySpeedLines();
        effectState = EffectState::Three;
    }
    Rescale();
}

// Mirrors RetereatUpdate, taking off one layer per call as z rises above the threshold that added
// it. The strict comparison here against <= there keeps a camera resting exactly on a threshold
// from flickering.
void CameraLogic::ForwardUpdate() {
    if (!cameraTran) return;
    const float z = cameraTran->localPosition().z;
    if (effectState == EffectState::One && z > effectZ1) {
        HideSpeedLines();
        effectState = EffectState::Zero;
    } else if (effectState == EffectState::Two && z > effectZ2) {
        HideSpeedLines();
        effectState = EffectState::One;
    } else if (effectState == EffectState::Three && z > effectZ3) {
        HideSpeedLines();
        effectState = EffectState::Two;
    }
    Rescale();
}

void CameraLogic::HandForwardStep(float dt) {
    eng::Vec3 p = CameraParent->position();
    float r = p.z;
    if (r > cameraMaxZ)
        r = cameraMaxZ;
    else
        r += handForwardSpeed() * dt;
    if (r >= cameraMaxZ) {
        r = cameraMaxZ;
        handForwardOrRetreat = HandForwardOrRetreat::None;
    }
    p.z = r;
    CameraParent->set_position(p);
    Rescale();
}

// Brings the rig back to z 0. The step may carry it slightly below 0, and a later update sets it
// to exactly 0 and ends the motion, but only once the camera's own depth motion has stopped.
void CameraLogic::HandRetreatStep(float dt) {
    eng::Vec3 p = CameraParent->position();
    const float r0 = p.z;
    const bool cameraMoving = forwardOrRetreat != ForwardOrRetreat::None;
    float r;
    if (r0 >= 0)
        r = r0 - handRetreatSpeed() * dt;
    else
        r = cameraMoving ? r0 : 0;  // held below 0 while the camera's own motion runs
    if (r0 <= 0 && !cameraMoving) {
        r = 0;
        handForwardOrRetreat = HandForwardOrRetreat::None;
    }
    p.z = r;
    CameraParent->set_position(p);
    Rescale();
}

void CameraLogic::FollowStep(float dt) {
    // A quarter of the gun's offset from the centre line at x 25: a gun at 26.8 gives a target of
    // 0.45.
    const float target = (PlayerLogic::Instance().BulletPos().x - 25) * 0.25f;
    eng::Vec3 p = cameraTran->localPosition();
    const float step = moveSpeed() * dt;
    const float gap = target - p.x;
    // Snapping when the rest is within one step keeps the camera from swinging back and forth
    // around the target.
    if (std::fabs(gap) <= step)
        p.x = target;
    else
        p.x += gap > 0 ? step : -step;
    cameraTran->set_localPosition(p);
}

void CameraLogic::ShakeStep(float dt) {
    if (!CameraShake) return;
    shakeTime += dt;
    eng::Vec3 a = startRotate;
    a.x += shakeTime * cameraShakeScale;
    cameraTran->set_localEulerAngles(a);
    // The tilt grows in a straight line and then drops back at once, restoring the stored pose so
    // no rounding remains.
    if (shakeTime >= 0.08f) {
        cameraTran->set_localEulerAngles(startRotate);
        CameraShake = false;
    }
}

// World z includes both the rig's depth and the camera's local depth, so both kinds of step end
// here.
void CameraLogic::Rescale() {
    if (cameraTran) SceneMgr::Instance().ChangeSceneScale(cameraTran->position().z);
}
