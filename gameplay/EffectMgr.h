#pragma once
// Plays the particle effects named by EffectType, keeping a pool of instances per type and
// letting some of them drift down the track with the blocks.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "engine/math.h"
#include "gameplay/EffectType.h"
#include "gameplay/Effects.h"

class EffectMgr : public Singleton<EffectMgr> {
public:
    std::map<EffectType, std::unique_ptr<Effects>> allEffects;  // filled on first use of each type

    void AfterCreate() override;
    // Pos: world position; Rot: world angles (degrees); seconds: lifetime. An unknown type is
    // an error line and plays nothing.
    void PlayEffect(EffectType _type, EffectDimensionality is2Dor3D, eng::Vec3 Pos, eng::Vec3 Rot, float seconds,
                    bool useOld, bool loadFirst, bool canMove);
    // Stops one playing instance of a type that has been used.
    void HideEffect(EffectType _type);
    // The Share-lane step.
    void Update(int i, float t2);

    // The pre-load's steps: one play of each effect a run shows first, so its cache is filled.
    static std::vector<std::function<void()>> WarmSteps();
};
