#pragma once
// A slowly spinning shape of the menu background, drifting down the screen.
#include "gameplay/entities/Entity_UI.h"

class LBX : public Entity_UI {
public:
    float rotateSpeed = 20;  // degrees per second
    float moveSpeed = 50;    // screen units per second

    PoolType poolType() const override { return PoolType::LBX; }
    Entity_Type entity_Type() const override { return Entity_Type::LBX; }

    void Rotate(float t2);
    void Move(float t2);
    void SetSpeed(float scale) { moveSpeed *= scale; }
};
