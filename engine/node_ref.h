#pragma once
// A weak reference to a node: it reads as null once the node has been destroyed. Used by
// anything that keeps a node across frames without owning it (tweens, the pointer in a drag).
#include <memory>

#include "engine/node.h"

namespace eng {

// Carries the alive flag of its node; attached on first need, one per node.
class NodeLifeGuard : public Component {
public:
    NodeLifeGuard() : alive_(std::make_shared<bool>(true)) {}
    void OnDestroy() override { *alive_ = false; }
    const std::shared_ptr<bool>& flag() const { return alive_; }

private:
    std::shared_ptr<bool> alive_;
};

class NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(Node* n) { reset(n); }
    void reset(Node* n = nullptr) {
        node_ = n;
        alive_.reset();
        if (!n || n->destroyed()) {
            node_ = nullptr;
            return;
        }
        auto* g = n->GetComponent<NodeLifeGuard>();
        if (!g) g = n->AddComponent<NodeLifeGuard>();
        alive_ = g->flag();
    }
    Node* get() const { return node_ && alive_ && *alive_ ? node_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Node* n) const { return get() == n; }

private:
    Node* node_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace eng
