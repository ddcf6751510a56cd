#include "gameplay/entities/Bombs.h"

void BombBase::Init(float Length, float _speed, float _startPos) {
    isMiss = false;
    length = Length;
    moveSpeed = _speed;
    StartPos = _startPos;
    CanMove = false;
}

void BombBase::SetWithBlock(BlockBase* block) {
    withBlock = block;
    CanMove = true;
}

void BombBase::UpdateCanMove() {
    if (!CanMove || !withBlock) return;
    if (!withBlock->IsActive()) {
        // Its block went back to its pool: the bomb keeps its last x for good, or it would
        // follow whatever block the pool hands that object out as next.
        CanMove = false;
        withBlock = nullptr;
        return;
    }
    eng::Vec3 p = _Pos();
    p.x = StartPos + (withBlock->_Pos().x - withBlock->StartPos);
    SetPosition(p);
}

void BombBase::Reset() {
    CanMove = false;
    EntityBase::Reset();
}
