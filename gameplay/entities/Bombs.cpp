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
    // A bomb whose block went back to its pool keeps its last x.
    if (!CanMove || !withBlock || !withBlock->IsActive()) return;
    eng::Vec3 p = _Pos();
    p.x = StartPos + (withBlock->_Pos().x - withBlock->StartPos);
    SetPosition(p);
}

void BombBase::Reset() {
    CanMove = false;
    EntityBase::Reset();
}
