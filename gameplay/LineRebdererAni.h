#pragma once
// Animates a weapon's first line display as a wavy, jittering polyline trailing from the
// node: each point follows the one before it, offset by a wave and a random jitter turned
// towards the span's direction.
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/world.h"

namespace eng {
class LineRenderer;
}

class LineRebdererAni : public eng::Component, public eng::Updatable {
public:
    int lengthOfLineRenderer = 20;  // points
    eng::Vec3 DingDian{};           // span from the first point to the last
    eng::Vec3 SuiJi{};              // jitter amplitude per axis
    eng::Vec3 PingPong{};           // wave amplitude per axis
    float GenSuiSpeed = 3;          // how fast each point follows its place, per second
    float RaoDongSpeed = 0.1f;      // wave angular speed, radians per second
    bool Follow = false;            // the span follows the node's facing
    float DingDianJuli = 1;         // the span's length when following
    eng::LineRenderer* lineR = nullptr;
    std::vector<eng::Vec3> posDian;  // current points, world space

    void Start() override;
    void OnDestroy() override;
    void EngineUpdate(float dt) override;

private:
    float Jitter(float amplitude);  // uniform in [-amplitude, amplitude]
    eng::RandomStream jitterRandom_;
};
