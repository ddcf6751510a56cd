/*
 * Builds a screen's view the first time it is opened, through the factory registered for its id,
 * and keeps it across closings. Disposal takes the view out of the map at once but parks the
 * object on a retired list, stamped with the frame number, for a later Open or Dispose to free.
 */
#include "core/UIManager.h"

#include "core/TimeMgr.h"
#include "engine/log.h"

namespace {
std::map<UIView, ViewRegistry::Factory>& Factories() {
    static std::map<UIView, ViewRegistry::Factory> f;
    return f;
}
}  // namespace

ViewRegistry::Factory ViewRegistry::Register(UIView id, Factory f) {
    // For an id with no factory this inserts an empty one and returns it, so handing the result
    // back to Register later erases the entry again.
    Factory old = Factories()[id];
    if (f)
        Factories()[id] = std::move(f);
    else
        Factories().erase(id);
    return old;
}

const ViewRegistry::Factory* ViewRegistry::Find(UIView id) {
    auto it = Factories().find(id);
    return it == Factories().end() || !it->second ? nullptr : &it->second;
}

UIManager::UIManager() = default;
UIManager::~UIManager() = default;

void UIManager::FreeRetired() {
    // The test is strict: a view retired in frame 10 survives every call in frame 10 and goes with
    // the first Open or Dispose from frame 11 on.
    std::erase_if(retired_, [](const Retired& r) { return r.frame < TimeMgr::GameClock().frameCount(); });
}

void UIManager::Open(UIView view) {
    FreeRetired();
    auto it = viewDic_.find(view);
    if (it == viewDic_.end()) {
        const ViewRegistry::Factory* f = ViewRegistry::Find(view);
        if (!f) {
            eng::Log::Error(std::string("no view class for screen ") + UIViewName(view));
            return;
        }
        // Kept only once built: while its Init runs, the screen does not exist yet.
        std::unique_ptr<ViewBase> v = (*f)();
        v->Init();
        it = viewDic_.emplace(view, std::move(v)).first;
    }
    it->second->OpenFrom();
}

void UIManager::Close(UIView view) {
    auto it = viewDic_.find(view);
    if (it != viewDic_.end()) it->second->CloseFrom();
}

void UIManager::Dispose(UIView view) {
    FreeRetired();
    auto it = viewDic_.find(view);
    if (it == viewDic_.end()) return;
    std::unique_ptr<ViewBase> v = std::move(it->second);
    // Out of the map before DisposeFrom runs, so GetView already answers null while the view tears
    // itself down.
    viewDic_.erase(it);
    v->DisposeFrom();
    retired_.push_back({std::move(v), TimeMgr::GameClock().frameCount()});
}

ViewBase* UIManager::GetView(UIView view) const {
    auto it = viewDic_.find(view);
    return it == viewDic_.end() ? nullptr : it->second.get();
}
