#pragma once
// Warms the pools and the effect caches slowly: queued steps run one at a time on the Share
// lane, one on every second tick at a steady frame rate, so the first run does not stall.
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/ring_queue.h"

// The effect caches live above the foundation: their owner registers the warm-up steps.
class IEffectWarmup {
public:
    virtual ~IEffectWarmup() = default;
    virtual std::vector<std::function<void()>> EffectWarmSteps() = 0;
};

class Preloaded : public Singleton<Preloaded> {
public:
    // Kept for the process; null warms no effects.
    static void SetEffectWarmup(IEffectWarmup* warmup);

    eng::RingQueue<std::function<void()>> assetLoads;
    float timer = 0;

    void AfterCreate() override;
    void Update(int i, float t2);
    void LoadBlock();
    void LoadEffect();
};
