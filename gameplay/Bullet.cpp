/*
 * Brings the player's gun into a run, steers it, animates it and sends it off at the end.
 * BulletStart takes a model from the equipment cache and tweens its root in; EntranceDone then
 * moves a waiting game on to RunWait and starts the sway. From there _Update steps three layers on
 * separate nodes: hand push on the root's z, knock-back on Son, sway on grandSon. Callers only set
 * states, flags and start speeds, which the step methods consume each frame. BulletEnd tweens the
 * root out and triggers the reward from inside that tween.
 */
#include "gameplay/Bullet.h"
#include "gameplay/RunScreens.h"

#include <algorithm>

#include "core/AppSet.h"
#include "core/TimeMgr.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "gameplay/CameraLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/PreviewEquip.h"
#include "gameplay/SceneMgr.h"

namespace {
GameState RunState() { return GameLogic::Instance().State(); }
bool Running(GameState s) { return s == GameState::BlockRun || s == GameState::GoldRun; }
// x = 25 is the middle of the track: the centre lane's x, and the x at which MoveBullet gives the
// gun no yaw.
constexpr eng::Vec3 kSpeedLinesPos{25, 0, 0};
}  // namespace

Bullet::Bullet() {
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int t1, float t2) { _Update(t1, t2); });
}

eng::Vec3 Bullet::_Pos() const { return _GamObj ? _GamObj->position() : eng::Vec3{}; }
void Bullet::set_Pos(eng::Vec3 p) {
    if (_GamObj) _GamObj->set_position(p);
}
// World position of the tip, falling back to the gun root when there is no tip. The getters and
// setters below for the tip and for Son work in local space, so the two kinds of value must not be
// mixed.
eng::Vec3 Bullet::grandSonPos() const { return grandSon ? grandSon->position() : _Pos(); }
eng::Vec3 Bullet::grandSonLocalPos() const { return grandSon ? grandSon->localPosition() : eng::Vec3{}; }
void Bullet::set_grandSonLocalPos(eng::Vec3 p) {
    if (grandSon) grandSon->set_localPosition(p);
}
eng::Vec3 Bullet::SonPos() const { return Son ? Son->localPosition() : eng::Vec3{}; }
void Bullet::set_SonPos(eng::Vec3 p) {
    if (Son) Son->set_localPosition(p);
}

std::string Bullet::equipName() const {
    const EquipList* row = EquipListMgr::Instance().GetSingleData(EquipDataMgr::Instance().PlayableEquipID());
    return row ? row->name : std::string();
}

// -1 stands for the weapon the player can currently use. The new nodes are stored first, because
// the setters, SetRotation and ChangeLine act on whatever _GamObj, grandSon and _equip point to.
void Bullet::InitEquip(int _equipId) {
    if (_equipId == -1) _equipId = EquipDataMgr::Instance().PlayableEquipID();
    Equip* model = PreviewEquip::Instance().GetEquipByID(_equipId);
    if (!model) {
        // No usable model (logged by the cache): the gun keeps what it had.
        eng::Log::Error("the gun has no model for weapon " + std::to_string(_equipId));
        return;
    }
    CanUse = true;
    _equip = model;
    _GamObj = model->GameObj;
    Son = model->Son;
    grandSon = model->grandSon;
    set_grandSonLocalPos({0, 0, 0});
    SetRotation(startRoat1);
    model->PlayTimeLine();
    model->ShowBell(false);
    NeedEffect = _GamObj->name() == kMuzzleFlashRoot;
    ChangeLine(ShowLine::Line1);
}

