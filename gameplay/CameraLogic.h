#pragma once
// Moves the main camera during a run: the rig (the camera's parent) in depth with the finger,
// the camera in depth when hits come fast (with speed lines in three steps), sideways after
// the gun, a short tilt on every hit and miss, and a dip when a galaxy flies past. Every speed
// scales with the song's tempo.
#include "core/Singleton.h"
#include "engine/math.h"

namespace eng {
class Node;
}

class CameraLogic : public Singleton<CameraLogic> {
public:
    enum class ForwardOrRetreat { None = 0, Forward = 1, Retreat = 2 };
    enum class HandForwardOrRetreat { None = 0, Forward = 1, Retreat = 2 };
    enum class EffectState { Zero = 0, One = 1, Two = 2, Three = 3 };

    eng::Node* cameraTran = nullptr;
    eng::Node* CameraParent = nullptr;
    float moveScale = 0;  // bpm / 128
    ForwardOrRetreat forwardOrRetreat = ForwardOrRetreat::None;
    float retreatZ = 2;
    HandForwardOrRetreat handForwardOrRetreat = HandForwardOrRetreat::None;
    float cameraMaxZ = 0.5f;
    EffectState effectState = EffectState::Zero;
    float effectZ1 = -0.3f, effectZ2 = -0.5f, effectZ3 = -0.98f;
    eng::Vec3 startRotate{};
    float cameraShakeScale = 0, shakeTime = 0;
    bool CameraShake = false;
    float timer = 0;

    static constexpr float timeIndex = 0.2f;
    static constexpr float aSpeed = 0.3f;

    float moveSpeed() const { return moveScale * 0.7f; }
    float forwardSpeed() const { return moveScale * 0.5f; }
    float RetreatSpeed() const { return moveScale * 0.9f; }
    float handForwardSpeed() const { return moveScale * 1.2f; }
    float handRetreatSpeed() const { return moveScale * 1.0f; }

    void AfterCreate() override;

    void SetCamerMoveScale(float bpm);
    void HandRetreat();
    void HandForward();
    void GoRetreat() { forwardOrRetreat = ForwardOrRetreat::Retreat; }
    void GoForward() { forwardOrRetreat = ForwardOrRetreat::Forward; }
    void GoForwardStop() { forwardOrRetreat = ForwardOrRetreat::None; }
    void ShakeCamera();
    void ResetPos();
    void Back(float time);
    void ResetCamera();
    void GalaxyCamera();

    // Camera local position, camera world position, rig world position.
    eng::Vec3 _LocalPos() const;
    void _LocalPos(eng::Vec3 p);
    eng::Vec3 _Pos() const;
    eng::Vec3 CameraParentPos() const;
    void CameraParentPos(eng::Vec3 p);

    // The Share-lane step.
    void Update(int i, float t2);
    void RetereatUpdate();
    void ForwardUpdate();

private:
    void RetreatStep(float dt);
    void ForwardStep(float dt);
    void HandForwardStep(float dt);
    void HandRetreatStep(float dt);
    void FollowStep(float dt);
    void ShakeStep(float dt);
    void Rescale();
};
