#pragma once
// Warms the pools and the effect caches slowly: queued steps run one at a time on the Share
// lane, one on every second tick at a steady frame rate, so the first run does not stall.
#include <functional>
#include <string>

#include "core/Singleton.h"
#include "engine/ring_queue.h"

class Preloaded : public Singleton<Preloaded> {
public:
    eng::RingQueue<std::function<void()>> assetLoads;
    float timer = 0;

    void AfterCreate() override;
    void Update(int i, float t2);
    void LoadBlock();
    void LoadEffect();
};
