/*
 * Lends out reusable objects by pool id and takes them back, with a fixed table giving an id its
 * name and template path. New objects come from the factory registered for the id, so registration
 * has to precede the first Get of that id. Get hands out the oldest idle object or makes one, and
 * Reset puts it at the back of the queue for the id the object itself reports. The factories sit
 * in a process-wide static, while the queues belong to the PoolMgr instance.
 */
#include "core/PoolMgr.h"

#include <string>

#include "engine/log.h"

namespace {
struct Row {
    PoolType type;
    const char* name;
    const char* path;
};
// Ids may share a template: Block_BlueSquare and LongBlock_BlueSquare both name KX_Square_001a.
// Bullet's path ends in a slash because it is a folder, and PicturesAhead::Pools relies on that
// slash to skip it.
constexpr Row kRows[] = {
    {PoolType::None, "None", ""},
    {PoolType::Block_Blue, "Block_Blue", "Prefabs/Blocks/Block_Blue"},
    {PoolType::Block_Green, "Block_Green", "Prefabs/Blocks/Block_Green"},
    {PoolType::Block_Pink, "Block_Pink", "Prefabs/Blocks/Block_Pink"},
    {PoolType::Block_Red, "Block_Red", "Prefabs/Blocks/Block_Red"},
    {PoolType::Block_BlueTrilateral, "Block_BlueTrilateral", "Prefabs/Blocks/KX_Triangle_001a"},
    {PoolType::Block_GreenTrilateral, "Block_GreenTrilateral", "Prefabs/Blocks/KX_Triangle_001b"},
    {PoolType::Block_YellowTrilateral, "Block_YellowTrilateral", "Prefabs/Blocks/KX_Triangle_001c"},
    {PoolType::Block_BlueSquare, "Block_BlueSquare", "Prefabs/Blocks/KX_Square_001a"},
    {PoolType::Block_GreenSquare, "Block_GreenSquare", "Prefabs/Blocks/KX_Square_001b"},
    {PoolType::Block_YellowSquare, "Block_YellowSquare", "Prefabs/Blocks/KX_Square_001c"},
    {PoolType::LongBlock_Blue, "LongBlock_Blue", "Prefabs/Blocks/LongBlock_Blue"},
    {PoolType::LongBlock_Green, "LongBlock_Green", "Prefabs/Blocks/LongBlock_Green"},
    {PoolType::LongBlock_Pink, "LongBlock_Pink", "Prefabs/Blocks/LongBlock_Pink"},
    {PoolType::LongBlock_Red, "LongBlock_Red", "Prefabs/Blocks/LongBlock_Red"},
    {PoolType::LongBlock_BlueTrilateral, "LongBlock_BlueTrilateral", "Prefabs/Blocks/KX_Triangle_001a"},
    {PoolType::LongBlock_GreenTrilateral, "LongBlock_GreenTrilateral", "Prefabs/Blocks/KX_Triangle_001b"},
    {PoolType::LongBlock_YellowTrilateral, "LongBlock_YellowTrilateral", "Prefabs/Blocks/KX_Triangle_001c"},
    {PoolType::LongBlock_BlueSquare, "LongBlock_BlueSquare", "Prefabs/Blocks/KX_Square_001a"},
    {PoolType::LongBlock_GreenSquare, "LongBlock_GreenSquare", "Prefabs/Blocks/KX_Square_001b"},
    {PoolType::LongBlock_YellowSquare, "LongBlock_YellowSquare", "Prefabs/Blocks/KX_Square_001c"},
    {PoolType::Gold, "Gold", "Prefabs/Blocks/Gold"},
    {PoolType::UIGold, "UIGold", "Prefabs/UI/MoveUI/UIGold"},
    {PoolType::Bomb, "Bomb", "Prefabs/Blocks/Bomb"},
    {PoolType::Bullet, "Bullet", "Prefabs/Equips/"},
    {PoolType::HumanSkeleton, "HumanSkeleton", "Prefabs/Blocks/KX_Bomb_003"},
    {PoolType::Galaxy, "Galaxy", "Prefabs/Blocks/KX_Effect_Halo_001"},
    {PoolType::LBX, "LBX", "Prefabs/UI/MoveUI/lbx"},
    {PoolType::LX, "LX", "Prefabs/UI/MoveUI/liuxing"},
    {PoolType::Unit, "Unit", ""},
    {PoolType::Max, "Max", ""},
};
// Null for an id with no row, such as 29; the two lookups below then give "?" or an empty string.
const Row* RowOf(PoolType t) {
    for (const auto& r : kRows)
        if (r.type == t) return &r;
    return nullptr;
}
std::map<PoolType, PoolMgr::Factory>& Factories() {
    static std::map<PoolType, PoolMgr::Factory> f;
    return f;
}
}  // namespace

const char* PoolTypeName(PoolType t) {
    const Row* r = RowOf(t);
    return r ? r->name : "?";
}

const char* PoolTemplatePath(PoolType t) {
    const Row* r = RowOf(t);
    return r ? r->path : "";
}

// An empty f removes the entry, which also clears the blank one that operator[] makes here when
// the id is new.
PoolMgr::Factory PoolMgr::RegisterFactory(PoolType t, Factory f) {
    Factory old = Factories()[t];
    if (f)
        Factories()[t] = std::move(f);
    else
        Factories().erase(t);
    return old;
}

bool PoolMgr::HasFactory(PoolType t) {
    auto it = Factories().find(t);
    return it != Factories().end() && it->second;
}

Pools* PoolMgr::Find(PoolType t) {
    auto it = poolsDic.find(t);
    return it == poolsDic.end() ? nullptr : &it->second;
}

IPool* PoolMgr::Get(PoolType _type) {
    PoolMgr& mgr = Instance();
    // operator[] makes the queue entry on first use, and Reset finds its queue only because of
    // that. Map references survive insertions, so a factory may itself call Get for another id.
    Pools& pools = mgr.poolsDic[_type];
    IPool* obj = nullptr;
    if (pools.poolsQue.empty()) {
        if (!HasFactory(_type)) {
            eng::Log::Error(std::string("no pooled class for ") + PoolTypeName(_type));
            return nullptr;
        }
        obj = Factories()[_type]();
        if (!obj) return nullptr;
        ++pools.allCreate;
        // Room for every object to come back: returning one never grows the queue.
        pools.poolsQue.reserve(static_cast<std::size_t>(pools.allCreate));
    } else {
        obj = pools.poolsQue.pop();
    }
    obj->SetIsActive(true);
    return obj;
}

void PoolMgr::Reset(IPool* pool) {
    if (!pool) return;
    Pools* pools = Instance().Find(pool->poolType());
    // The active flag keeps an object from being queued twice and so lent to two holders. It is
    // cleared before pool->Reset(), so a nested return of the same object stops here.
    if (!pools || !pool->IsActive()) return;
    pool->SetIsActive(false);
    pool->Reset();
    pools->poolsQue.push(pool);
}
