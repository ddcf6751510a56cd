#include "gameplay/LineRebdererAni.h"

#include <algorithm>
#include <cmath>

#include "core/TimeMgr.h"
#include "engine/random.h"
#include "engine/render/line_renderer.h"

namespace {

// The rotation that turns +z onto dir with world up kept up, as a basis applied to vectors;
// no rotation for a zero direction.
struct Look {
    eng::Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    explicit Look(eng::Vec3 dir) {
        const float len = dir.Length();
        if (len < 1e-6f) return;
        forward = dir * (1 / len);
        eng::Vec3 r = eng::Cross({0, 1, 0}, forward);
        if (r.Length() < 1e-6f) r = eng::Cross({0, 0, -forward.y}, forward);  // straight up or down
        right = r * (1 / r.Length());
        up = eng::Cross(forward, right);
    }
    eng::Vec3 operator()(eng::Vec3 v) const { return right * v.x + up * v.y + forward * v.z; }
};

}  // namespace

void LineRebdererAni::Start() {
    lineR = node()->GetComponent<eng::LineRenderer>();
    if (lineR) lineR->useWorldSpace = true;  // the points it is given are world points
    // A sequence of its own: the jitter is drawn every frame for every point and must not shift
    // the game's random sequence with the weapon shown.
    jitterRandom_.SeedFromGame(0x4c696e6500000000ULL);  // "Line"
    const int n = std::max(lengthOfLineRenderer, 0);
    posDian.assign(static_cast<std::size_t>(n), node()->position());
    if (n > 1) {
        const eng::Vec3 seg = DingDian * (1.0f / static_cast<float>(n - 1));
        for (int i = 1; i < n; ++i) posDian[i] = posDian[0] + seg * static_cast<float>(i);
    }
    if (lineR) lineR->SetPositions(posDian);
    eng::World::Get().AddUpdatable(this);
}

void LineRebdererAni::OnDestroy() { eng::World::Get().RemoveUpdatable(this); }

float LineRebdererAni::Jitter(float amplitude) {
    if (amplitude == 0) return 0;
    return jitterRandom_.Range(-amplitude, amplitude);
}

void LineRebdererAni::EngineUpdate(float dt) {
    if (!isActiveAndEnabled() || posDian.empty()) return;
    eng::Node* n = node();
    if (Follow) DingDian = n->rotation().Rotate({0, 0, 1}) * DingDianJuli;
    posDian[0] = n->position();
    const int count = static_cast<int>(posDian.size());
    if (count > 1) {
        if (RaoDongSpeed == 0) RaoDongSpeed = 0.001f;
        const eng::Vec3 seg = DingDian * (1.0f / static_cast<float>(count - 1));
        const Look look(DingDian - posDian[0]);
        const float follow = std::min(dt * GenSuiSpeed, 1.0f);
        const double time = TimeMgr::GameClock().time();
        for (int i = 1; i < count; ++i) {
            const float w = static_cast<float>(std::sin(i + time * RaoDongSpeed));
            const eng::Vec3 wave = look(PingPong * w);
            const eng::Vec3 target = posDian[i - 1] + seg + wave;
            posDian[i] = posDian[i] + (target - posDian[i]) * follow;
            posDian[i] += look({Jitter(SuiJi.x), Jitter(SuiJi.y), Jitter(SuiJi.z)});
        }
    }
    if (lineR) lineR->SetPositions(posDian);
}
