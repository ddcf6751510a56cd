#pragma once
// A screen's controller: one lazily created instance per screen that listens on the message
// bus from its creation. Disposing the screen drops the controller too; the next use builds a
// fresh one (which registers again).
#include <vector>

#include "core/MessageCtrl.h"
#include "core/Singleton.h"
#include "core/UIManager.h"
#include "engine/log.h"
#include "engine/typename.h"

template <class T>
class ViewCtrl : public Singleton<T>, public IEventLister {
public:
    ViewBase* View = nullptr;

    void AfterCreate() override { RegistEventListen(this); }
    void RegistEventListen(IEventLister* listener) override {
        MessageCtrl::Instance().RegisterEvent(listener, &msgIds());
    }
    void UnRegistEventListen(IEventLister* listener) override {
        MessageCtrl::Instance().UnRegistEventListen(listener, &msgIds());
    }
    virtual UIView _UIType() const { return UIView::None; }
    const std::vector<MsgId>& msgIds() const override {
        static const std::vector<MsgId> none;
        return none;
    }
    virtual void OpenFrom() {
        UIManager::Instance().Open(_UIType());
        View = UIManager::Instance().GetView(_UIType());
    }
    virtual void CloseFrom() { UIManager::Instance().Close(_UIType()); }
    virtual void DisposeFrom() {
        UIManager::Instance().Dispose(_UIType());
        UnRegistEventListen(this);
        View = nullptr;
        Singleton<T>::SetInstanceNull();
    }
    void ProcessEvent(MessageBody& message) override {
        eng::Log::Error(eng::TypeName(*this) + ".ProcessEvent(" + std::to_string(message.msgId) + "): not implemented");
    }
    ViewBase* GetView() const { return UIManager::Instance().GetView(_UIType()); }
    template <class V>
    V* ViewAs() const {
        return dynamic_cast<V*>(GetView());
    }
};
