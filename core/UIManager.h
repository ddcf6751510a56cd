#pragma once
// The views that exist, by screen id, and the registry that builds a view for an id.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "core/UIView.h"
#include "core/ViewBase.h"

class ViewRegistry {
public:
    using Factory = std::function<std::unique_ptr<ViewBase>()>;
    // Returns the factory it replaced (tests put it back).
    static Factory Register(UIView id, Factory f);
    template <class V>
    static Factory Register(UIView id) {
        return Register(id, [] { return std::make_unique<V>(); });
    }
    static const Factory* Find(UIView id);
};

class UIManager : public Singleton<UIManager> {
public:
    UIManager();
    ~UIManager() override;
    void Open(UIView view);
    void Close(UIView view);
    void Dispose(UIView view);
    ViewBase* GetView(UIView view) const;
    const std::map<UIView, std::unique_ptr<ViewBase>>& ViewDic() const { return viewDic_; }

private:
    void FreeRetired();
    std::map<UIView, std::unique_ptr<ViewBase>> viewDic_;
    // A disposed view may still be on the call stack (its own button disposed it); it is freed
    // in a later frame.
    struct Retired {
        std::unique_ptr<ViewBase> view;
        long long frame;
    };
    std::vector<Retired> retired_;
};
