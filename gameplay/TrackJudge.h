#pragma once
// Arrival and judgement on the track, as pure rules: where a block starts so that it reaches
// the judgement line when the run clock reads its note time, whether the gun's tip strikes
// it, and what a miss does (a block misses once it passes EntityBase::ArriveZ).
#include <cmath>

#include "engine/math.h"
#include "gameplay/entities/EntityBase.h"

namespace judge {

// The z a block spawns at when the run clock reads runClockMs: it moves towards the player at
// speed (world units per second) and reaches lineZ, the judgement line, at noteSec. The reading
// is the exact heard position, fraction and all: truncating it put blocks up to a ms early.
inline float SpawnZ(float lineZ, float speed, float noteSec, double runClockMs) {
    return lineZ + speed * (noteSec - static_cast<float>(runClockMs / 1000.0));
}

// The run clock's reading (ms) when a block at z reaches lineZ, runClockMs being now.
inline double ArrivalMs(float z, float lineZ, float speed, double runClockMs) {
    return runClockMs + (z - lineZ) / speed * 1000.0;
}

// The strike window around the gun's tip: forward ≤ tip.z − entity.z ≤ behind and
// |tip.x − entity.x| ≤ halfWidth; heights are not compared.
struct Window {
    float forward = -1;
    float behind = 1.5f;
    float halfWidth = 0.7f;
};
inline bool Strikes(eng::Vec3 tip, eng::Vec3 entity, const Window& w) {
    const float dz = tip.z - entity.z;
    return dz >= w.forward && dz <= w.behind && std::fabs(tip.x - entity.x) <= w.halfWidth;
}

// What a missed block does while the gun aims directly: a block and a long block's head break
// the combo and start the slow-down; the head and body pieces play the hit effect over the
// old one, a block plays a fresh one, and the end piece hides it.
enum class MissEffect { Fresh, OverOld, Hide };
struct MissOutcome {
    bool breaksCombo = false;
    bool slowsDown = false;
    MissEffect effect = MissEffect::Fresh;
};
inline MissOutcome OnMiss(bool longBlock, LongBlockParts part) {
    if (!longBlock) return {true, true, MissEffect::Fresh};
    switch (part) {
        case LongBlockParts::Head: return {true, true, MissEffect::OverOld};
        case LongBlockParts::Body: return {false, false, MissEffect::OverOld};
        case LongBlockParts::End: break;
    }
    return {false, false, MissEffect::Hide};
}

}  // namespace judge
