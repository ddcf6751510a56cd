#pragma once
// Every pooled object on the track (blocks, long-block pieces, bombs, the galaxy halo, coins,
// screen-space coins and ornaments) is an EntityBase: a component on the root of its own
// instance of a template, so the object owns the entity and both go together. Entities are
// made only by their pool (PoolMgr), parked out of sight when returned and reused.
#include <string>

#include "core/PoolMgr.h"
#include "engine/math.h"
#include "engine/node.h"

enum class Entity_Type {
    Block = 0,
    LongBlock = 1,
    Gold = 2,
    UIGold = 3,
    LBX = 4,
    LX = 5,
    Bomb = 6,
    Bullet = 7,
    HumanSkeleton = 8
};
enum class BlockColor { Blue = 0, Green = 1, Pink = 2, Red = 3, Yellow = 4 };
// Where a block stands in a run of one colour.
enum class BlockColorPos { None = 0, FirstColor = 1, EndColor = 2 };
enum class LongBlockParts { Head = 0, Body = 1, End = 2 };

class EntityBase : public eng::Component, public IPool {
public:
    // Where a returned entity waits out of sight.
    static constexpr eng::Vec3 ParkPos{-5000, -5000, 0};
    // An entity has reached the player at this z or below.
    static constexpr float ArriveZ = 1.8f;

    bool isMiss = false;

    // IPool
    void SetIsActive(bool active) override { isActive_ = active; }
    bool IsActive() const override { return isActive_; }
    void Dispone() override;
    void SetIndex(int index) override { index_ = index; }
    int Index() const override { return index_; }
    PoolType poolType() const override = 0;
    virtual std::string templatePath() const { return PoolTemplatePath(poolType()); }
    virtual Entity_Type entity_Type() const = 0;
    void Reset() override { SetPosition(ParkPos); }

    eng::Node* _GamObj() const { return node(); }
    eng::Node* _Trans() const { return node(); }
    eng::Vec3 _Pos() const;
    void SetPosition(eng::Vec3 pos);
    // Position minus dis (the track passes (0, 0, speed × seconds) to advance towards the player).
    void MoveDis(eng::Vec3 dis);
    bool CheckDis() const { return _Pos().z <= ArriveZ; }
    void SetName(const std::string& Name);

    // Builds the entity's object from its template (a child of the root object) and attaches
    // the entity to it; the pool factories call this. A missing template leaves an empty
    // object (logged) so a run goes on.
    template <class T>
    static T* Create() {
        auto owned = std::make_unique<T>();
        T* e = owned.get();
        Build(std::move(owned));
        return e;
    }

private:
    static void Build(std::unique_ptr<EntityBase> entity);
    bool isActive_ = false;
    int index_ = 0;
};

// Registers the pool factory of every track-entity kind (idempotent).
void RegisterTrackEntities();
