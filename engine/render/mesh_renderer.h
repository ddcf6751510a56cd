#pragma once
// Draws a mesh with a material on its node. What the renderer needs of it: world matrix,
// mesh arrays, material, the resolved colour and main texture, and the node's layer.
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

class MeshRenderer : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> sharedMaterial;  // null: plain unlit white
    Color color{1, 1, 1, 1};                         // tints the material's colour
    float emission = 0;                              // added to the material's emission
    // Stands in for a mesh that could not be found: drawn as a plain magenta cube.
    bool placeholder = false;

    // Built-in name or "Meshes/<name>"; false (logged) when it names nothing.
    bool SetMesh(std::string_view ref);
    // "Red" or "Materials/Red"; false (logged) when it cannot be loaded.
    bool SetMaterial(std::string_view name);

    // The override block: a copy is kept, as with any renderer.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // ---- read by the draw list ----
    Mat4 localToWorld() const { return node() ? node()->localToWorld() : Mat4{}; }
    int layer() const { return node() ? node()->layer() : 0; }
    // Material colour x block "_Color" (else the material's) x `color`.
    Color finalColor() const;
    float finalEmission() const { return emission + (sharedMaterial ? sharedMaterial->emission : 0.0f); }
    // Block "_MainTex", else the material's texture; null for none.
    std::shared_ptr<const Texture> mainTexture() const;
    // Enabled, on an active node, and with a mesh.
    bool visible() const { return isActiveAndEnabled() && mesh; }

private:
    MaterialPropertyBlock block_;
};

}  // namespace eng
