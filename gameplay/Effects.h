#pragma once
// Every instance of one effect type: made on first need, reused, never destroyed.
#include <memory>
#include <vector>

#include "engine/math.h"
#include "gameplay/EffectType.h"
#include "gameplay/Particle.h"

class Effects {
public:
    static constexpr const char* path_3D = "Prefabs/Effects/3DEffect/";
    static constexpr const char* path_2D = "Prefabs/Effects/2DEffect/";

    explicit Effects(EffectType type) : effectType(type) {}

    EffectType effectType;
    std::vector<std::unique_ptr<Particle>> Parteicles;  // every instance, in creation order
    std::vector<Particle*> ActivateParteicles;          // being played; an instance may be listed twice

    void PlayEffect(EffectDimensionality is2Dor3D, eng::Vec3 Pos, eng::Vec3 Rot, float seconds, bool useOld,
                    bool loadFirst, bool _canMove);
    // A new instance under the matching effect root; null (logged once) when the template
    // cannot be had.
    Particle* AddEffect(EffectDimensionality is2Dor3D);
    // Stops the first playing instance, if any.
    void HideEffect();
    void _UpdateEffect(float _times, float _speed);

private:
    bool broken_ = false;  // the template failed to load; said once
};
