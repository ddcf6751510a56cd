/*
 * Routes each play or hide request to the pool of its effect type and steps the pools once per
 * frame. A pool is created by the first play of its type and kept in the map afterwards.
 */
#include "gameplay/EffectMgr.h"

#include <string>

#include "core/TimeMgr.h"
#include "engine/log.h"
#include "gameplay/BlockLogic.h"

void EffectMgr::AfterCreate() {
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [this](int i, float t2) { Update(i, t2); });
    else
        eng::Log::Warning("EffectMgr: no scheduler yet, effects will not end by themselves");
}

// Each step plays with loadFirst set, so the pool gets its first instance but nothing starts. On a
// pool already in use it would reset the first instance, so these steps belong before the run.
std::vector<std::function<void()>> EffectMgr::WarmSteps() {
    std::vector<std::function<void()>> steps;
    for (EffectType type : {EffectType::KX_Effect_Money_001, EffectType::KX_Effect_GunChip_BlueSce,
                            EffectType::KX_Effect_GunChip_GreenSce, EffectType::KX_Effect_GunChip_PinkSce,
                            EffectType::KX_Effect_GunChip_RedSce})
        steps.emplace_back([type] {
            Instance().PlayEffect(type, EffectDimensionality::_3D, {0, 0, 0}, {0, 0, 0}, 0, true, true, true);
        });
    return steps;
}

void EffectMgr::PlayEffect(EffectType _type, EffectDimensionality is2Dor3D, eng::Vec3 Pos, eng::Vec3 Rot, float seconds,
                           bool useOld, bool loadFirst, bool canMove) {
    // Checked before a pool exists, because Effects builds the template path from this name and
    // must not get null.
    if (!EffectTypeName(_type)) {
        eng::Log::Error("unknown effect type " + std::to_string(static_cast<int>(_type)));
        return;
    }
    auto it = allEffects.find(_type);
    if (it == allEffects.end()) it = allEffects.emplace(_type, std::make_unique<Effects>(_type)).first;
    it->second->PlayEffect(is2Dor3D, Pos, Rot, seconds, useOld, loadFirst, canMove);
}

// A type that was never played has no pool, and none is created for it.
void EffectMgr::HideEffect(EffectType _type) {
    auto it = allEffects.find(_type);
    if (it != allEffects.end()) it->second->HideEffect();
}

void EffectMgr::Update(int, float t2) {
    // Drifting effects travel at the track's base speed.
    const BlockLogic* track = BlockLogic::InstanceOrNull();
    // Without a track the speed is 0.
    const float speed = track ? track->startBockSpeed : 0.0f;
    const float dt = t2 / 1000.0f;
    for (auto& [type, effects] : allEffects) effects->_UpdateEffect(dt, speed);
}
