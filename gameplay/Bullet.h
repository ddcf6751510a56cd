#pragma once
// The player's gun during a run: the equipped weapon model at the near end of the track, with
// its motions — the drag sideways, the lunge while the finger is down and the return when it
// lifts, the tip's recoil on hits, the idle sway, the inner part's knock-back push, the
// entrance at the start of a run and the exit after the coin run.
#include <functional>

#include "engine/math.h"
#include "engine/random.h"
#include "engine/tween/tween.h"
#include "gameplay/Equip.h"

namespace eng {
class Node;
}

class Bullet {
public:
    enum class HandBulletForwardOrRetreat { None = 0, Forward = 1, Retreat = 2 };
    enum class BulletForwardOrRetreat { None = 0, Forward = 1, Retreat = 2 };

    static constexpr eng::Vec3 ParkPos{-5000, -5000, 0};
    static constexpr float bulletLeft = 23.5f - 0.3f;  // the gun's sideways range
    static constexpr float bulletRight = 26.5f + 0.3f;
    static constexpr float bulletForwardSpeed = 0.8f;  // knock-back push of Son
    static constexpr float bulletMaxForwardDis = 1.5f;
    static constexpr float bulletRetreatSpeed = 0.4f;
    static constexpr float forwardSpeed = 4;  // start speeds of lunge and return
    static constexpr float retreatSpeed = 4;
    static constexpr const char* kMuzzleFlashRoot = "Accurate(Clone)";

    // Registers the per-frame step on the Share lane.
    Bullet();

    Equip* _equip = nullptr;  // not owned: the weapon cache keeps models
    eng::Node* _GamObj = nullptr;
    eng::Node* Son = nullptr;
    eng::Node* grandSon = nullptr;
    bool CanUse = false;
    eng::Vec3 startPos1{25, 1.1f, 7};
    eng::Vec3 startPos2{25, -0.5f, 2.8f};
    eng::Vec3 startRoat1{-20, 0, 0};
    float timer = 0;
    float time = 2;
    float touchPos = 0;
    HandBulletForwardOrRetreat handBulletforwardOrRetreat = HandBulletForwardOrRetreat::None;
    float handRetreatDis = 4.8f;
    float handForwardSpeed = 4, forwardASpeed = 5;
    float handRetreatSpeed = 4, retreatASpeed = 5;
    BulletForwardOrRetreat bulletforwardOrRetreat = BulletForwardOrRetreat::None;
    float randomX = 0.3f, randomZ = 0.5f;
    float xTime = 0.8f, ZTime = 0.8f;
    bool swingX = false, swingZ = false;
    float moveXSpeed = 0, moveZSpeed = 0;
    float moveXTime = 0, moveZTime = 0;
    bool BackX = false, BackZ = false;
    bool NeedEffect = false;
    ShowLine m_ShowLine = ShowLine::None;

    eng::Vec3 readyPos() const { return {startPos2.x, startPos2.y, -5}; }
    eng::Vec3 overPos() const { return {startPos2.x, startPos2.y, 90}; }
    eng::Vec3 _Pos() const;
    void set_Pos(eng::Vec3 p);
    eng::Vec3 grandSonPos() const;  // the tip, world
    eng::Vec3 grandSonLocalPos() const;
    void set_grandSonLocalPos(eng::Vec3 p);
    eng::Vec3 SonPos() const;
    void set_SonPos(eng::Vec3 p);
    std::string equipName() const;

    void InitEquip(int _equipId);
    void BulletStart(int _equipId, bool preview);
    void GameReady() { BulletStart(-1, false); }
    void ToPreviewEquip(int _equipId);
    void ChangeEquip();
    void SetTouchPos();
    // False when the gun was stopped at an edge of its range.
    bool MoveBullet(float offestX);
    void HandForward();
    void HandRetreat();
    void BulletForward();
    void BulletRetreat();
    void BulletGrandSonRetreat();
    void BulletSwing();
    void SwingX();
    void SwingZ();
    void BackSwingX();
    void BackSwingZ();
    void SetSwingState(bool _value);
    void BulletEnd();
    void ChangeLine(ShowLine _line);
    void SetRotation(eng::Vec3 rotate);
    void SetPosition(eng::Vec3 pos);
    void Reset();

    // The weapon's animation timeline (the run pausing and resuming).
    void StopTimeLine();
    void PlayTimeLine();

    // The per-frame step (dt in ms, as the scheduler passes it).
    void _Update(int t1, float t2);
    // The exit has flown its whole way (the run report waits for it).
    bool exitDone() const { return exitDone_; }
    bool exitRunning() const { return exitTween_.IsActive(); }
    bool entranceRunning() const { return entranceTween_.IsActive(); }

private:
    void EntranceDone();
    void HandStep(float dt);
    void KnockBackStep(float dt);
    void SwayStep(float dt);

    eng::Tween entranceTween_;
    bool entrancePending_ = false;  // the entrance's completion has not run yet
    eng::Tween exitTween_;
    bool exitDone_ = false;
    // The sway's legs, drawn on the sway's own clock.
    eng::RandomStream swayRandom_;
};
