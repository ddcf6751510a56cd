#include "core/Singleton.h"


namespace {
struct Registry {
    std::vector<void (*)()> live;  // in creation order
    std::vector<std::unique_ptr<SingletonBase>> retired;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void SingletonBase::Keep(std::unique_ptr<SingletonBase> retired) { registry().retired.push_back(std::move(retired)); }

void SingletonBase::Track(void (*clear)()) { registry().live.push_back(clear); }

void SingletonBase::ResetAll() {
    // Newest first: later instances may refer to earlier ones.
    auto& r = registry();
    while (!r.live.empty()) {
        auto clear = r.live.back();
        r.live.pop_back();
        clear();
    }
    while (!r.retired.empty()) r.retired.pop_back();
}
