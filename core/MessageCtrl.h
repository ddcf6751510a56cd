#pragma once
// The synchronous message bus: listeners register for ids and are called in registration
// order when a message with that id is sent.
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/MessageIds.h"
#include "core/Singleton.h"

namespace eng {
class Component;
}

// One payload value: an int, or (for the one message that carries one) an object reference.
class MessageValue {
public:
    static MessageValue Int(int v) { return MessageValue(v, nullptr); }
    static MessageValue Object(eng::Component* o) { return MessageValue(0, o); }
    bool isInt() const { return object_ == nullptr; }
    int AsInt() const { return int_; }
    template <class T>
    T* As() const {
        return dynamic_cast<T*>(object_);
    }

private:
    MessageValue(int v, eng::Component* o) : int_(v), object_(o) {}
    int int_;
    eng::Component* object_;
};

struct MessageBody {
    MsgId msgId = 0;
    std::vector<MessageValue> objs;
};

class IEventLister {
public:
    virtual ~IEventLister() = default;
    virtual const std::vector<MsgId>& msgIds() const = 0;
    virtual void RegistEventListen(IEventLister* listener) = 0;
    virtual void UnRegistEventListen(IEventLister* listener) = 0;
    virtual void ProcessEvent(MessageBody& message) = 0;
};

struct MessageNode {
    IEventLister* listen = nullptr;
    MessageNode* next = nullptr;
};

class MessageCtrl : public Singleton<MessageCtrl> {
public:
    ~MessageCtrl() override;
    void RegisterEvent(IEventLister* listener, const std::vector<MsgId>* ids);
    void RegisterMes(MsgId id, MessageNode* node);
    void UnRegistEventListen(IEventLister* listener, const std::vector<MsgId>* ids);
    void RemoveEventListen(IEventLister* listener, MsgId id);
    void ProcessEvent(MessageBody& body);

    // The head of an id's chain, or nullptr.
    MessageNode* Head(MsgId id) const;

private:
    MessageNode* NewNode(IEventLister* listener);
    void Retire(MessageNode* n);

    std::unordered_map<MsgId, MessageNode*> messDic;
    std::vector<std::unique_ptr<MessageNode>> nodes_;
    // Unlinked nodes stay readable until no dispatch is walking them.
    std::vector<MessageNode*> retired_;
    int dispatchDepth_ = 0;
};

class MessageSend {
public:
    static void Send(MsgId id, std::vector<MessageValue> objs = {});
    template <class E>
    static void Send(E id, std::vector<MessageValue> objs = {}) {
        Send(Id(id), std::move(objs));
    }
    static void SendMessage(MessageBody& body);
};

// A single instance that listens on the bus from the moment it is created.
template <class T>
class GameLogicMess : public Singleton<T>, public IEventLister {
public:
    void AfterCreate() override { RegistEventListen(this); }
    void RegistEventListen(IEventLister* listener) override {
        MessageCtrl::Instance().RegisterEvent(listener, &msgIds());
    }
    void UnRegistEventListen(IEventLister* listener) override {
        MessageCtrl::Instance().UnRegistEventListen(listener, &msgIds());
    }
};
