#pragma once
// Lazily created single instance. Setting Instance to nothing makes the next read create a
// fresh one; the old one is kept alive until the process resets, because callbacks it
// registered with the scheduler are never removed and may still run.
#include <memory>
#include <vector>

class SingletonBase {
public:
    virtual ~SingletonBase() = default;
    // Runs once right after construction, when the object is fully built (virtuals work).
    virtual void AfterCreate() {}
    // Drops every instance (current and retired); the in-process reset calls it.
    static void ResetAll();

protected:
    static void Keep(std::unique_ptr<SingletonBase> retired);
    static void Track(void (*clear)());
};

template <class T>
class Singleton : public SingletonBase {
public:
    static T& Instance() {
        if (!instance_) {
            instance_ = new T();
            Track(&Clear);
            instance_->AfterCreate();
        }
        return *instance_;
    }
    static T* InstanceOrNull() { return instance_; }
    static bool HasInstance() { return instance_ != nullptr; }
    // Instance = nothing: the next read creates a new instance.
    static void SetInstanceNull() {
        if (!instance_) return;
        T* old = instance_;
        instance_ = nullptr;
        Keep(std::unique_ptr<SingletonBase>(old));
    }

private:
    static void Clear() {
        T* old = instance_;
        instance_ = nullptr;
        delete old;
    }
    static inline T* instance_ = nullptr;
};
