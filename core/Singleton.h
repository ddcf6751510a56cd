#pragma once
// Lazily created single instance, owned by the game context (engine/context.h). Setting
// Instance to nothing makes the next read create a fresh one; the old one is kept alive until
// the context is torn down, because callbacks it registered with the scheduler are never
// removed and may still run. Teardown destroys the live instances newest first, then the
// retired ones.
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {
class Context;
}

class SingletonBase {
public:
    virtual ~SingletonBase() = default;
    // Runs once right after construction, when the object is fully built (virtuals work).
    virtual void AfterCreate() {}

protected:
    // The instance of type id, or nothing.
    static SingletonBase* Find(std::size_t id);
    // Takes a just-built instance as the one of type id.
    static void Adopt(std::size_t id, SingletonBase* made);
    // Instance = nothing for type id; the object is kept until teardown.
    static void Retire(std::size_t id);
    static std::size_t NextId();
};

// Declares the single instances' place in the context's order (the game's wiring does).
void ReserveSingleInstances(eng::Context& c);

template <class T>
class Singleton : public SingletonBase {
public:
    static T& Instance() {
        if (SingletonBase* p = Find(InstanceSlot())) return *static_cast<T*>(p);
        T* made = new T();
        Adopt(InstanceSlot(), made);
        made->AfterCreate();
        return *made;
    }
    static T* InstanceOrNull() { return static_cast<T*>(Find(InstanceSlot())); }
    static bool HasInstance() { return Find(InstanceSlot()) != nullptr; }
    // Instance = nothing: the next read creates a new instance.
    static void SetInstanceNull() { Retire(InstanceSlot()); }

private:
    static std::size_t InstanceSlot() {
        static const std::size_t id = NextId();
        return id;
    }
};
