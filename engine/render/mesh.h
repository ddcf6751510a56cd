#pragma once
// Triangle meshes as plain CPU arrays, for the renderer to upload. The built-in shapes are
// unit sized and centred on the origin; a mesh resource "Meshes/<name>" is a small JSON file:
//   {"positions": [[x,y,z], ...], "normals": [[x,y,z], ...], "uvs": [[u,v], ...], "indices": [0,1,2, ...]}
// ("normals" and "uvs" are optional: flat normals are computed, uvs default to 0).
// Triangles are wound so that (b - a) x (c - a) points along the face's outward normal.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace eng {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class Mesh {
public:
    std::string name;  // "Cube" for a built-in shape, else the resource path
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    // Of the vertices; RecalculateBounds after changing them, as the renderer leaves out a
    // mesh whose bounds are out of its camera's view.
    Vec3 boundsMin, boundsMax;

    std::size_t triangleCount() const { return indices.size() / 3; }
    void RecalculateBounds();

    // Parses a mesh resource; null with an error naming the path.
    static std::shared_ptr<const Mesh> FromJson(const std::string& path, const nlohmann::json& j, std::string* error);
};

namespace Meshes {
// The names of the built-in shapes.
inline constexpr const char* kBuiltinNames[] = {"Cube", "Quad",  "Plane",  "Sphere", "Cylinder",
                                                "Cone", "Torus", "Prism3", "Capsule"};
bool IsBuiltin(std::string_view name);
// A built-in shape, generated on first use and shared; null for an unknown name.
std::shared_ptr<const Mesh> Builtin(std::string_view name);
// A built-in name or a mesh resource path ("Meshes/<name>"); null (logged, error set) when
// neither.
std::shared_ptr<const Mesh> Load(std::string_view ref, std::string* error = nullptr);
}  // namespace Meshes

}  // namespace eng
