#pragma once
// World geometry for the draw list. For each camera the frame builder adds the meshes,
// particles and lines it draws to a WorldSink, which groups them by surface so that draw
// calls grow with materials, not with entities; surfaces draw in their queue's order
// (opaque ones first, then alpha-blended and additive ones).
#include <cstdint>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture_registry.h"
#include "engine/render/mesh.h"

namespace eng {
class Camera;
}

namespace eng::gfx {

// What a material turns into at draw time.
struct Surface {
    TextureId texture = kWhiteTexture;
    Blend blend = Blend::Opaque;
    bool lit = true;
    int queue = 2000;  // drawing order between surfaces
    bool operator==(const Surface&) const = default;
};

class WorldSink {
public:
    // Triangles of a mesh in its local space, placed by model.
    void Mesh(const MeshVertex* v, std::size_t nv, const std::uint32_t* idx, std::size_t ni, const Mat4& model,
              const Surface& s, Color color, float emission = 0);
    void Mesh(const std::vector<MeshVertex>& v, const std::vector<std::uint32_t>& idx, const Mat4& model,
              const Surface& s, Color color, float emission = 0) {
        Mesh(v.data(), v.size(), idx.data(), idx.size(), model, s, color, emission);
    }
    // A square facing the camera (particles), size in world units, rotated about the view axis.
    void Billboard(Vec3 center, float size, float rotationDegrees, Color color, const Surface& s, float emission = 0);
    // A strip through points, widening from w0 to w1, turned towards the camera (line renderers).
    void Ribbon(const Vec3* points, std::size_t n, float w0, float w1, Color c0, Color c1, const Surface& s,
                float emission = 0);

    TextureRegistry& textures() { return *textures_; }
    const Camera* camera() const { return camera_; }
    Vec3 cameraPosition() const { return eye_; }

    // Frame builder side. viewProj: the camera's, for where emissive geometry glows.
    void Begin(const Camera* cam, TextureRegistry* textures, const Mat4& viewProj, Vec3 eye, Vec3 right, Vec3 up);
    // Moves the collected geometry into the list's current pass, and its glow's bounds.
    void Flush(DrawList& out);
    std::size_t bucketCount() const { return used_; }

private:
    struct Bucket {
        Surface surface;
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
    };
    Bucket& For(const Surface& s);
    // Widens lo..hi (clip space) by these world points; false when one is behind the eye.
    bool Extend(const Vertex* v, std::size_t n, Vec2& lo, Vec2& hi) const;
    // Widens the glow's bounds by these world points (placed vertices of emissive geometry).
    void Glow(const Vertex* v, std::size_t n);

    std::vector<Bucket> buckets_;  // storage kept between frames
    std::vector<std::uint32_t> order_;
    std::size_t used_ = 0;
    const Camera* camera_ = nullptr;
    TextureRegistry* textures_ = nullptr;
    Vec3 eye_, right_{1, 0, 0}, up_{0, 1, 0};
    Mat4 viewProj_;
    Vec2 glowMin_{1, 1}, glowMax_{-1, -1};
};

}  // namespace eng::gfx
