#pragma once
// Object pools: one FIFO queue of idle objects per pool id. A new object is made only when
// the queue is empty; objects are never destroyed, only parked and reused.
#include <functional>
#include <map>

#include "core/Singleton.h"
#include "engine/ring_queue.h"

enum class PoolType {
    None = 0,
    Block_Blue = 1,
    Block_Green = 2,
    Block_Pink = 3,
    Block_Red = 4,
    Block_BlueTrilateral = 5,
    Block_GreenTrilateral = 6,
    Block_YellowTrilateral = 7,
    Block_BlueSquare = 8,
    Block_GreenSquare = 9,
    Block_YellowSquare = 10,
    LongBlock_Blue = 11,
    LongBlock_Green = 12,
    LongBlock_Pink = 13,
    LongBlock_Red = 14,
    LongBlock_BlueTrilateral = 15,
    LongBlock_GreenTrilateral = 16,
    LongBlock_YellowTrilateral = 17,
    LongBlock_BlueSquare = 18,
    LongBlock_GreenSquare = 19,
    LongBlock_YellowSquare = 20,
    Gold = 21,
    UIGold = 22,
    Bomb = 23,
    Bullet = 24,
    HumanSkeleton = 25,
    Galaxy = 26,
    LBX = 27,
    LX = 28,
    Unit = 1000,
    Max = 1001,
};

const char* PoolTypeName(PoolType t);
// The template of a pool id ("" for the markers).
const char* PoolTemplatePath(PoolType t);

class IPool {
public:
    virtual ~IPool() = default;
    virtual void SetIsActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual PoolType poolType() const = 0;
    virtual void Reset() = 0;  // park out of sight
    virtual void Dispone() = 0;
    virtual void SetIndex(int index) = 0;
    virtual int Index() const = 0;
};

class Pools {
public:
    int allCreate = 0;
    eng::RingQueue<IPool*> poolsQue;
    int GetCount() const { return static_cast<int>(poolsQue.size()); }
    int ActiveCount() const { return allCreate - GetCount(); }
    void SetmaxCount(int) {}  // pools are unbounded
};

class PoolMgr : public Singleton<PoolMgr> {
public:
    // Makes a new object of a pool id: the class named by the member (it stays owned by its
    // node or by whoever the factory gives it to; the pool only lends it out).
    using Factory = std::function<IPool*()>;
    static Factory RegisterFactory(PoolType t, Factory f);  // returns the one it replaced
    static bool HasFactory(PoolType t);

    // An object of that type, active; null (logged) for an id with no class.
    static IPool* Get(PoolType _type);
    // Parks an active object and queues it for reuse; an inactive one is left alone.
    static void Reset(IPool* pool);

    std::map<PoolType, Pools> poolsDic;
    Pools* Find(PoolType t);
};
