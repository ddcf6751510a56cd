#pragma once
// A shooting star of the menu background: waits off the right edge, flies down-left when
// launched, and goes back to wait once it has left the screen.
#include "gameplay/entities/Entity_UI.h"

class LX : public Entity_UI {
public:
    float moveSpeed = 1000;
    eng::Vec2 startPos{};  // where it waits
    bool play = false;     // flying

    PoolType poolType() const override { return PoolType::LX; }
    Entity_Type entity_Type() const override { return Entity_Type::LX; }

    void Move(float t2);
    void SetStartPoxY(eng::Vec2 pos) { startPos = pos; }
    void SetSpeed(float scale) { moveSpeed *= scale; }
};
