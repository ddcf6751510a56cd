/*
 * Turns a table of rows into the concrete classes the pools build, each answering the virtual
 * calls of its base with constants and adding no state. The base named in a row settles how other
 * code treats the class: it fixes the entity type, and HitEffectOf picks its cast by that type.
 */
#pragma once
// The concrete block and long-block kinds: pool id, template (by pool id), colour and hit
// effect. The triangle and square long-block kinds share the templates of their blocks.
#include "gameplay/entities/BlockBase.h"

// Name serves both as the class and as the PoolType enumerator, so a new row needs an enumerator
// spelt the same, and a Factory line in RegisterTrackEntities before a pool can build it.
#define LANESHOT_BLOCK_KIND(Base, Name, Color, Effect)                        \
    class Name : public Base {                                                \
    public:                                                                   \
        PoolType poolType() const override { return PoolType::Name; }         \
        BlockColor blockColor() const override { return BlockColor::Color; }  \
        EffectType effectType() const override { return EffectType::Effect; } \
    };

// This row makes class Block_Blue with PoolType::Block_Blue and BlockColor::Blue; the
// LongBlock_Blue row shares its colour and effect but has a pool of its own.
LANESHOT_BLOCK_KIND(Block, Block_Blue, Blue, KX_Effect_GunChip_BlueSce)
LANESHOT_BLOCK_KIND(Block, Block_Green, Green, KX_Effect_GunChip_GreenSce)
LANESHOT_BLOCK_KIND(Block, Block_Pink, Pink, KX_Effect_GunChip_PinkSce)
LANESHOT_BLOCK_KIND(Block, Block_Red, Red, KX_Effect_GunChip_RedSce)
LANESHOT_BLOCK_KIND(Block, Block_BlueTrilateral, Blue, KX_EF_Triangle_001a)
LANESHOT_BLOCK_KIND(Block, Block_GreenTrilateral, Green, KX_EF_Triangle_001b)
LANESHOT_BLOCK_KIND(Block, Block_YellowTrilateral, Yellow, KX_EF_Triangle_001c)
LANESHOT_BLOCK_KIND(Block, Block_BlueSquare, Blue, KX_EF_Square_001a)
LANESHOT_BLOCK_KIND(Block, Block_GreenSquare, Green, KX_EF_Square_001b)
LANESHOT_BLOCK_KIND(Block, Block_YellowSquare, Yellow, KX_EF_Square_001c)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Blue, Blue, KX_Effect_GunChip_BlueSce)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Green, Green, KX_Effect_GunChip_GreenSce)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Pink, Pink, KX_Effect_GunChip_PinkSce)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_Red, Red, KX_Effect_GunChip_RedSce)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_BlueTrilateral, Blue, KX_EF_Triangle_001a)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_GreenTrilateral, Green, KX_EF_Triangle_001b)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_YellowTrilateral, Yellow, KX_EF_Triangle_001c)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_BlueSquare, Blue, KX_EF_Square_001a)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_GreenSquare, Green, KX_EF_Square_001b)
LANESHOT_BLOCK_KIND(LongBlock, LongBlock_YellowSquare, Yellow, KX_EF_Square_001c)

#undef LANESHOT_BLOCK_KIND