void Bullet::BulletStart(int _equipId, bool preview) {
    InitEquip(_equipId);
    // A failed InitEquip leaves the previous gun in place, and the entrance then replays with that
    // one; this stops only when there is no gun.
    if (!_GamObj) return;
    // A running entrance is cut short: it completes where it is.
    if (entranceTween_.IsActive()) entranceTween_.Kill();
    // Has to come before the new effect and scene speed are set: EntranceDone hides the speed
    // lines and sets the scene move to 20, which would undo the steps below. It also keeps a
    // pending change to RunWait from being lost with the killed tween.
    if (entrancePending_) EntranceDone();
    exitTween_.Kill();
    // Acts on the root InitEquip has just stored; the two tween handles above cover a tween still
    // running on the previous gun's root.
    eng::Tweens::Kill(_GamObj);

    set_Pos(readyPos());
    SetRotation(startRoat1);
    EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_GunSpeed_001, EffectDimensionality::_3D, kSpeedLinesPos,
                                     {0, 0, 0}, 9999, false, false, false);
    SceneMgr::Instance().ChangeSceneMove(25);
    CameraLogic::Instance().ResetPos();
    CameraLogic::Instance().Back(2);
    PlayerLogic::Instance().SetFirstMove(true);
    SceneMgr::Instance().ChangSceneBG();

    // The tween captures this node, not _GamObj, so a later weapon change cannot make it drive the
    // new gun.
    eng::Node* root = _GamObj;
    const float goal = preview ? startPos1.z : startPos2.z;
    entrancePending_ = true;
    entranceTween_ = eng::Tweens::To([root] { return root->position().z; },
                                     [root](float z) {
                                         eng::Vec3 p = root->position();
                                         p.z = z;
                                         root->set_position(p);
                                     },
                                     goal, 2)
                         .SetEase(eng::Ease::OutQuint)
                         .SetTarget(root)
                         .SetLink(root)
                         .OnComplete([this] { EntranceDone(); });
}

// Reached from the tween's completion or from a BulletStart that interrupts it. The pending flag
// lets the work run once per entrance.
void Bullet::EntranceDone() {
    if (!entrancePending_) return;
    entrancePending_ = false;
    EffectMgr::Instance().HideEffect(EffectType::KX_Effect_GunSpeed_001);
    SceneMgr::Instance().ChangeSceneMove(20);
    // An entrance in another state, such as a preview outside a run, leaves the game state alone.
    // The sway flags still get set, but _Update ignores them until RunWait or a run.
    if (RunState() == GameState::GameReady) {
        // The guide waits while the outfit picker is up.
        if (!RunScreens().OutfitPickerOpen()) RunScreens().SetGuideState(true);
        GameLogic::Instance().SetState(GameState::RunWait);
        // The run has loaded (its pictures decoded, the menu's freed) and waits for a touch.
        eng::Device::ReturnFreeMemory();
    }
    BulletSwing();
}

void Bullet::ToPreviewEquip(int _equipId) {
    // The old model is parked before BulletStart replaces _equip. Afterwards _equip is the new
    // model, or the old one if the new could not be loaded, and its timeline is started again.
    if (_equip) {
        _equip->SetPosition(ParkPos);
        _equip->StopTimeLine();
    }
    BulletStart(_equipId, true);
    if (_equip) {
        _equip->NeedChangeLayer(AppLayers::DefaultLayer);
        _equip->PlayTimeLine();
    }
}

void Bullet::ChangeEquip() {
    if (_equip) {
        _equip->SetPosition(ParkPos);
        _equip->StopTimeLine();
    }
    BulletStart(-1, false);
    if (_equip) {
        _equip->NeedChangeLayer(AppLayers::DefaultLayer);
        _equip->PlayTimeLine();
    }
}

// Records the x that MoveBullet's offsets are measured from, so it has to be called when a drag
// begins.
void Bullet::SetTouchPos() {
    if (_GamObj) touchPos = _Pos().x;
}

// The gun follows 90% of the drag from touchPos. With touchPos 25 and an offset of 1, x is 25.9 if
// the limits allow it, and the yaw is 0.9 / -0.15 = -6 degrees. Returns false when x had to be
// clamped to a limit.
bool Bullet::MoveBullet(float offestX) {
    float x = eng::Lerp(touchPos, touchPos + offestX, 0.9f);
    bool inside = true;
    if (x < bulletLeft) {
        x = bulletLeft;
        inside = false;
    } else if (x > bulletRight) {
        x = bulletRight;
        inside = false;
    }
    if (!_GamObj) return inside;
    eng::Vec3 p = _Pos();
    p.x = x;
    set_Pos(p);
    SetRotation({-20, (x - 25) / -0.15f, 0});
    return inside;
}

// Reloads the start speed, since HandStep wears it down while the push lasts; HandRetreat does the
// same for the way back.
void Bullet::HandForward() {
    handForwardSpeed = forwardSpeed;
    handBulletforwardOrRetreat = HandBulletForwardOrRetreat::Forward;
}

