#pragma once
// Bombs, in two looks (old scenes and the newer ones). A bomb beside a moving block may follow
// it sideways, keeping its offset.
#include "gameplay/entities/BlockBase.h"

class BombBase : public EntityBase {
public:
    float length = 0;
    bool isEnd = false;
    float moveSpeed = 0;
    bool CanMove = false;            // follows withBlock sideways
    BlockBase* withBlock = nullptr;  // not owned
    float StartPos = 0;              // the bomb's own starting x

    void Init(float Length, float _speed, float _startPos);
    void SetWithBlock(BlockBase* block);
    // The sideways follow step (after the forward step).
    void UpdateCanMove();
    void Reset() override;
};

class Bomb : public BombBase {
public:
    PoolType poolType() const override { return PoolType::Bomb; }
    Entity_Type entity_Type() const override { return Entity_Type::Bomb; }
};

class HumanSkeleton : public BombBase {
public:
    PoolType poolType() const override { return PoolType::HumanSkeleton; }
    Entity_Type entity_Type() const override { return Entity_Type::HumanSkeleton; }
};
