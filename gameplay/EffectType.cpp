/*
 * Converts between effect types and their template names through one table indexed by the enum
 * value.
 */
#include "gameplay/EffectType.h"

#include <cstring>

namespace {
// The order must match the enum values: KX_Effect_Money_001 is 12 and sits at index 12. An entry
// left out at the end would be null, which EffectTypeFromName would pass to strcmp.
constexpr const char* kNames[kEffectTypeCount] = {
    "KX_Effect_GunChip_PinkSce", "KX_Effect_GunChip_GreenSce",  "KX_Effect_GunChip_RedSce",
    "KX_Effect_GunChip_BlueSce", "KX_EF_Square_001a",           "KX_EF_Square_001b",
    "KX_EF_Square_001c",         "KX_EF_Triangle_001a",         "KX_EF_Triangle_001b",
    "KX_EF_Triangle_001c",       "KX_UIEffect_Fireworks_001",   "KX_UIEffect_Fireworks_002",
    "KX_Effect_Money_001",       "KX_UIEffect_DailyReward_001", "KX_Effect_Bomb_002",
    "KX_Effect_GunSpeed_001",    "KX_Effect_ScreenMask_001",    "KX_Effect_GunFire_003",
};
}  // namespace

const char* EffectTypeName(EffectType t) {
    const int i = static_cast<int>(t);
    return i >= 0 && i < kEffectTypeCount ? kNames[i] : nullptr;
}

// Matches the exact spelling, case included. When nothing matches, *out is left untouched.
bool EffectTypeFromName(const char* name, EffectType* out) {
    for (int i = 0; i < kEffectTypeCount; ++i)
        if (std::strcmp(kNames[i], name) == 0) {
            *out = static_cast<EffectType>(i);
            return true;
        }
    return false;
}
