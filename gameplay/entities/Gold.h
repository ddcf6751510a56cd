#pragma once
// The coin on the track in the closing coin run.
#include "gameplay/entities/EntityBase.h"

class Gold : public EntityBase {
public:
    PoolType poolType() const override { return PoolType::Gold; }
    Entity_Type entity_Type() const override { return Entity_Type::Gold; }
    // Turns it by rotDis degrees about the vertical axis.
    void Rotate(float rotDis);
};
