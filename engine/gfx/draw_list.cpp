/*
 * Gathers one frame's vertices, indices, batches and passes in flat arrays that refer to each
 * other by offset. BeginPass opens a pass, Reserve makes room for vertices under one render state,
 * and Index extends the newest batch, so calls must come in that order. The matrix functions
 * supply the projections that passes carry.
 */
#include "engine/gfx/draw_list.h"

#include <cmath>

namespace eng::gfx {

void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    passes.clear();
}

Pass& DrawList::BeginPass(Pass::Kind kind, const Mat4& viewProj, bool clearDepth) {
    Pass p;
    p.kind = kind;
    p.viewProj = viewProj;
    p.clearDepth = clearDepth;
    p.firstBatch = static_cast<std::uint32_t>(batches.size());
    passes.push_back(p);
    return passes.back();
}

// Needs an open pass. A pass with no batches never joins the previous pass's last one, even for an
// equal state.
std::uint32_t DrawList::Reserve(const State& s, std::uint32_t nv) {
    Pass& p = passes.back();
    const bool same = p.batchCount > 0 && batches.back().state == s;
    if (!same) {
        Batch b;
        b.state = s;
        b.firstIndex = static_cast<std::uint32_t>(indices.size());
        batches.push_back(b);
        ++p.batchCount;
    }
    const auto first = static_cast<std::uint32_t>(vertices.size());
    vertices.resize(vertices.size() + nv);
    return first;
}

void DrawList::QuadIndices(std::uint32_t f) {
    for (std::uint32_t i : {f, f + 1, f + 2, f, f + 2, f + 3}) Index(i);
}

std::size_t DrawList::stateChanges() const {
    std::size_t n = 0;
    for (std::size_t i = 1; i < batches.size(); ++i) {
        const State& a = batches[i - 1].state;
        const State& b = batches[i].state;
        n += (a.texture != b.texture) + (a.blend != b.blend) + (a.depth != b.depth) + (a.lit != b.lit) +
             (a.clipped != b.clipped || (a.clipped && !(a.clip == b.clip)));
    }
    return n;
}

// With n = 1 and f = 3, m[10] is 2 and m[14] is -3: z = 1 gives -1/1, z = 3 gives 3/3.
Mat4 Perspective(float fovY, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovY * 0.5f * kDeg2Rad);
    Mat4 m;
    for (float& v : m.m) v = 0;
    m.m[0] = t / aspect;
    m.m[5] = t;
    // Left-handed: clip w is the forward distance; depth runs -1 at near to 1 at far.
    m.m[10] = (f + n) / (f - n);
    m.m[11] = 1;
    m.m[14] = -2 * f * n / (f - n);
    return m;
}

Mat4 Orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 m;
    m.m[0] = 2 / (r - l);
    m.m[5] = 2 / (t - b);
    m.m[10] = 2 / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

}  // namespace eng::gfx
