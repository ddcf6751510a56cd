#pragma once
// Tweens: values that move from where they are to a goal over time, stepped once per frame
// by the frame loop's tween slot. A tween captures its start value when it starts (after its
// delay). Tweens of a node stop by themselves when the node is destroyed.
//
//   Tweens::AnchorPosX(rt, 20, 0.28f).SetDelay(0.05f * i).SetEase(Ease::OutQuad);
//   Tweens::Scale(node, 1.05f, 0.15f).OnComplete([=] { ... });
//   Sequence s = Tweens::NewSequence(); s.Append(a); s.AppendInterval(0.1f); s.Join(b);
//   Tweens::Complete(rt);  // jump every tween of that node to its end, with callbacks
#include <cstdint>
#include <functional>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/tween/ease.h"

namespace eng {

class Graphic;
class CanvasGroup;
class RectTransform;

enum class LoopType { Restart, Yoyo };

// A handle; every call on a finished or killed tween does nothing.
class Tween {
public:
    Tween() = default;
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease e);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: forever
    Tween& SetTarget(const void* target);
    // Kills the tween when this node is destroyed.
    Tween& SetLink(Node* node);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);

    bool IsActive() const;
    bool IsPlaying() const;  // started (past its delay) and not finished
    void Kill(bool complete = false);
    void Complete();
    float Duration() const;  // one loop, without the delay
    float Elapsed() const;   // since creation, delay included
    std::uint64_t id() const { return id_; }

private:
    friend struct TweenAccess;
    std::uint64_t id_ = 0;
};

class Sequence : public Tween {
public:
    Sequence& Append(Tween t);
    Sequence& Join(Tween t);  // starts with the previously appended or joined tween
    Sequence& Insert(float at, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);
};

namespace Tweens {
Tween Move(Node* n, Vec3 to, float seconds);
Tween LocalMove(Node* n, Vec3 to, float seconds);
Tween LocalMoveX(Node* n, float to, float seconds);
Tween LocalMoveY(Node* n, float to, float seconds);
Tween LocalMoveZ(Node* n, float to, float seconds);
Tween Scale(Node* n, Vec3 to, float seconds);
Tween Scale(Node* n, float to, float seconds);
Tween Rotate(Node* n, Vec3 eulerTo, float seconds);  // world angles
Tween LocalRotate(Node* n, Vec3 eulerTo, float seconds);
Tween AnchorPos(RectTransform* rt, Vec2 to, float seconds);
Tween AnchorPosX(RectTransform* rt, float to, float seconds);
Tween AnchorPosY(RectTransform* rt, float to, float seconds);
Tween Fade(Graphic* g, float alpha, float seconds);
Tween Fade(CanvasGroup* g, float alpha, float seconds);
Tween ColorTo(Graphic* g, Color to, float seconds);
// A float from `from` to `to`, handed to onValue every step.
Tween Value(float from, float to, float seconds, std::function<void(float)> onValue);
// Any float property through a getter and a setter.
Tween To(std::function<float()> get, std::function<void(float)> set, float to, float seconds);
Sequence NewSequence();

// By target: a node (or its rect transform) for transform tweens, the graphic or canvas group
// for colour tweens, or what SetTarget named. Return how many tweens they touched.
int Kill(const void* target, bool complete = false);
int Complete(const void* target);
int PlayingCount(const void* target = nullptr);
void KillAll();

// One step of every tween (the frame loop calls it).
void Update(float dt);
// Forgets every tween (the reset between tests).
void Reset();
}  // namespace Tweens

}  // namespace eng
