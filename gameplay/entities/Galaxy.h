#pragma once
// The halo that flies past when a star is gained; a block kind so it shares the block pool path.
#include "gameplay/entities/BlockBase.h"

namespace eng {
class ParticleSystem;
}

class Galaxy : public Block {
public:
    PoolType poolType() const override { return PoolType::Galaxy; }
    BlockColor blockColor() const override { return BlockColor::Yellow; }
    EffectType effectType() const override { return EffectType::KX_EF_Square_001c; }

    // Clears and restarts the particle systems of the halo.
    void PlayEffect();
    void Stop();

private:
    // The particle system on the root, looked up on first use (it drives its children too).
    eng::ParticleSystem* Particles();
    bool found_ = false;
    eng::ParticleSystem* particle_ = nullptr;
};