void Bullet::HandRetreat() {
    handRetreatSpeed = retreatSpeed;
    handBulletforwardOrRetreat = HandBulletForwardOrRetreat::Retreat;
}

void Bullet::BulletForward() { bulletforwardOrRetreat = BulletForwardOrRetreat::Forward; }
void Bullet::BulletRetreat() { bulletforwardOrRetreat = BulletForwardOrRetreat::Retreat; }

void Bullet::BulletGrandSonRetreat() {
    // Both draws come before the null check, so a recoil takes the same two values from the game's
    // random sequence whether or not there is a tip.
    const float rx = eng::Random::Range(-0.25f, 0.25f);
    const float ry = eng::Random::Range(-0.4f, 0.4f);
    if (!grandSon) return;
    const float z0 = grandSonLocalPos().z;
    // Sway and recoil both write the tip's local position, so sway stays off until the return
    // tween has finished.
    SetSwingState(false);
    eng::Tweens::Kill(grandSon);
    eng::Node* tip = grandSon;
    // Out fast, back slowly; a recoil during another starts from where the tip is.
    eng::Tweens::LocalMove(tip, {rx, ry, std::max(z0 - 0.7f, -1.0f)}, 0.1f).OnComplete([this, tip] {
        eng::Tweens::LocalMove(tip, {0, 0, 0}, 1).OnComplete([this] { SetSwingState(true); });
    });
}

void Bullet::BulletSwing() {
    // The sway runs from the gun's arrival for as long as the player waits; drawn from the
    // game's sequence its legs would move every later lane and bomb with that wait.
    swayRandom_.SeedFromGame(0x5377617900000000ULL);  // "Sway"
    SwingX();
    SwingZ();
}

// Starts an outward leg: a random offset within randomX, spread evenly over xTime. BackSwingX then
// reverses the speed for an equally long leg, which brings the tip back close to where it began
// before a new offset is drawn. SwingZ works alike with its own period, so the axes turn
// independently.
void Bullet::SwingX() {
    moveXTime = 0;
    BackX = false;
    moveXSpeed = swayRandom_.Range(-randomX, randomX) / xTime;
    swingX = true;
}

void Bullet::SwingZ() {
    moveZTime = 0;
    BackZ = false;
    moveZSpeed = swayRandom_.Range(-randomZ, randomZ) / ZTime;
    swingZ = true;
}

void Bullet::BackSwingX() {
    moveXSpeed = -moveXSpeed;
    BackX = true;
}

void Bullet::BackSwingZ() {
    moveZSpeed = -moveZSpeed;
    BackZ = true;
}

void Bullet::SetSwingState(bool _value) {
    swingX = _value;
    swingZ = _value;
}

void Bullet::BulletEnd() {
    if (_GamObj) {
        eng::Node* root = _GamObj;
        exitDone_ = false;
        exitTween_ = eng::Tweens::To([root] { return root->position().z; },
                                     [root](float z) {
                                         eng::Vec3 p = root->position();
                                         p.z = z;
                                         root->set_position(p);
                                     },
                                     overPos().z, 5)
                         .SetEase(eng::Ease::OutSine)
                         .SetTarget(root)
                         .SetLink(root)
                         .OnStart([this] { timer = 0; })
                         .OnUpdate([this] {
                             timer += TimeMgr::GameClock().deltaTime();
                             if (timer >= time) {
                                 // Puts the timer out of reach for the rest of the 5 s tween, so
                                 // RewardEnd is called once per exit.
                                 timer = -1000;
                                 GameLogic::Instance().RewardEnd();
                             }
                         })
                         .OnComplete([this] { exitDone_ = true; });
    }
    SetSwingState(false);
}

// The line is remembered even without a model.
void Bullet::ChangeLine(ShowLine _line) {
    if (_equip) _equip->ChangeLine(_line);
    m_ShowLine = _line;
}

void Bullet::SetRotation(eng::Vec3 rotate) {
    if (_GamObj) _GamObj->set_eulerAngles(rotate);
}

void Bullet::SetPosition(eng::Vec3 pos) { set_Pos(pos); }

