#pragma once
// Scene graph: named nodes with ordered children, transforms, layers, active flags and
// components. Nodes are owned by their parent (or by the World when they are roots).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math.h"

namespace eng {

class Node;
class World;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    // Enabled and on an active node.
    bool isActiveAndEnabled() const;

    // Called once when attached (the node is already set).
    virtual void Awake() {}
    // Called once before the first frame in which the component exists.
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class Node;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    friend class World;
};

class Node {
public:
    // Creates a node under parent, or a root of the world when parent is null.
    static Node* Create(std::string name, Node* parent = nullptr);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }

    // Hierarchy
    Node* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Node* child(std::size_t i) const { return children_[i].get(); }
    // Child lookup by path "a/b/c" relative to this node; nullptr when absent.
    Node* Find(std::string_view path) const;
    // Path from the root, "a/b/c".
    std::string Path() const;
    void SetParent(Node* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Node* ancestor) const;

    // Activation
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // Render layer index (0..31).
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    // Transform (local values relative to the parent; world values composed on demand).
    Vec3 localPosition() const { return localPos_; }
    void set_localPosition(Vec3 p) { localPos_ = p; }
    Vec3 localEulerAngles() const { return localRot_.ToEuler(); }
    void set_localEulerAngles(Vec3 e) { localRot_ = Quat::Euler(e); }
    Quat localRotation() const { return localRot_; }
    void set_localRotation(Quat q) { localRot_ = q; }
    Vec3 localScale() const { return localScale_; }
    void set_localScale(Vec3 s) { localScale_ = s; }

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().InverseAffine(); }
    Vec3 position() const;
    void set_position(Vec3 world);
    Quat rotation() const;
    void set_rotation(Quat world);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void set_eulerAngles(Vec3 e) { set_rotation(Quat::Euler(e)); }
    Vec3 lossyScale() const;
    Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocal().MultiplyPoint(p); }

    // Components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void RemoveComponent(Component* c);

    // Destruction is deferred to the end of the frame; the node leaves the hierarchy at once.
    void Destroy();
    bool destroyed() const { return destroyed_; }

private:
    friend class World;
    explicit Node(std::string name) : name_(std::move(name)) {}
    Component* Attach(std::unique_ptr<Component> c);
    std::unique_ptr<Node> Detach();
    void NotifyActive(bool nowActive);
    void DestroyComponents();

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
    int layer_ = 0;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace eng
