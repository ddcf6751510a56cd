#pragma once
// One frame's drawing, built on the CPU by the frame builder and submitted by a renderer:
// vertices already in world space (or screen pixels for canvases), index ranges grouped into
// batches of one render state, and passes (one per camera) that say how to project them.
// Nothing here knows OpenGL; a host without pixels never builds one.
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/ui/rect_transform.h"  // Rect

namespace eng::gfx {

// Index into the renderer's texture registry; 0 is plain white.
using TextureId = std::uint32_t;
constexpr TextureId kWhiteTexture = 0;

struct Vertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float nx = 0, ny = 0, nz = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float emission = 0;  // added light, drives the glow
};

enum class Blend : std::uint8_t { Opaque, Alpha, Additive };

// Everything that splits a draw call.
struct State {
    TextureId texture = kWhiteTexture;
    Blend blend = Blend::Alpha;
    bool depth = false;    // depth test (and write, when opaque)
    bool lit = false;      // simple directional light on the normals
    bool pixelUV = false;  // uv in texels of the texture (sprites, glyphs)
    bool clipped = false;  // scissored to clip
    Rect clip;             // screen pixels of the design resolution, origin bottom left
    bool operator==(const State& o) const {
        return texture == o.texture && blend == o.blend && depth == o.depth && lit == o.lit && pixelUV == o.pixelUV &&
               clipped == o.clipped && (!clipped || clip == o.clip);
    }
};

struct Batch {
    State state;
    std::uint32_t firstIndex = 0, indexCount = 0;
};

struct Pass {
    enum class Kind : std::uint8_t { World, Canvas };
    Kind kind = Kind::World;
    Mat4 viewProj;  // column-major, to clip space
    bool clearDepth = true;
    Vec3 lightDir{0.3f, -0.8f, 0.5f};  // direction the light travels, world space
    std::uint32_t firstBatch = 0, batchCount = 0;
    // What a world pass draws, in clip space (x and y, -1..1; none while min > max).
    Vec2 boundsMin{1, 1}, boundsMax{-1, -1};
};

class DrawList {
public:
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Batch> batches;
    std::vector<Pass> passes;
    Color clearColor{0.02f, 0.02f, 0.06f, 1};
    bool bloom = true;
    // Meshes left out of the world passes: wholly outside their camera's view.
    std::size_t culledMeshes = 0;
    // Where the world's glow can be (its emissive geometry), in clip space of the picture
    // (-1..1); none while glowMin > glowMax. Outside it the glow is black.
    Vec2 glowMin{1, 1}, glowMax{-1, -1};
    bool glows() const { return glowMin.x <= glowMax.x && glowMin.y <= glowMax.y; }
    void AddGlow(Vec2 lo, Vec2 hi);

    // Keeps the storage for the next frame.
    void Clear();
    Pass& BeginPass(Pass::Kind kind, const Mat4& viewProj, bool clearDepth);
    // Room for nv vertices in the current batch of this state (a new batch when the state
    // differs); returns the index of the first new vertex. Indices are added with Index().
    std::uint32_t Reserve(const State& s, std::uint32_t nv);
    void Index(std::uint32_t i) {
        indices.push_back(i);
        ++batches.back().indexCount;
    }
    // Two triangles over four vertices added after `first` (bottom-left, top-left, top-right,
    // bottom-right order).
    void QuadIndices(std::uint32_t first);

    std::size_t drawCalls() const { return batches.size(); }
    // Render-state changes between consecutive draw calls (texture, blend, depth, clip).
    std::size_t stateChanges() const;
};

// Clip-space matrices. Camera space is left-handed: +x right, +y up, +z forward.
Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
Mat4 Orthographic(float left, float right, float bottom, float top, float nearClip, float farClip);
// Whether a box (its corners in local space, placed into clip space by toClip) lies wholly
// outside the view volume: all eight corners beyond one of its six planes. Conservative: a
// box that only passes by a corner of the view counts as inside.
bool OutsideView(const Mat4& toClip, Vec3 boxMin, Vec3 boxMax);

}  // namespace eng::gfx
