/*
 * Builds pooled track objects, moves them through their scene node and tells the pool manager how
 * to make each kind. A registered factory calls EntityBase::Create, which passes the new entity to
 * Build, and Build hands it to a node. Position lives in that node, not in the entity, so the
 * position methods need the entity to be attached first.
 */
#include "gameplay/entities/EntityBase.h"

#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "engine/log.h"
#include "engine/res/template.h"
#include "gameplay/entities/Blocks.h"
#include "gameplay/entities/Bombs.h"
#include "gameplay/entities/Galaxy.h"
#include "gameplay/entities/Gold.h"
#include "gameplay/entities/UIGold.h"

// Create keeps a raw pointer across this call, so the entity must end up owned by a node on each
// path, also when the template cannot be loaded or instantiated.
void EntityBase::Build(std::unique_ptr<EntityBase> entity) {
    const std::string path = entity->templatePath();
    eng::Node* obj = nullptr;
    if (auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, path)) {
        std::string error;
        obj = tmpl->Instantiate(nullptr, &error);
        if (!obj) eng::Log::Error(error);
    }
    if (!obj) {
        // Templates ship with the game; without one the entity still works, unseen.
        eng::Log::Error(std::string(PoolTypeName(entity->poolType())) + ": template \"" + path +
                        "\" could not be built");
        obj = eng::Node::Create(PoolTypeName(entity->poolType()));
    }
    if (CommonComs::MainObj) obj->SetParent(CommonComs::MainObj, false);
    // This comes last because the move empties entity, which the fallback above still asks for its
    // pool type.
    obj->AddComponent(std::move(entity));
}

// The node owns the entity, so destroying it ends both, and pointers to the entity must not be
// used afterwards.
void EntityBase::Dispone() {
    if (eng::Node* n = node()) n->Destroy();
}

eng::Vec3 EntityBase::_Pos() const { return node()->position(); }

void EntityBase::SetPosition(eng::Vec3 pos) { node()->set_position(pos); }

// Subtracting means that a positive z in dis brings the object nearer: z 10 with dis.z 0.5 gives
// 9.5.
void EntityBase::MoveDis(eng::Vec3 dis) { SetPosition(_Pos() - dis); }

void EntityBase::SetName(const std::string& Name) { node()->set_name(Name); }

namespace {
template <class T>
void Factory(PoolType t) {
    // The lambda builds nothing until the pool calls it. The cast picks the IPool base, as an
    // entity is a Component too.
    PoolMgr::RegisterFactory(t, [] { return static_cast<IPool*>(EntityBase::Create<T>()); });
}
}  // namespace

void RegisterTrackEntities() {
    // The static initialiser runs once, so repeated calls register nothing again.
    static const bool done = [] {
        Factory<Block_Blue>(PoolType::Block_Blue);
        Factory<Block_Green>(PoolType::Block_Green);
        Factory<Block_Pink>(PoolType::Block_Pink);
        Factory<Block_Red>(PoolType::Block_Red);
        Factory<Block_BlueTrilateral>(PoolType::Block_BlueTrilateral);
        Factory<Block_GreenTrilateral>(PoolType::Block_GreenTrilateral);
        Factory<Block_YellowTrilateral>(PoolType::Block_YellowTrilateral);
        Factory<Block_BlueSquare>(PoolType::Block_BlueSquare);
        Factory<Block_GreenSquare>(PoolType::Block_GreenSquare);
        Factory<Block_YellowSquare>(PoolType::Block_YellowSquare);
        Factory<LongBlock_Blue>(PoolType::LongBlock_Blue);
        Factory<LongBlock_Green>(PoolType::LongBlock_Green);
        Factory<LongBlock_Pink>(PoolType::LongBlock_Pink);
        Factory<LongBlock_Red>(PoolType::LongBlock_Red);
        Factory<LongBlock_BlueTrilateral>(PoolType::LongBlock_BlueTrilateral);
        Factory<LongBlock_GreenTrilateral>(PoolType::LongBlock_GreenTrilateral);
        Factory<LongBlock_YellowTrilateral>(PoolType::LongBlock_YellowTrilateral);
        Factory<LongBlock_BlueSquare>(PoolType::LongBlock_BlueSquare);
        Factory<LongBlock_GreenSquare>(PoolType::LongBlock_GreenSquare);
        Factory<LongBlock_YellowSquare>(PoolType::LongBlock_YellowSquare);
        Factory<Galaxy>(PoolType::Galaxy);
        Factory<Bomb>(PoolType::Bomb);
        Factory<HumanSkeleton>(PoolType::HumanSkeleton);
        Factory<Gold>(PoolType::Gold);
        Factory<UIGold>(PoolType::UIGold);
        return true;
    }();
    (void)done;
}
