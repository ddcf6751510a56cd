#pragma once
// The world: root nodes of the loaded scenes, named render layers, components waiting for
// their Start, engine per-frame updaters and the deferred-destruction queue.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"

namespace eng {

// A component the engine steps every frame (scroll views, particles, line renderers...).
class Updatable {
public:
    virtual ~Updatable() = default;
    virtual void EngineUpdate(float dt) = 0;
};

class World {
public:
    static World& Get();

    // Roots
    std::size_t rootCount() const { return roots_.size(); }
    Node* root(std::size_t i) const { return roots_[i].get(); }
    // A root by name, or a path whose first element names a root ("MainScript/UICamera").
    Node* Find(std::string_view nameOrPath) const;
    // First node anywhere with this name (depth first, roots in order).
    Node* FindAnywhere(std::string_view name) const;

    // Render layers by name; indices 0..31.
    int NameToLayer(std::string_view name) const;  // -1 when unknown
    void DefineLayer(int index, std::string name);
    const std::string& LayerName(int index) const { return layerNames_[index]; }

    // Engine per-frame work, in registration order.
    void AddUpdatable(Updatable* u);
    void RemoveUpdatable(Updatable* u);
    void AddLateUpdate(Updatable* u);
    void RemoveLateUpdate(Updatable* u);

    // Frame steps (called by the frame loop).
    void RunPendingStarts();
    void RunUpdatables(float dt);
    void RunLateUpdates(float dt);
    void FlushDestroyed();
    void BroadcastApplicationPause(bool paused);

    // Drops every node; used by the in-process reset.
    void Clear();

private:
    friend class Node;
    friend class Context;
    World();
    ~World();
    void AddRoot(std::unique_ptr<Node> n);
    std::unique_ptr<Node> TakeRoot(Node* n);
    void QueueStart(Component* c) { pendingStart_.push_back(c); }
    void QueueDestroy(std::unique_ptr<Node> n) { graveyard_.push_back(std::move(n)); }
    void ForgetComponent(Component* c);

    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;  // the Starts being run
    std::vector<Updatable*> updatables_;
    std::vector<Updatable*> lateUpdates_;
    std::array<std::string, 32> layerNames_{};
};

}  // namespace eng
