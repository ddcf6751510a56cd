/*
 * Spreads the creation of pooled objects and effects over many ticks: LoadBlock and LoadEffect
 * only queue closures, and Update, called from the scheduler's Share lane, runs them in the order
 * they were queued.
 */
#include "core/Preloaded.h"

#include <utility>
#include <vector>

#include "core/PoolMgr.h"
#include "core/TimeMgr.h"
#include "engine/log.h"

namespace {
IEffectWarmup* gEffectWarmup = nullptr;
}  // namespace

void Preloaded::SetEffectWarmup(IEffectWarmup* warmup) { gEffectWarmup = warmup; }

// The scheduler is looked up just once, here, so a TimeMgr must exist before the first
// Preloaded::Instance() call.
void Preloaded::AfterCreate() {
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [this](int i, float t2) { Update(i, t2); });
    else
        eng::Log::Warning("Preloaded: no scheduler yet, warm-up steps will not run");
}

void Preloaded::Update(int, float t2) {
    if (assetLoads.empty()) return;
    // With steady 16 ms ticks the timer reads 16 on the first, which is not above 16, then 32 on
    // the second, which runs a step and starts again from 0.
    timer += t2;
    // Time banked from an earlier tick: run one step.
    if (timer > t2) {
        timer = 0;
        std::function<void()> step = assetLoads.pop();
        if (step) step();
    }
}

void Preloaded::LoadBlock() {
    static constexpr std::pair<PoolType, int> kSteps[] = {
        {PoolType::LongBlock_BlueTrilateral, 10},
        {PoolType::LongBlock_GreenTrilateral, 10},
        {PoolType::LongBlock_YellowTrilateral, 10},
        {PoolType::LongBlock_BlueSquare, 10},
        {PoolType::LongBlock_GreenSquare, 10},
        {PoolType::LongBlock_YellowSquare, 10},
        {PoolType::LongBlock_BlueTrilateral, 10},
        {PoolType::Block_Green, 10},
        {PoolType::Block_Blue, 10},
        {PoolType::Block_Red, 10},
        {PoolType::LongBlock_Blue, 15},
        {PoolType::LongBlock_Green, 15},
        {PoolType::LongBlock_Pink, 15},
        {PoolType::LongBlock_Red, 15},
        {PoolType::Bomb, 10},
    };
    for (const auto& step : kSteps)
        assetLoads.push([type = step.first, count = step.second] {
            // A type whose class has not landed yet warms nothing.
            if (!PoolMgr::HasFactory(type)) return;
            // All are held before any goes back; returning each at once would hand the same object
            // out again. With 4 idle and a count of 10, six are made.
            std::vector<IPool*> taken;
            for (int k = 0; k < count; ++k)
                if (IPool* p = PoolMgr::Get(type)) taken.push_back(p);
            for (IPool* p : taken) PoolMgr::Reset(p);
        });
}

void Preloaded::LoadEffect() {
    if (!gEffectWarmup) return;
    for (auto& step : gEffectWarmup->EffectWarmSteps()) assetLoads.push(std::move(step));
}
