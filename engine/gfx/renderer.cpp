#include "engine/gfx/renderer.h"

#include "engine/node.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/res/template.h"
#include "engine/ui/widgets.h"

namespace eng::gfx {

void Renderer::Prefetch(const Template& t) {
    for (const std::string& file : t.pictures()) PrefetchFile(file);
}

void Renderer::PrefetchTree(const Node& root) {
    auto material = [&](const Material* m) {
        if (m && m->mainTexture) PrefetchFile(m->mainTexture->file.string());
    };
    for (const auto& c : root.components()) {
        if (const auto* m = dynamic_cast<const MeshRenderer*>(c.get())) {
            if (const auto tex = m->mainTexture()) PrefetchFile(tex->file.string());
        } else if (const auto* p = dynamic_cast<const ParticleSystem*>(c.get())) {
            material(p->material.get());
        } else if (const auto* l = dynamic_cast<const LineRenderer*>(c.get())) {
            material(l->material.get());
        } else if (const auto* img = dynamic_cast<const Image*>(c.get())) {
            if (img->sprite && !img->sprite->missing) PrefetchFile(img->sprite->texturePath);
        }
    }
    for (std::size_t i = 0; i < root.childCount(); ++i) PrefetchTree(*root.child(i));
}

}  // namespace eng::gfx
