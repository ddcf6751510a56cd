/*
 * Fills a frame's draw list and supplies the projection and culling arithmetic around it.
 * BeginPass opens a pass, Reserve makes room for vertices in a batch of one state, and the caller
 * then writes those vertices and appends indices, which count towards the last batch. So a pass
 * must be open before Reserve, and a batch's indices must be added before another Reserve can
 * start a new one.
 */
#include "engine/gfx/draw_list.h"

#include <algorithm>
#include <cmath>

namespace eng::gfx {

// clearColor and bloom keep their values across frames. The glow box returns to its inverted form,
// so the first AddGlow replaces it through plain min and max.
void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    passes.clear();
    culledMeshes = 0;
    glowMin = {1, 1};
    glowMax = {-1, -1};
}

void DrawList::AddGlow(Vec2 lo, Vec2 hi) {
    lo = {std::max(lo.x, -1.0f), std::max(lo.y, -1.0f)};
    hi = {std::min(hi.x, 1.0f), std::min(hi.y, 1.0f)};
    // An inverted box, the sign of no glow, also leaves here.
    if (lo.x > hi.x || lo.y > hi.y) return;  // wholly off the picture
    glowMin = {std::min(glowMin.x, lo.x), std::min(glowMin.y, lo.y)};
    glowMax = {std::max(glowMax.x, hi.x), std::max(glowMax.y, hi.y)};
}

// The reference lasts only until the next BeginPass, which may move the passes.
Pass& DrawList::BeginPass(Pass::Kind kind, const Mat4& viewProj, bool clearDepth) {
    Pass p;
    p.kind = kind;
    p.viewProj = viewProj;
    p.clearDepth = clearDepth;
    p.firstBatch = static_cast<std::uint32_t>(batches.size());
    passes.push_back(p);
    return passes.back();
}

std::uint32_t DrawList::Reserve(const State& s, std::uint32_t nv) {
    Pass& p = passes.back();
    // A fresh pass has no batches, so it starts its own even when the state matches the previous
    // pass's last one.
    const bool same = p.batchCount > 0 && batches.back().state == s;
    if (!same) {
        Batch b;
        b.state = s;
        b.firstIndex = static_cast<std::uint32_t>(indices.size());
        batches.push_back(b);
        ++p.batchCount;
    }
    const auto first = static_cast<std::uint32_t>(vertices.size());
    // Growing may move the storage: address vertices by index, not by a pointer kept across calls.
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

Mat4 Perspective(float fovY, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovY * 0.5f * kDeg2Rad);
    Mat4 m;
    for (float& v : m.m) v = 0;
    // With fovY 90, t is 1: a point as far up as it is forward lands on the top edge.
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

bool OutsideView(const Mat4& toClip, Vec3 lo, Vec3 hi) {
    // Per plane, a bit for each corner beyond it. The planes are tested in homogeneous clip
    // space (-w <= x, y, z <= w), which holds for corners behind the eye as well.
    unsigned left = 0, right = 0, bottom = 0, top = 0, nearer = 0, farther = 0;
    const float* m = toClip.m;
    for (unsigned c = 0; c < 8; ++c) {
        const float x = (c & 1) ? hi.x : lo.x, y = (c & 2) ? hi.y : lo.y, z = (c & 4) ? hi.z : lo.z;
        const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        // A mask reaches 0xff only when all eight corners set their bit for that plane.
        const unsigned bit = 1u << c;
        left |= cx < -cw ? bit : 0;
        right |= cx > cw ? bit : 0;
        bottom |= cy < -cw ? bit : 0;
        top |= cy > cw ? bit : 0;
        nearer |= cz < -cw ? bit : 0;
        farther |= cz > cw ? bit : 0;
    }
    return left == 0xff || right == 0xff || bottom == 0xff || top == 0xff || nearer == 0xff || farther == 0xff;
}

}  // namespace eng::gfx
