#pragma once
// The halo that flies past when a star is gained; a block kind so it shares the block pool path.
#include <vector>

#include "gameplay/entities/BlockBase.h"

namespace eng {
class ParticleSystem;
}

class Galaxy : public Block {
public:
    PoolType poolType() const override { return PoolType::Galaxy; }
    BlockColor blockColor() const override { return BlockColor::Yellow; }
    EffectType effectType() const override { return static_cast<EffectType>(6); }  // KX_EF_Square_001c

    // Clears and restarts the particle systems of the halo.
    void PlayEffect();
    void Stop();

private:
    void Find();
    bool found_ = false;
    std::vector<eng::ParticleSystem*> particles_;  // the root's first, then its children's
};
