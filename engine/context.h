#pragma once
// The one owner of the process's long-lived objects: the engine facades' state and, through
// the parts the game declares (SetGameParts), the game's single instances. Building runs the
// parts in their declared order; teardown undoes them in reverse. Resetting the game between
// tests, or restarting it in one process, is tearing the context down and building a new one.
//
// A part is a slot: what it owns may be made at build or at its first use; either way it goes
// at the part's place in the teardown order. An object asked for that no part declared gets a
// slot of its own on top, so it goes first.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace eng {

class Context {
public:
    // One step of building the context and the step that undoes it.
    struct Part {
        std::string name;
        std::function<void(Context&)> build;  // may be empty
        std::function<void()> teardown;       // may be empty
    };

    // The live context, built on first use.
    static Context& Current();
    static bool Live();
    // Tears the live context down (nothing when there is none); the next Current() builds anew.
    static void Teardown();
    // Teardown, then build.
    static void Rebuild();

    // The object of type T this context owns, made on first use.
    template <class T>
    T& Get() {
        const std::size_t id = TypeId<T>();
        if (id < objects_.size() && objects_[id]) return *static_cast<T*>(objects_[id]);
        return Make<T>(id);
    }
    // The object of type T, or nothing when it has not been made (or its slot was torn down).
    template <class T>
    T* Find() const {
        const std::size_t id = TypeId<T>();
        return id < objects_.size() ? static_cast<T*>(objects_[id]) : nullptr;
    }
    // Declares T's slot here in the order; it is made at its first Get. `before` runs on the
    // object (when there is one) just before it is destroyed.
    template <class T>
    void Reserve(std::string name, std::function<void(T&)> before = {}) {
        const std::size_t id = TypeId<T>();
        if (id < reserved_.size() && reserved_[id]) return;  // made before its part was built
        Grow(id);
        reserved_.resize(std::max(reserved_.size(), id + 1), false);
        reserved_[id] = true;
        Push(std::move(name), [this, id, before = std::move(before)] {
            if (auto* p = static_cast<T*>(objects_[id])) {
                if (before) before(*p);
                objects_[id] = nullptr;
                delete p;
            }
            reserved_[id] = false;
        });
    }

    // Parts' names in the order they were built, and in the order the last teardown undid them.
    std::vector<std::string> BuildOrder() const;
    static const std::vector<std::string>& LastTeardownOrder();

private:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    template <class T>
    static std::size_t TypeId() {
        static const std::size_t id = NextTypeId();
        return id;
    }
    static std::size_t NextTypeId();

    template <class T>
    T& Make(std::size_t id) {
        Grow(id);
        const bool slotted = id < reserved_.size() && reserved_[id];
        if (!slotted) Reserve<T>(TypeNameOf(typeid(T)));
        T* p = new T();
        objects_[id] = p;
        return *p;
    }
    void Grow(std::size_t id) {
        if (objects_.size() <= id) objects_.resize(id + 1, nullptr);
    }
    static std::string TypeNameOf(const std::type_info& t);
    void Push(std::string name, std::function<void()> undo);
    void Build();
    void BuildPart(const Part& p);
    void BuildGamePart(const Part& p);
    void Undo();
    friend void SetGameParts(std::vector<Part> parts);

    struct Entry {
        std::string name;
        std::function<void()> undo;
    };
    static constexpr std::size_t kSlots = 256;  // more types than the game has; grows past it
    std::vector<Entry> entries_;                // in build order
    std::vector<Entry> game_;                   // the game's parts, undone together at the game's place
    std::vector<Entry>* target_ = &entries_;    // where the part being built goes
    std::vector<void*> objects_;                // by type id
    std::vector<bool> reserved_;                // by type id: a slot is declared for it
};

// The game's parts, built in this order between the engine's foundation (storage, settings,
// log, input, the frame loop) and its per-session caches (network, preferences, tweens,
// resources, the world), so that those go before the game's objects and the foundation after.
// Set once, at start-up, before the game runs; a live context builds them at once.
void SetGameParts(std::vector<Context::Part> parts);

}  // namespace eng
