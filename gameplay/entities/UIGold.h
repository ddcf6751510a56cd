#pragma once
// A coin image of a burst: fades in while bursting out, hovers, then flies to the counter.
#include "gameplay/entities/Entity_UI.h"

class UIGold : public Entity_UI {
public:
    enum class MoveState { None = 0, First = 1, Sencond = 2, Third = 3 };

    float firstSpeed = 500;   // burst speed, screen units per second
    float aSpeed = 15000;     // slow-down of the hover phase
    float thirdSpeed = 2500;  // speed of the flight to the counter
    MoveState State = MoveState::First;
    float alpha = 0.5f;
    eng::Vec2 normal{};  // unit direction of motion
    eng::Vec2 TargetPos{};

    PoolType poolType() const override { return PoolType::UIGold; }
    Entity_Type entity_Type() const override { return Entity_Type::UIGold; }

    void SetNormalTarget(eng::Vec2 target);
    // Opacity, keeping the colour.
    void SetAlpha(float alpha);
    // One frame (t2 = elapsed ms), only while active; a coin that lands returns to its pool.
    void _Update(int t1, float t2);
};
