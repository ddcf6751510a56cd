/*
 * Keeps a singly linked chain of listeners for each message id and calls them synchronously.
 * nodes_ owns the nodes, while the chains and retired_ hold plain pointers to them. During a
 * dispatch, nested ones included, removed nodes are only set aside; the outermost dispatch frees
 * them once its walk ends.
 */
#include "core/MessageCtrl.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/typename.h"

MessageCtrl::~MessageCtrl() = default;

// Nodes are allocated one by one, so their addresses stay valid when the vector grows or erases
// others.
MessageNode* MessageCtrl::NewNode(IEventLister* listener) {
    nodes_.push_back(std::make_unique<MessageNode>());
    nodes_.back()->listen = listener;
    return nodes_.back().get();
}

// The caller must unlink the node first, because outside a dispatch it is freed at once.
void MessageCtrl::Retire(MessageNode* n) {
    if (dispatchDepth_ > 0) {
        retired_.push_back(n);
        return;
    }
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [n](auto& p) { return p.get() == n; });
    if (it != nodes_.end()) nodes_.erase(it);
}

MessageNode* MessageCtrl::Head(MsgId id) const {
    auto it = messDic.find(id);
    return it == messDic.end() ? nullptr : it->second;
}

void MessageCtrl::RegisterEvent(IEventLister* listener, const std::vector<MsgId>* ids) {
    if (!ids) return;
    // Each id needs its own node, as a node has one next pointer and can sit in only one chain.
    for (MsgId id : *ids) RegisterMes(id, NewNode(listener));
}

void MessageCtrl::RegisterMes(MsgId id, MessageNode* node) {
    auto it = messDic.find(id);
    if (it == messDic.end()) {
        messDic[id] = node;
        return;
    }
    MessageNode* last = nullptr;
    for (MessageNode* n = it->second; n; n = n->next) {
        // The walk to the tail doubles as the duplicate check: a repeated registration is logged
        // and its new node discarded, so the listener is still called once per message.
        if (n->listen == node->listen) {
            eng::Log::Error(" 已经被注册过的消息体" + eng::TypeName(*node->listen));
            Retire(node);
            return;
        }
        last = n;
    }
    last->next = node;
}

void MessageCtrl::UnRegistEventListen(IEventLister* listener, const std::vector<MsgId>* ids) {
    if (!ids) return;
    for (MsgId id : *ids) {
        if (messDic.contains(id))
            RemoveEventListen(listener, id);
        else
            eng::Log::Info("注销的消息不存在 msgid==" + std::to_string(id));
    }
}

void MessageCtrl::RemoveEventListen(IEventLister* listener, MsgId id) {
    auto it = messDic.find(id);
    if (it == messDic.end() || !it->second) return;
    MessageNode* head = it->second;
    if (head->listen == listener) {
        // When the last listener leaves, the entry goes too, so a later send of this id is logged
        // as unregistered.
        if (head->next)
            it->second = head->next;
        else
            messDic.erase(it);
        Retire(head);
        return;
    }
    for (MessageNode *prev = head, *n = head->next; n; prev = n, n = n->next)
        if (n->listen == listener) {
            prev->next = n->next;
            Retire(n);
            return;
        }
}

void MessageCtrl::ProcessEvent(MessageBody& body) {
    auto it = messDic.find(body.msgId);
    if (it == messDic.end()) {
        eng::Log::Error("没有注册当前ID = " + std::to_string(body.msgId));
        return;
    }
    // A listener registered for this id during the walk joins the tail, so the same message can
    // still reach it.
    ++dispatchDepth_;
    // The successor is read after each call, so a listener may unregister itself.
    for (MessageNode* n = it->second; n; n = n->next) n->listen->ProcessEvent(body);
    if (--dispatchDepth_ == 0 && !retired_.empty()) {
        std::vector<MessageNode*> done;
        done.swap(retired_);
        // The depth is zero by now, so Retire frees each node instead of queueing it again.
        for (MessageNode* n : done) Retire(n);
    }
}

void MessageSend::Send(MsgId id, std::vector<MessageValue> objs) {
    MessageBody body{id, std::move(objs)};
    SendMessage(body);
}

// The body travels by reference: changes made by one listener are seen by the next and by the
// caller.
void MessageSend::SendMessage(MessageBody& body) { MessageCtrl::Instance().ProcessEvent(body); }
