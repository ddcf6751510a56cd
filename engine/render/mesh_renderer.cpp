/*
 * Resolves what a renderer shows: the setters replace the mesh or material only after a successful
 * load, so a failure keeps the old one, and the getters let the property block take precedence
 * over the shared material.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/res/assets.h"

namespace eng {

namespace {
Color Tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

bool MeshRenderer::SetMesh(std::string_view ref) {
    auto m = Meshes::Load(ref);
    if (!m) return false;
    mesh = std::move(m);
    return true;
}

bool MeshRenderer::SetMaterial(std::string_view name) {
    auto m = Assets::LoadSharedMaterial(MaterialPath(name));
    if (!m) return false;
    sharedMaterial = std::move(m);
    return true;
}

Color MeshRenderer::finalColor() const {
    Color base = sharedMaterial ? sharedMaterial->color : Color{};
    // Relies on base staying untouched when the block has no "_Color".
    block_.GetColor("_Color", &base);
    return Tint(base, color);
}

std::shared_ptr<const Texture> MeshRenderer::mainTexture() const {
    if (auto t = block_.GetTexture("_MainTex")) return t;
    return sharedMaterial ? sharedMaterial->mainTexture : nullptr;
}

}  // namespace eng
