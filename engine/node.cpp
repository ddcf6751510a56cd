/*
 * Implements the scene tree: ownership, lookup, transforms, activation and component callbacks. A
 * node is held by its parent's child list or, as a root, by the World, and moving or destroying it
 * goes through Detach(), which hands that ownership over. World transforms and the effective
 * active state are not cached but found by walking up the parents. Code that can flip the active
 * state compares it before and after, and sends NotifyActive() down the subtree only on a change.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/world.h"

namespace eng {

// On an inactive or unattached component only the flag changes; OnEnable then comes from
// NotifyActive() or Attach() once the node is active.
void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (node_ && node_->activeInHierarchy()) {
        if (e)
            OnEnable();
        else
            OnDisable();
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

Node* Node::Create(std::string name, Node* parent) {
    std::unique_ptr<Node> n(new Node(std::move(name)));
    Node* raw = n.get();
    if (parent) {
        raw->parent_ = parent;
        raw->layer_ = parent->layer_;
        parent->children_.push_back(std::move(n));
    } else {
        World::Get().AddRoot(std::move(n));
    }
    return raw;
}

Node::~Node() {
    // Children first, then our own components.
    children_.clear();
    components_.clear();
}

// Each round matches one path segment against the direct children, and the first child of that
// name wins. "a/b" looks up "a", drops two characters, then looks up "b" below it. An empty path
// yields this node.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(cur);
}

std::string Node::Path() const {
    std::string p = name_;
    for (const Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
    return p;
}

// Releases ownership to the caller and clears parent_. The pointer is moved out before the erase,
// which would otherwise delete this node.
std::unique_ptr<Node> Node::Detach() {
    if (!parent_) return World::Get().TakeRoot(this);
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    return self;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    // Moving a node under itself or a descendant would form a cycle, so it is ignored. Setting the
    // same parent again just makes the node the last sibling.
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) {
        if (newParent == parent_ && parent_) SetAsLastSibling();
        return;
    }
    // World values must be read before Detach(), while the old parent chain still defines them.
    const bool wasActive = activeInHierarchy();
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    std::unique_ptr<Node> self = Detach();
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else {
        World::Get().AddRoot(std::move(self));
    }
    if (worldPositionStays) {
        set_position(wp);
        set_rotation(wr);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 gives local
        // 0.5. An axis where the parent's scale is 0 keeps the world value, avoiding a division by
        // zero.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) NotifyActive(nowActive);
}

int Node::GetSiblingIndex() const {
    if (!parent_) {
        World& w = World::Get();
        for (std::size_t i = 0; i < w.rootCount(); ++i)
            if (w.root(i) == this) return static_cast<int>(i);
        return 0;
    }
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index is the final position, clamped to the list: moving a in [a, b, c, d] to 2 erases it
// first and then inserts, giving [b, c, a, d]. Roots are left where they are.
void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    const int cur = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
    if (cur == index) return;
    std::unique_ptr<Node> self = std::move(sib[cur]);
    sib.erase(sib.begin() + cur);
    sib.insert(sib.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_ || n->destroyed_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    const bool was = activeInHierarchy();
    active_ = active;
    const bool now = activeInHierarchy();
    if (was != now) NotifyActive(now);
}

// Expects the effective state of this node to have just flipped. Children with their own flag off
// were inactive before and stay so, hence their subtrees are skipped.
void Node::NotifyActive(bool nowActive) {
    for (auto& c : components_)
        if (c->enabled_) {
            if (nowActive)
                c->OnEnable();
            else
                c->OnDisable();
        }
    for (auto& ch : children_)
        if (ch->active_) ch->NotifyActive(nowActive);
}

Mat4 Node::localToWorld() const {
    Mat4 m = Mat4::TRS(localPos_, localRot_, localScale_);
    // Each ancestor is multiplied on the left, so a point passes through the local transform first
    // and the root's last.
    for (const Node* n = parent_; n; n = n->parent_) m = Mat4::TRS(n->localPos_, n->localRot_, n->localScale_) * m;
    return m;
}

Vec3 Node::position() const { return parent_ ? parent_->localToWorld().MultiplyPoint(localPos_) : localPos_; }

void Node::set_position(Vec3 world) { localPos_ = parent_ ? parent_->worldToLocal().MultiplyPoint(world) : world; }

Quat Node::rotation() const {
    Quat q = localRot_;
    for (const Node* n = parent_; n; n = n->parent_) q = n->localRot_ * q;
    return q;
}

void Node::set_rotation(Quat world) { localRot_ = parent_ ? parent_->rotation().Inverse() * world : world; }

Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_) s = Scale(s, n->localScale_);
    return s;
}

Component* Node::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    components_.push_back(std::move(c));
    // node_ is already set, so Awake() can use the node. It runs even on an inactive node, and
    // before OnEnable().
    raw->Awake();
    if (raw->enabled_ && activeInHierarchy()) raw->OnEnable();
    World::Get().QueueStart(raw);
    return raw;
}

void Node::RemoveComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return;
    c->OnDestroy();
    World::Get().ForgetComponent(c);
    components_.erase(it);
}

void Node::DestroyComponents() {
    for (auto& ch : children_) ch->DestroyComponents();
    for (auto& c : components_) {
        c->OnDestroy();
        World::Get().ForgetComponent(c.get());
    }
}

// OnDisable and OnDestroy run while the node is still in the tree, children's OnDestroy before
// their parent's. Only this node gets the destroyed flag; descendants read as inactive by walking
// up to it. The World then takes ownership, so the memory outlives this call.
void Node::Destroy() {
    if (destroyed_) return;
    const bool wasActive = activeInHierarchy();
    if (wasActive) NotifyActive(false);
    DestroyComponents();
    destroyed_ = true;
    World::Get().QueueDestroy(Detach());
}

}  // namespace eng
