#include "core/Singleton.h"

#include <atomic>
#include <utility>

#include "engine/context.h"

namespace {

// Every single instance of a context: the live ones by type and in creation order, and the
// retired ones, which stay until the context goes.
struct Instances {
    std::vector<SingletonBase*> byId;
    std::vector<std::unique_ptr<SingletonBase>> live;  // in creation order
    std::vector<std::unique_ptr<SingletonBase>> retired;

    // Newest first: later instances may refer to earlier ones. While one is being destroyed
    // the others are still found (its own slot is already empty).
    void DestroyAll() {
        while (!live.empty()) {
            std::unique_ptr<SingletonBase> last = std::move(live.back());
            live.pop_back();
            for (SingletonBase*& p : byId)
                if (p == last.get()) p = nullptr;
            last.reset();
        }
        while (!retired.empty()) retired.pop_back();
    }
};

Instances& Store() { return eng::Context::Current().Get<Instances>(); }

}  // namespace

SingletonBase* SingletonBase::Find(std::size_t id) {
    const Instances& s = Store();
    return id < s.byId.size() ? s.byId[id] : nullptr;
}

void SingletonBase::Adopt(std::size_t id, SingletonBase* made) {
    Instances& s = Store();
    if (s.byId.size() <= id) s.byId.resize(id + 1, nullptr);
    s.byId[id] = made;
    s.live.emplace_back(made);
}

void SingletonBase::Retire(std::size_t id) {
    Instances& s = Store();
    if (id >= s.byId.size() || !s.byId[id]) return;
    SingletonBase* old = std::exchange(s.byId[id], nullptr);
    for (auto it = s.live.begin(); it != s.live.end(); ++it) {
        if (it->get() != old) continue;
        s.retired.push_back(std::move(*it));
        s.live.erase(it);
        break;
    }
}

std::size_t SingletonBase::NextId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void ReserveSingleInstances(eng::Context& c) {
    c.Reserve<Instances>("single instances", [](Instances& s) { s.DestroyAll(); });
}
