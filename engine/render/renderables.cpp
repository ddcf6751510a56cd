/*
 * Walks node trees recursively and files drawable components by dynamic type into the caller's
 * three lists, as borrowed pointers that hold only while the components live.
 */
#include "engine/render/renderables.h"

#include "engine/world.h"

namespace eng {

namespace {
void Collect(const Node* n, Renderables& out) {
    // Returning here prunes the whole subtree, so children of an inactive node are skipped too.
    if (!n->activeSelf() || n->destroyed()) return;
    for (const auto& c : n->components()) {
        if (!c->enabled()) continue;
        const Component* raw = c.get();
        if (auto* m = dynamic_cast<const MeshRenderer*>(raw)) {
            if (m->mesh) out.meshes.push_back(m);
        } else if (auto* p = dynamic_cast<const ParticleSystem*>(raw)) {
            if (p->particleCount() > 0) out.particles.push_back(p);
        } else if (auto* l = dynamic_cast<const LineRenderer*>(raw)) {
            // A single point spans no segment.
            if (l->positionCount() >= 2) out.lines.push_back(l);
        }
    }
    for (std::size_t i = 0; i < n->childCount(); ++i) Collect(n->child(i), out);
}
}  // namespace

void CollectRenderables(const Node* root, Renderables& out) {
    // Collect tests each node's own flag, so root's ancestors are covered here.
    if (root && root->activeInHierarchy()) Collect(root, out);
}

void CollectWorldRenderables(Renderables& out) {
    World& w = World::Get();
    for (std::size_t i = 0; i < w.rootCount(); ++i) Collect(w.root(i), out);
}

}  // namespace eng
