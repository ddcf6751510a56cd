#pragma once
// What the draw list collects from the scene graph: every visible mesh renderer, particle
// system and line renderer under a root, in depth-first order. The vectors keep their
// capacity between frames, so collecting allocates nothing once warmed.
#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"

namespace eng {

struct Renderables {
    std::vector<const MeshRenderer*> meshes;
    std::vector<const ParticleSystem*> particles;
    std::vector<const LineRenderer*> lines;
    void clear() {
        meshes.clear();
        particles.clear();
        lines.clear();
    }
};

// Adds what is visible under root (active nodes only); does not clear `out`.
void CollectRenderables(const Node* root, Renderables& out);
// The same over every root of the world.
void CollectWorldRenderables(Renderables& out);

}  // namespace eng
