/*
 * Sets up a block for its trip down the track and steps its sideways sweep. Init or SetEndPos
 * turns the two ends into a range and a speed; Move then swings x between them, keeping its
 * direction in m_Dir from frame to frame.
 */
#include "gameplay/entities/BlockBase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AppSet.h"
#include "engine/log.h"
#include "gameplay/BlockLogic.h"

namespace {
// A sweep from one end to the other takes half the track's MoveTime. Without a MoveTime (a
// song missing from the difficulty table) a block cannot sweep: speed 0, not infinity.
float SweepSpeed(float from, float to) {
    // With a MoveTime of 2 and ends at -3 and 3, half is 1 and the speed is 6.
    const float half = BlockLogic::Instance().MoveTime * 0.5f;
    return half > 0 ? std::fabs(to - from) / half : 0.0f;
}
}  // namespace

void BlockBase::Bounds() {
    LeftPos = std::min(StartPos, EndPos);
    RightPos = std::max(StartPos, EndPos);
}

void BlockBase::Init(float Length, float _speed, int _index, bool _canMove, float _startPos, float _endPos) {
    isMiss = false;
    length = Length;
    moveSpeed = _speed;
    SetIndex(_index);
    CanMove = _canMove;
    StartPos = _startPos;
    EndPos = _endPos;
    m_Dir = Dir::EndPos;
    Bounds();
    moveXSpeed = SweepSpeed(StartPos, EndPos);
}

void BlockBase::SetEndPos(float _endPos) {
    EndPos = _endPos;
    moveXSpeed = SweepSpeed(StartPos, EndPos);
    eng::Log::Warning(std::to_string(moveXSpeed));
    m_Dir = Dir::EndPos;
    Bounds();
}

void BlockBase::Move(float _times) {
    if (!CanMove) return;
    eng::Vec3 p = _Pos();
    if (m_Dir == Dir::EndPos) {
        p.x += moveXSpeed * _times;
        // x may overshoot the end by part of a step, as it is not clamped. The way back tests just
        // the opposite end, so the block cannot flicker at the turn.
        if (p.x > RightPos || p.x > SceneConst::rightPosX) m_Dir = Dir::StartPos;
    } else if (m_Dir == Dir::StartPos) {
        p.x -= moveXSpeed * _times;
        if (p.x < LeftPos || p.x < SceneConst::leftPosX) m_Dir = Dir::EndPos;
    }
    SetPosition(p);
}

float BlockBase::MoveDis() const { return _Pos().x - StartPos; }

void BlockBase::Reset() {
    m_Dir = Dir::None;
    EntityBase::Reset();
}

EffectType HitEffectOf(const BlockBase& block) {
    // The type tag decides the cast, so a BlockBase that does not report LongBlock has to derive
    // from Block.
    if (block.entity_Type() == Entity_Type::LongBlock) return static_cast<const LongBlock&>(block).effectType();
    return static_cast<const Block&>(block).effectType();
}