// Parks the gun and clears the tip and Son offsets. Tweens, sway flags and the push states are
// left as they are.
void Bullet::Reset() {
    if (!_GamObj) return;
    set_Pos(ParkPos);
    set_grandSonLocalPos({0, 0, 0});
    set_SonPos({0, 0, 0});
}

void Bullet::StopTimeLine() {
    if (_equip) _equip->StopTimeLine();
}

void Bullet::PlayTimeLine() {
    if (_equip) _equip->PlayTimeLine();
}

// t2 is in milliseconds. Knock-back runs only in BlockRun, the hand push in both run states, and
// the sway also while waiting for the first touch.
void Bullet::_Update(int, float t2) {
    const GameState s = RunState();
    if (!Running(s) && s != GameState::RunWait) return;
    if (!_GamObj) return;
    const float dt = t2 / 1000.0f;
    if (s == GameState::BlockRun) KnockBackStep(dt);
    if (Running(s)) HandStep(dt);
    SwayStep(dt);
}

// Moves Son's local z between 0 and bulletMaxForwardDis at constant speed, clamping at either end
// so a long frame cannot overshoot.
void Bullet::KnockBackStep(float dt) {
    eng::Vec3 p = SonPos();
    switch (bulletforwardOrRetreat) {
        case BulletForwardOrRetreat::Forward:
            if (p.z >= bulletMaxForwardDis) {
                p.z = bulletMaxForwardDis;
                bulletforwardOrRetreat = BulletForwardOrRetreat::None;
            } else {
                p.z += bulletForwardSpeed * dt;
                if (p.z >= bulletMaxForwardDis) {
                    p.z = bulletMaxForwardDis;
                    bulletforwardOrRetreat = BulletForwardOrRetreat::None;
                }
            }
            break;
        case BulletForwardOrRetreat::Retreat:
            if (p.z < 0) {
                p.z = 0;
            } else {
                p.z -= bulletRetreatSpeed * dt;
                if (p.z < 0) {
                    p.z = 0;
                    bulletforwardOrRetreat = BulletForwardOrRetreat::None;
                }
            }
            break;
        case BulletForwardOrRetreat::None: return;
    }
    set_SonPos(p);
}

void Bullet::HandStep(float dt) {
    eng::Vec3 p = _Pos();
    switch (handBulletforwardOrRetreat) {
        case HandBulletForwardOrRetreat::Forward:
            if (p.z < handRetreatDis) {
                // The push slows down but keeps at least 0.7 units per second; without that floor
                // the speed could fall to zero or turn negative before the goal. At the goal the
                // gun holds there, still in Forward, until HandRetreat is called.
                handForwardSpeed = std::max(handForwardSpeed - forwardASpeed * dt, 0.7f);
                p.z += handForwardSpeed * dt;
            }
            break;
        case HandBulletForwardOrRetreat::Retreat:
            // startPos2.z, where a run's entrance ends, is the rest position: the retreat is
            // clamped to it and ends there.
            if (p.z < startPos2.z) {
                p.z = startPos2.z;
                handBulletforwardOrRetreat = HandBulletForwardOrRetreat::None;
            } else {
                handRetreatSpeed = std::max(handRetreatSpeed - retreatASpeed * dt, 0.7f);
                p.z -= handRetreatSpeed * dt;
                if (p.z <= startPos2.z) {
                    p.z = startPos2.z;
                    handBulletforwardOrRetreat = HandBulletForwardOrRetreat::None;
                }
            }
            break;
        case HandBulletForwardOrRetreat::None: return;
    }
    set_Pos(p);
}

void Bullet::SwayStep(float dt) {
    if (!grandSon || (!swingX && !swingZ)) return;
    eng::Vec3 p = grandSonLocalPos();
    if (swingX) {
        moveXTime += dt;
        p.x += moveXSpeed * dt;
        if (moveXTime >= xTime) {
            moveXTime = 0;
            // A finished return leg starts a fresh random one; a finished outward leg is reversed.
            if (BackX)
                SwingX();
            else
                BackSwingX();
        }
    }
    if (swingZ) {
        moveZTime += dt;
        p.z += moveZSpeed * dt;
        if (moveZTime >= ZTime) {
            moveZTime = 0;
            if (BackZ)
                SwingZ();
            else
                BackSwingZ();
        }
    }
    set_grandSonLocalPos(p);
}
