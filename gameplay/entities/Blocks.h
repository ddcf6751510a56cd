#pragma once
// The concrete block and long-block kinds: pool id, template (by pool id), colour and hit
// effect. The triangle and square long-block kinds share the templates of their blocks.
#include "gameplay/entities/BlockBase.h"

#define LANESHOT_BLOCK_KIND(Base, Name, Color, Effect, EffectNo)                                      \
    class Name : public Base {                                                             \
    public:                                                                                \
        PoolType poolType() const override { return PoolType::Name; }                      \
        BlockColor blockColor() const override { return BlockColor::Color; }               \
        /* the effects manager's numbering */                                               \
        EffectType effectType() const override { return static_cast<EffectType>(EffectNo); } \
    };

LANESHOT_BLOCK_KIND(Block, Block_Blue, Blue, KX_Effect_GunChip_BlueSce, 3)
LANESHOT_BLOCK_KIND(Block, Block_Green, Green, KX_Effect_GunChip_GreenSce, 1)
LANESHOT_BLOCK_KIND(Block, Block_Pink, Pink, KX_Effect_GunChip_PinkSce, 0)
LANESHOT_BLOCK_KIND(Block, Block_Red, Red, KX_Effect_GunChip_RedSce, 2)
LANESHOT_BLOCK_KIND(Block, Block_BlueTrilateral, Blue, KX_EF_Triangle_001a, 7)
LANESHOT_BLOCK_KIND(Block, Block_GreenTrilateral, Green, KX_EF_Triangle_001b, 8)
LANESHOT_BLOCK_KIND(Block, Block_YellowTrilateral, Yellow, KX_EF_Triangle_001c, 9)
LANESHOT_BLOCK_KIND(Block, Block_BlueSquare, Blue, KX_EF_Square_001a, 4)
LANESHOT_BLOCK_KIND(Block, Block_GreenSquare, Green, KX_EF_Square_001b, 5)
LANESHOT_BLOCK_KIND(Block, Block_YellowSquare, Yellow, KX_EF_Square_001c, 6)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Blue, Blue, KX_Effect_GunChip_BlueSce, 3)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Green, Green, KX_Effect_GunChip_GreenSce, 1)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Pink, Pink, KX_Effect_GunChip_PinkSce, 0)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Red, Red, KX_Effect_GunChip_RedSce, 2)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_BlueTrilateral, Blue, KX_EF_Triangle_001a, 7)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_GreenTrilateral, Green, KX_EF_Triangle_001b, 8)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_YellowTrilateral, Yellow, KX_EF_Triangle_001c, 9)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_BlueSquare, Blue, KX_EF_Square_001a, 4)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_GreenSquare, Green, KX_EF_Square_001b, 5)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_YellowSquare, Yellow, KX_EF_Square_001c, 6)

#undef LANESHOT_BLOCK_KIND
