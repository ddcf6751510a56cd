/*
 * Holds the root nodes, the layer names and the lists behind the start, update and late update
 * passes. The world owns its roots, while the lists hold plain pointers, so a component has to be
 * taken out of them before it dies. Removal only nulls an entry and the passes walk by index,
 * which lets callbacks change the lists while they are being stepped. Teardown frees nodes before
 * lists for the same reason: departing components still reach into them.
 */
#include "engine/world.h"
#include "engine/context.h"
#include "engine/context_parts.h"

#include <algorithm>

namespace eng {

World& World::Get() { return Context::Current().Get<World>(); }

World::World() {
    layerNames_[0] = "Default";
    layerNames_[5] = "UI";
}

void World::AddRoot(std::unique_ptr<Node> n) { roots_.push_back(std::move(n)); }

// Hands ownership to the caller and keeps the order of the remaining roots; returns null when `n`
// is not a root.
std::unique_ptr<Node> World::TakeRoot(Node* n) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [n](auto& r) { return r.get() == n; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<Node> r = std::move(*it);
    roots_.erase(it);
    return r;
}

// A plain name matches roots only. For "a/b/c" each live root named "a" is asked for "b/c" in
// turn, so a later root of the same name can still answer when the first lacks the path.
Node* World::Find(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first || r->destroyed()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Node* n = r->Find(nameOrPath.substr(slash + 1))) return n;
    }
    return nullptr;
}

// Depth first with the parent before its children, so a deep match under an early child wins over
// a shallower one under a later sibling.
static Node* FindDeep(Node* n, std::string_view name) {
    if (n->name() == name) return n;
    for (std::size_t i = 0; i < n->childCount(); ++i)
        if (Node* f = FindDeep(n->child(i), name)) return f;
    return nullptr;
}

Node* World::FindAnywhere(std::string_view name) const {
    for (auto& r : roots_)
        if (Node* f = FindDeep(r.get(), name)) return f;
    return nullptr;
}

// Unnamed slots are skipped, so an empty name gives -1 instead of the first free layer.
int World::NameToLayer(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!layerNames_[i].empty() && layerNames_[i] == name) return i;
    return -1;
}

void World::DefineLayer(int index, std::string name) {
    if (index >= 0 && index < 32) layerNames_[index] = std::move(name);
}

// Adding twice has no effect, so an updater is stepped once per pass.
void World::AddUpdatable(Updatable* u) {
    if (std::find(updatables_.begin(), updatables_.end(), u) == updatables_.end()) updatables_.push_back(u);
}
void World::RemoveUpdatable(Updatable* u) {
    std::replace(updatables_.begin(), updatables_.end(), u, static_cast<Updatable*>(nullptr));
}
void World::AddLateUpdate(Updatable* u) {
    if (std::find(lateUpdates_.begin(), lateUpdates_.end(), u) == lateUpdates_.end()) lateUpdates_.push_back(u);
}
void World::RemoveLateUpdate(Updatable* u) {
    std::replace(lateUpdates_.begin(), lateUpdates_.end(), u, static_cast<Updatable*>(nullptr));
}

void World::RunPendingStarts() {
    // Start may add components; those wait for the next frame's pass.
    if (pendingStart_.empty()) return;
    // Both buffers keep their capacity, so a steady stream of new components allocates nothing.
    startBatch_.swap(pendingStart_);
    for (std::size_t i = 0; i < startBatch_.size(); ++i)
        if (Component* c = startBatch_[i]; c && !c->started_) {
            // Set before the call, so a component queued twice starts only once. Null entries are
            // components that were forgotten while they waited.
            c->started_ = true;
            c->Start();
        }
    startBatch_.clear();
}

// Removed entries are nulled during a pass and compacted after it, so an updater can remove
// itself or others while being stepped.
static void RunList(std::vector<Updatable*>& list, float dt) {
    // The size is read again each round, so an updater added during the pass is stepped in that
    // same pass.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (Updatable* u = list[i]) u->EngineUpdate(dt);
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void World::RunUpdatables(float dt) { RunList(updatables_, dt); }
void World::RunLateUpdates(float dt) { RunList(lateUpdates_, dt); }

void World::FlushDestroyed() { graveyard_.clear(); }

static void Broadcast(Node* n, bool paused) {
    // Indexed with a fresh count each round, so a handler may add components without breaking the
    // loop. A node's own components hear of the pause before its children do.
    for (std::size_t i = 0; i < n->components().size(); ++i) n->components()[i]->OnApplicationPause(paused);
    for (std::size_t i = 0; i < n->childCount(); ++i) Broadcast(n->child(i), paused);
}

void World::BroadcastApplicationPause(bool paused) {
    for (std::size_t i = 0; i < roots_.size(); ++i) Broadcast(roots_[i].get(), paused);
}

// The running batch is searched too, because one component's Start may destroy another that is
// still waiting in it.
void World::ForgetComponent(Component* c) {
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    std::replace(startBatch_.begin(), startBatch_.end(), c, static_cast<Component*>(nullptr));
    // The cast finds the Updatable side only while the derived object is whole, so this must be
    // called before destruction gets down to the Component base.
    if (auto* u = dynamic_cast<Updatable*>(c)) {
        RemoveUpdatable(u);
        RemoveLateUpdate(u);
    }
}

// At exit the nodes go first, while the lists their components leave are still there.
World::~World() {
    // Moved into locals first, so code run by the dying nodes finds no roots in the world.
    auto roots = std::move(roots_);
    auto graveyard = std::move(graveyard_);
    graveyard.clear();
    while (!roots.empty()) roots.pop_back();
}

// The loop ends only because Destroy takes a root out of roots_; a Destroy that left it there
// would spin forever.
void World::Clear() {
    while (!roots_.empty()) roots_.back()->Destroy();
    // The nodes are freed before the lists are emptied, so components can still take themselves
    // out.
    graveyard_.clear();
    pendingStart_.clear();
    startBatch_.clear();
    updatables_.clear();
    lateUpdates_.clear();
    layerNames_ = {};
    layerNames_[0] = "Default";
    layerNames_[5] = "UI";
}

}  // namespace eng
