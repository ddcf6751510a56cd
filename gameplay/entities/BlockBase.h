#pragma once
// Blocks and long-block pieces: forward speed, the optional sideways sweep between two x
// positions, and colour-run markers.
#include "gameplay/EffectType.h"
#include "gameplay/entities/EntityBase.h"

class BlockBase : public EntityBase {
public:
    enum class Dir { None = 0, StartPos = 1, EndPos = 2 };

    float length = 0;      // the note's block length (0 for long-block pieces)
    float moveSpeed = 0;   // world units per second towards the player
    float moveXSpeed = 5;  // world units per second sideways
    BlockColorPos blockColorPos = BlockColorPos::None;
    bool CanMove = false;
    float StartPos = 0, EndPos = 0;
    float LeftPos = 0, RightPos = 0;
    Dir m_Dir = Dir::None;

    virtual BlockColor blockColor() const = 0;

    void Init(float Length, float _speed, int _index, bool _canMove, float _startPos, float _endPos);
    void SetEndPos(float _endPos);
    // The sideways step of a moving block (after the forward step).
    void Move(float _times);
    // Current x minus StartPos.
    float MoveDis() const;
    using EntityBase::MoveDis;
    void Reset() override;

private:
    void Bounds();
};

class Block : public BlockBase {
public:
    bool IsEnd = false;  // the song's last block
    Entity_Type entity_Type() const override { return Entity_Type::Block; }
    virtual EffectType effectType() const = 0;
    void Reset() override { EntityBase::Reset(); }
};

class LongBlock : public BlockBase {
public:
    LongBlockParts part = LongBlockParts::Head;
    Entity_Type entity_Type() const override { return Entity_Type::LongBlock; }
    virtual EffectType effectType() const = 0;
};

// The effect a block or piece plays when struck or when it passes the player.
EffectType HitEffectOf(const BlockBase& block);
