#pragma once
// The particle effects the game plays; each member is its template's name under
// "Prefabs/Effects/3DEffect/" or "Prefabs/Effects/2DEffect/".
enum class EffectType {
    KX_Effect_GunChip_PinkSce = 0,
    KX_Effect_GunChip_GreenSce = 1,
    KX_Effect_GunChip_RedSce = 2,
    KX_Effect_GunChip_BlueSce = 3,
    KX_EF_Square_001a = 4,
    KX_EF_Square_001b = 5,
    KX_EF_Square_001c = 6,
    KX_EF_Triangle_001a = 7,
    KX_EF_Triangle_001b = 8,
    KX_EF_Triangle_001c = 9,
    KX_UIEffect_Fireworks_001 = 10,
    KX_UIEffect_Fireworks_002 = 11,
    KX_Effect_Money_001 = 12,
    KX_UIEffect_DailyReward_001 = 13,
    KX_Effect_Bomb_002 = 14,
    KX_Effect_GunSpeed_001 = 15,
    KX_Effect_ScreenMask_001 = 16,
    KX_Effect_GunFire_003 = 17,
};
inline constexpr int kEffectTypeCount = 18;

// The member's name; null for a value outside the enumeration.
const char* EffectTypeName(EffectType t);
// The member with that name; false when there is none.
bool EffectTypeFromName(const char* name, EffectType* out);

// Which effect root and camera an effect plays under.
enum class EffectDimensionality { _2D = 0, _3D = 1 };
