/*
 * Turns the live scene into a DrawList, afresh on each Build. For each camera, in depth order,
 * world geometry is transformed into the sink's buckets, one per surface, and flushed from there
 * as a world pass; the canvas items which that camera draws follow in canvas passes. A visible
 * slot item moves the flush to its own place among those items. Items without a collected camera
 * come last. The sink, camera list and item flags are reused storage, so the sink must be begun
 * for a camera before anything is added.
 */
#include "engine/gfx/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/world.h"

namespace eng::gfx {

namespace {

constexpr Color kMagenta{1, 0, 1, 1};

// Clamps first, then rounds to nearest: 0.5 gives 127.5 + 0.5, stored as 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void SetColor(Vertex& v, Color c) {
    v.r = Byte(c.r);
    v.g = Byte(c.g);
    v.b = Byte(c.b);
    v.a = Byte(c.a);
}

// A vector too short to have a direction becomes exactly zero, which Ribbon tests for.
Vec3 Normalized(Vec3 v) {
    const float l = v.Length();
    return l > 1e-8f ? v * (1.0f / l) : Vec3{0, 0, 0};
}

// Whether a component is a camera, by its concrete type, found by dynamic_cast once per type:
// the builder looks at every component every frame.
bool IsCamera(const Component* c) {
    // Types are compared by the address of their type_info. A type with two such objects would
    // merely get two entries with the same answer.
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* t = &typeid(*c);
    for (const auto& [ti, k] : known)
        if (ti == t) return k;
    const bool k = dynamic_cast<const Camera*>(c) != nullptr;
    known.push_back({t, k});
    return k;
}

// How a material draws; null: plain unlit white.
Surface SurfaceOf(const Material* m, const Texture* texture, TextureRegistry& textures) {
    Surface s;
    // Light is off unless the Lit case turns it on, so a null material stays unlit.
    s.lit = false;
    if (texture) s.texture = textures.ForFile(texture->file.string());
    if (!m) return s;
    s.queue = m->renderQueue;
    switch (m->kind) {
        case ShaderKind::Unlit: break;
        case ShaderKind::Lit: s.lit = true; break;
        case ShaderKind::Additive: s.blend = Blend::Additive; break;
        case ShaderKind::Transparent: s.blend = Blend::Alpha; break;
    }
    return s;
}

// A point of a screen quad (bottom-left, top-left, top-right, bottom-right) at fractions of
// its width and height.
Vec2 At(const Vec2 q[4], float fx, float fy) {
    // Bilinear: first along the bottom and top edges, then between them. It works for rotated
    // quads, and fractions outside 0..1 extrapolate beyond the quad.
    const Vec2 bottom = q[0] + (q[3] - q[0]) * fx;
    const Vec2 top = q[1] + (q[2] - q[1]) * fx;
    return bottom + (top - bottom) * fy;
}

// Texel rectangle of a sprite: u left/right, v of the bottom and top edges (texel rows count
// down from the top of the picture).
struct UVRect {
    float u0 = 0, u1 = 1, vBottom = 1, vTop = 0;
    float U(float fx) const { return u0 + (u1 - u0) * fx; }
    // With the default rectangle, fy 0.25 gives 1 + (0 - 1) * 0.25 = 0.75: v falls as the point
    // rises.
    float V(float fy) const { return vBottom + (vTop - vBottom) * fy; }
};

// The index must lie in a block already reserved. Normal and emission keep the defaults that
// Reserve's resize gave them.
void Corner(DrawList& out, std::uint32_t i, const Vec2 q[4], const UVRect& uv, float fx, float fy, Color c) {
    Vertex& v = out.vertices[i];
    const Vec2 p = At(q, fx, fy);
    v.x = p.x;
    v.y = p.y;
    v.z = 0;
    v.u = uv.U(fx);
    v.v = uv.V(fy);
    SetColor(v, c);
}

void Quad(DrawList& out, const State& s, const Vec2 q[4], const UVRect& uv, float fx0, float fy0, float fx1, float fy1,
          Color c) {
    // An empty part leaves before Reserve, so it adds neither vertices nor a batch.
    if (fx1 <= fx0 || fy1 <= fy0) return;
    const std::uint32_t f = out.Reserve(s, 4);
    // Position and texels use the same fractions, so a partial quad crops the picture instead of
    // squeezing it. The corner order is the one QuadIndices expects.
    Corner(out, f, q, uv, fx0, fy0, c);
    Corner(out, f + 1, q, uv, fx0, fy1, c);
    Corner(out, f + 2, q, uv, fx1, fy1, c);
    Corner(out, f + 3, q, uv, fx1, fy0, c);
    out.QuadIndices(f);
}

// A point on the unit square's edge seen from c at the angle a (degrees, counter-clockwise
// from +x).
Vec2 EdgePoint(Vec2 c, float a) {
    // Casts a ray from c and stops at the nearest side it heads for. From (0.5, 0.5) at 0 degrees,
    // t is 0.5 and the point is (1, 0.5).
    const float dx = std::cos(a * kDeg2Rad), dy = std::sin(a * kDeg2Rad);
    float t = 1e9f;
    // The thresholds ignore rounding residue in the cosine and sine. From corner (0, 0) at 90
    // degrees dx may come out as a tiny negative number; taken seriously, it would give t = 0 and
    // collapse the point onto the corner.
    if (dx > 1e-6f) t = std::min(t, (1 - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -c.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -c.y / dy);
    if (t > 1e8f) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}

// Radial fill as a fan from its centre over the swept part of the rect.
void RadialFill(DrawList& out, const State& s, const Vec2 q[4], const UVRect& uv, const Image& img, Color col) {
    const float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;
    // Masking keeps the origin a valid index into the four-entry tables below.
    const int origin = img.fillOrigin & 3;
    Vec2 c{0.5f, 0.5f};
    float start = 0, range = 360;
    // Angles grow counter-clockwise, so a clockwise fill walks them backwards.
    const float dir = img.fillClockwise ? -1.0f : 1.0f;
    if (img.fillMethod == Image::FillMethod::Radial360) {
        static const float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
        start = kStart[origin];
    } else if (img.fillMethod == Image::FillMethod::Radial180) {
        static const Vec2 kCentre[4] = {{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
        static const float kInward[4] = {90, 180, 270, 0};
        c = kCentre[origin];
        range = 180;
        // The sweep begins a quarter turn before the inward direction. From the bottom, clockwise,
        // it starts at 90 + 90 = 180 and runs down to 0; half filled, it stops at 90, straight up.
        start = kInward[origin] - 90 * dir;
    } else {
        static const Vec2 kCentre[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float kLow[4] = {0, 270, 180, 90};
        c = kCentre[origin];
        range = 90;
        // A corner's quarter spans kLow to kLow + 90. Clockwise fills start at its high end, the
        // others at its low end.
        start = img.fillClockwise ? kLow[origin] + 90 : kLow[origin];
    }
    const float sweep = amount * range;
    // Angles along the sweep where the fan must bend: the rect's corners.
    float bends[6];
    // Six entries suffice: the start, the end and at most four corners.
    int nb = 0;
    bends[nb++] = 0;
    const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const Vec2& k : corners) {
        const Vec2 d = k - c;
        // When the fan is centred on a corner, that corner has no direction from the centre.
        if (d.Length() < 1e-5f) continue;
        float a = std::atan2(d.y, d.x) * kRad2Deg;
        // Degrees travelled from the start to this corner, in the fill's direction; 720 keeps the
        // value positive for fmod. A clockwise full-circle fill from the bottom starts at 270, and
        // the bottom-left corner lies at -135: (-135 - 270) * -1 + 720 = 1125, which leaves 45.
        float delta = std::fmod((a - start) * dir + 720.0f, 360.0f);
        // Corners at or beyond the ends of the sweep are left out, which also avoids triangles of
        // almost no width.
        if (delta > 1e-3f && delta < sweep - 1e-3f) bends[nb++] = delta;
    }
    bends[nb++] = sweep;
    // Only the corners between the first and last entries need sorting, since each lies strictly
    // between 0 and sweep.
    for (int i = 2; i < nb - 1; ++i)  // at most four corners: a plain insertion sort
        for (int k = i; k > 1 && bends[k] < bends[k - 1]; --k) std::swap(bends[k], bends[k - 1]);
    // One vertex for the centre and one per bend. A quarter of the full circle above has bends 0,
    // 45 and 90, so four vertices and two triangles.
    const std::uint32_t f = out.Reserve(s, static_cast<std::uint32_t>(nb + 1));
    Corner(out, f, q, uv, c.x, c.y, col);
    for (int i = 0; i < nb; ++i) {
        const Vec2 p = EdgePoint(c, start + dir * bends[i]);
        Corner(out, f + 1 + i, q, uv, p.x, p.y, col);
    }
    // Neighbouring bends share a vertex. The triangles' winding follows the fill direction, so it
    // differs between clockwise and counter-clockwise fills.
    for (int i = 0; i + 1 < nb; ++i) {
        out.Index(f);
        out.Index(f + 1 + i);
        out.Index(f + 2 + i);
    }
}

}  // namespace

Mat4 CameraViewProjection(const Camera& cam) {
    const Node* n = cam.node();
    // worldToLocal divides by the node's scale, and multiplying by that scale again cancels it.
    // Without this, a camera under a parent scaled by 2 would see everything at half its distance.
    const Mat4 view = Mat4::TRS({}, {}, n->lossyScale()) * n->worldToLocal();
    const float aspect = cam.aspect();
    Mat4 proj;
    if (cam.orthographic) {
        // orthographicSize is half the height: size 5 with aspect 2 shows 20 by 10 units.
        const float h = cam.orthographicSize, w = h * aspect;
        proj = Orthographic(-w, w, -h, h, cam.nearClip, cam.farClip);
    } else {
        proj = Perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip);
    }
    return proj * view;
}

// ---- world sink ----

void WorldSink::Begin(const Camera* cam, TextureRegistry* textures, const Mat4& viewProj, Vec3 eye, Vec3 right,
                      Vec3 up) {
    camera_ = cam;
    viewProj_ = viewProj;
    glowMin_ = {1, 1};
    glowMax_ = {-1, -1};
    textures_ = textures;
    eye_ = eye;
    right_ = right;
    up_ = up;
    // Buckets are emptied but kept, so their vertex and index storage serves the next camera or
    // frame. used_ tells which of them are live.
    for (std::size_t i = 0; i < used_; ++i) {
        buckets_[i].vertices.clear();
        buckets_[i].indices.clear();
    }
    used_ = 0;
}

WorldSink::Bucket& WorldSink::For(const Surface& s) {
    // Only live buckets are searched; one past used_ may still hold an old surface. New surfaces
    // take the next place, so bucket order is order of first appearance, which Flush relies on for
    // ties.
    for (std::size_t i = 0; i < used_; ++i)
        if (buckets_[i].surface == s) return buckets_[i];
    // This may grow buckets_, so don't hold a returned reference across another call.
    if (used_ == buckets_.size()) buckets_.emplace_back();
    Bucket& b = buckets_[used_++];
    b.surface = s;
    b.vertices.clear();
    b.indices.clear();
    return b;
}

void WorldSink::Mesh(const MeshVertex* v, std::size_t nv, const std::uint32_t* idx, std::size_t ni, const Mat4& model,
                     const Surface& s, Color color, float emission) {
    if (nv == 0 || ni == 0) return;
    Bucket& b = For(s);
    // Indices are stored relative to the bucket, so the mesh's own are shifted by the vertices
    // already there.
    const auto base = static_cast<std::uint32_t>(b.vertices.size());
    for (std::size_t i = 0; i < nv; ++i) {
        Vertex out;
        const Vec3 p = model.MultiplyPoint(v[i].position);
        const Vec3 nrm = Normalized(model.MultiplyVector(v[i].normal));
        out.x = p.x;
        out.y = p.y;
        out.z = p.z;
        // Mesh uvs count v up from the picture's bottom; textures are stored top row first.
        out.u = v[i].uv.x;
        out.v = 1 - v[i].uv.y;
        out.nx = nrm.x;
        out.ny = nrm.y;
        out.nz = nrm.z;
        SetColor(out, color);
        out.emission = emission;
        b.vertices.push_back(out);
    }
    // An index past the mesh's vertices is dropped, which keeps Flush from pointing into another
    // bucket's vertices.
    for (std::size_t i = 0; i < ni; ++i)
        if (idx[i] < nv) b.indices.push_back(base + idx[i]);
    // Glow needs the world positions just appended, and the pointer must be taken after the last
    // push_back, which may move them.
    if (emission > 0) Glow(b.vertices.data() + base, nv);
}

// Widens lo and hi by the projected points. On false they may be partly widened, so both callers
// then replace them with the whole picture.
bool WorldSink::Extend(const Vertex* v, std::size_t n, Vec2& lo, Vec2& hi) const {
    const float* m = viewProj_.m;
    for (std::size_t i = 0; i < n; ++i) {
        const float cx = m[0] * v[i].x + m[4] * v[i].y + m[8] * v[i].z + m[12];
        const float cy = m[1] * v[i].x + m[5] * v[i].y + m[9] * v[i].z + m[13];
        const float cw = m[3] * v[i].x + m[7] * v[i].y + m[11] * v[i].z + m[15];
        // Behind the eye its triangles reach anywhere once clipped.
        if (cw <= 1e-6f) return false;
        // The divide by w gives picture coordinates. They aren't clamped here and can lie beyond
        // -1..1; AddGlow cuts the glow box later.
        const float x = cx / cw, y = cy / cw;
        lo = {std::min(lo.x, x), std::min(lo.y, y)};
        hi = {std::max(hi.x, x), std::max(hi.y, y)};
    }
    return true;
}

void WorldSink::Glow(const Vertex* v, std::size_t n) {
    if (!Extend(v, n, glowMin_, glowMax_)) {
        glowMin_ = {-1, -1};
        glowMax_ = {1, 1};
    }
}

void WorldSink::Billboard(Vec3 c, float size, float rot, Color color, const Surface& s, float emission) {
    const float h = size * 0.5f, cr = std::cos(rot * kDeg2Rad), sr = std::sin(rot * kDeg2Rad);
    // Turns the camera's axes by rot and scales them to half the size. At 90 degrees r points
    // along up_ and u along minus right_. The quad thus lies in the camera's plane, while its
    // normal points at the eye.
    const Vec3 r = (right_ * cr + up_ * sr) * h, u = (up_ * cr - right_ * sr) * h;
    const Vec3 fwd = Normalized(eye_ - c);
    const MeshVertex quad[4] = {
        {c - r - u, fwd, {0, 0}}, {c - r + u, fwd, {0, 1}}, {c + r + u, fwd, {1, 1}}, {c + r - u, fwd, {1, 0}}};
    static const std::uint32_t kIdx[6] = {0, 1, 2, 0, 2, 3};
    // The corners are already in world space, so the model matrix is left at its default.
    Mesh(quad, 4, kIdx, 6, Mat4{}, s, color, emission);
}

void WorldSink::Ribbon(const Vec3* p, std::size_t n, float w0, float w1, Color c0, Color c1, const Surface& s,
                       float emission) {
    // One point has no direction, and n - 1 would be zero in the division for t.
    if (n < 2) return;
    Bucket& b = For(s);
    const auto base = static_cast<std::uint32_t>(b.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        // Inner points use the line between their two neighbours, so both segments at a joint
        // share one edge; the end points use their only segment.
        const Vec3 along = Normalized(p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]);
        const Vec3 toEye = Normalized(eye_ - p[i]);
        // Perpendicular to both the line and the view, so the strip turns its flat side to the
        // eye.
        Vec3 side = Normalized(Cross(along, toEye));
        // Repeated points, or a line running straight at the eye, leave no such direction. The
        // camera's right axis keeps the strip from losing its width there.
        if (side.Length() == 0) side = right_;
        // Half the width goes to each side of the point.
        side = side * (Lerp(w0, w1, t) * 0.5f);
        const Color c{Lerp(c0.r, c1.r, t), Lerp(c0.g, c1.g, t), Lerp(c0.b, c1.b, t), Lerp(c0.a, c1.a, t)};
        for (int k = 0; k < 2; ++k) {
            Vertex out;
            const Vec3 q = k == 0 ? p[i] - side : p[i] + side;
            out.x = q.x;
            out.y = q.y;
            out.z = q.z;
            out.u = t;
            out.v = static_cast<float>(k);
            out.nx = toEye.x;
            out.ny = toEye.y;
            out.nz = toEye.z;
            SetColor(out, c);
            out.emission = emission;
            b.vertices.push_back(out);
        }
    }
    // Point i owns vertices 2i and 2i + 1. Three points give six vertices, and the second segment
    // uses 2, 3, 5 and 2, 5, 4 above base.
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        const std::uint32_t a = base + 2 * i;
        for (std::uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) b.indices.push_back(k);
    }
    if (emission > 0) Glow(b.vertices.data() + base, 2 * n);
}

// The caller must have opened the world pass: bounds and batches go to the last pass in the list.
void WorldSink::Flush(DrawList& out) {
    out.AddGlow(glowMin_, glowMax_);
    // Queue order, opaque before blended within a queue, else the order the surfaces first
    // appeared in (an insertion sort of indices: stable, and it allocates nothing).
    order_.clear();
    for (std::size_t i = 0; i < used_; ++i) order_.push_back(static_cast<std::uint32_t>(i));
    auto before = [&](std::uint32_t a, std::uint32_t b) {
        const Surface &x = buckets_[a].surface, &y = buckets_[b].surface;
        if (x.queue != y.queue) return x.queue < y.queue;
        // Relies on the order of the Blend values: opaque, then alpha, then additive. Equal values
        // compare false both ways, which keeps the sort stable.
        return static_cast<int>(x.blend) < static_cast<int>(y.blend);
    };
    for (std::size_t i = 1; i < order_.size(); ++i)
        for (std::size_t k = i; k > 0 && before(order_[k], order_[k - 1]); --k) std::swap(order_[k], order_[k - 1]);
    for (std::uint32_t i : order_) {
        const Bucket& b = buckets_[i];
        if (b.indices.empty()) continue;
        Pass& pass = out.passes.back();
        // The pass bounds grow over all its buckets. If any vertex is at or behind the eye, the
        // box becomes the whole picture, and later buckets can only widen it.
        if (!Extend(b.vertices.data(), b.vertices.size(), pass.boundsMin, pass.boundsMax)) {
            pass.boundsMin = {-1, -1};
            pass.boundsMax = {1, 1};
        }
        State s;
        s.texture = b.surface.texture;
        s.blend = b.surface.blend;
        s.depth = true;
        s.lit = b.surface.lit;
        // Neighbouring buckets that differ only in queue have equal states here, so Reserve joins
        // them in one batch.
        const std::uint32_t first = out.Reserve(s, static_cast<std::uint32_t>(b.vertices.size()));
        std::copy(b.vertices.begin(), b.vertices.end(), out.vertices.begin() + first);
        // Bucket-relative indices become list-wide ones by adding the block's first vertex.
        for (std::uint32_t k : b.indices) out.Index(first + k);
    }
}

// ---- frame builder ----

void FrameBuilder::CollectCameras(Node* n) {
    // An inactive or destroyed node hides its whole subtree, including cameras that are active
    // themselves.
    if (!n->activeSelf() || n->destroyed()) return;
    for (const auto& c : n->components())
        if (c->enabled() && IsCamera(c.get())) cameras_.push_back(static_cast<Camera*>(c.get()));
    for (std::size_t i = 0; i < n->childCount(); ++i) CollectCameras(n->child(i));
}

void FrameBuilder::AddWorld(DrawList& out, const Camera& cam, const Mat4& viewProj, TextureRegistry& textures) {
    // A node's layer is its own: children on other layers still draw.
    auto drawn = [&](int layer) {
        // The hidden layer is skipped whatever the camera's mask says. A mask of binary 101 draws
        // layers 0 and 2; the & 31 keeps the shift within the mask's bits.
        return layer != hideLayer_ && (cam.cullingMask & (1u << static_cast<unsigned>(layer & 31)));
    };
    for (const MeshRenderer* m : renderables_.meshes) {
        if (!drawn(m->layer()) || !m->mesh) continue;
        const eng::Mesh& mesh = *m->mesh;
        const Mat4 model = m->localToWorld();
        // Pooled and passed-by things stay active out of sight: placing their vertices and
        // having the driver shade them is most of a world pass's cost.
        if (OutsideView(viewProj * model, mesh.boundsMin, mesh.boundsMax)) {
            // Counted per camera: a mesh out of view of two cameras adds two.
            ++out.culledMeshes;
            continue;
        }
        // A placeholder mesh keeps its shape and place but ignores its material, colour and
        // emission.
        if (m->placeholder) {
            Surface missing;
            missing.texture = TextureRegistry::kMissing;
            missing.lit = false;
            sink_.Mesh(mesh.vertices, mesh.indices, model, missing, {1, 1, 1, 1});
            continue;
        }
        const auto tex = m->mainTexture();
        sink_.Mesh(mesh.vertices, mesh.indices, model, SurfaceOf(m->sharedMaterial.get(), tex.get(), textures),
                   m->finalColor(), m->finalEmission());
    }
    for (const ParticleSystem* p : renderables_.particles) {
        if (!drawn(p->layer())) continue;
        Surface s = SurfaceOf(p->material.get(), p->material ? p->material->mainTexture.get() : nullptr, textures);
        // Without a texture of its own a particle would be a plain square, so it gets the soft
        // dot.
        if (!p->material || !p->material->mainTexture) s.texture = TextureRegistry::kSoftDot;
        // The system's own flag overrides the blend that SurfaceOf took from the material.
        s.blend = p->additive ? Blend::Additive : Blend::Alpha;
        s.lit = false;
        // The same queue as lines without a material, so blend decides the order between the two.
        if (!p->material) s.queue = 3000;
        // Additive sparks glow.
        const float emission = (p->material ? p->material->emission : 0.0f) + (p->additive ? 1.0f : 0.0f);
        // Fetched once for all particles, whose positions are in simulation space.
        const Mat4 toWorld = p->simulationToWorld();
        const Particle* all = p->particles();
        for (int i = 0; i < p->particleCount(); ++i) {
            Color c = all[i].color;
            if (p->material)
                c = {c.r * p->material->color.r, c.g * p->material->color.g, c.b * p->material->color.b,
                     c.a * p->material->color.a};
            sink_.Billboard(toWorld.MultiplyPoint(all[i].position), all[i].size, 0, c, s, emission);
        }
    }
    for (const LineRenderer* l : renderables_.lines) {
        if (!drawn(l->layer())) continue;
        Surface s = SurfaceOf(l->material.get(), l->material ? l->material->mainTexture.get() : nullptr, textures);
        if (!l->material) {
            s.blend = Blend::Alpha;
            s.queue = 3000;
        }
        points_.clear();
        for (int i = 0; i < l->positionCount(); ++i) points_.push_back(l->WorldPosition(i));
        // Width and colour are sampled at the two ends only. Ribbon blends between them by point
        // number, not by distance along the line.
        Color c0 = l->ColorAt(0), c1 = l->ColorAt(1);
        if (l->material) {
            const Color m = l->material->color;
            c0 = {c0.r * m.r, c0.g * m.g, c0.b * m.b, c0.a * m.a};
            c1 = {c1.r * m.r, c1.g * m.g, c1.b * m.b, c1.a * m.a};
        }
        sink_.Ribbon(points_.data(), points_.size(), l->WidthAt(0), l->WidthAt(1), c0, c1, s,
                     l->material ? l->material->emission : 0.0f);
    }
}

void FrameBuilder::Build(DrawList& out, TextureRegistry& textures, GlyphSource* glyphs) {
    out.Clear();
    cameras_.clear();
    renderables_.clear();
    World& w = World::Get();
    hideLayer_ = w.NameToLayer("HideUI");
    for (std::size_t i = 0; i < w.rootCount(); ++i) CollectCameras(w.root(i));
    CollectWorldRenderables(renderables_);
    // Stable, so cameras of equal depth keep the order of the scene walk.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Without a main camera the list keeps the colour it had, since Clear doesn't touch it.
    if (Camera* main = Camera::main()) out.clearColor = main->clearColor;

    UIRaycast::CollectDrawList(ui_);
    // One flag per item, set when CanvasItems takes it up, so no item is drawn twice in a frame.
    uiDone_.assign(ui_.size(), 0);

    for (const Camera* cam : cameras_) {
        const Node* cn = cam->node();
        const Mat4 viewProj = CameraViewProjection(*cam);
        // Begin must precede AddWorld: it empties the buckets and sets the eye and axes that
        // billboards and ribbons are built from.
        sink_.Begin(cam, &textures, viewProj, cn->position(), cn->rotation().Rotate({1, 0, 0}),
                    cn->rotation().Rotate({0, 1, 0}));
        // This only fills the sink and counts culled meshes; the world reaches the list in
        // FlushWorld.
        AddWorld(out, *cam, viewProj, textures);
        bool slotted = false;
        for (const UIDrawItem& item : ui_)
            if (item.slot && DrawnBy(item) == cam && !Hidden(item)) slotted = true;
        // With a world slot in one of its canvases the world waits for it there.
        if (!slotted) FlushWorld(out, *cam);
        CanvasItems(out, cam, textures, glyphs);
    }
    // A null camera matches the items whose DrawnBy is null, so they land on top of the cameras'
    // pictures.
    CanvasItems(out, nullptr, textures, glyphs);
}

void FrameBuilder::FlushWorld(DrawList& out, const Camera& cam) {
    // With nothing to draw no pass is opened, so no depth clear is asked for either.
    if (sink_.bucketCount() == 0) return;
    // The same matrix the sink was begun with; its glow box and the pass bounds are measured with
    // that one.
    out.BeginPass(Pass::Kind::World, CameraViewProjection(cam), true);
    sink_.Flush(out);
}

const Camera* FrameBuilder::DrawnBy(const UIDrawItem& item) const {
    const Canvas* root = item.canvas ? item.canvas->rootCanvas() : nullptr;
    const Camera* drawnBy = root ? root->eventCamera() : nullptr;
    // A canvas whose camera is off (or elsewhere) is drawn straight onto the screen.
    if (drawnBy && std::find(cameras_.begin(), cameras_.end(), drawnBy) == cameras_.end()) drawnBy = nullptr;
    return drawnBy;
}

bool FrameBuilder::Hidden(const UIDrawItem& item) const {
    const Canvas* root = item.canvas ? item.canvas->rootCanvas() : nullptr;
    // Either the item's own canvas or its root on the hidden layer is enough. An item without a
    // canvas isn't hidden.
    return item.canvas && (item.canvas->node()->layer() == hideLayer_ || (root && root->node()->layer() == hideLayer_));
}

void FrameBuilder::CanvasItems(DrawList& out, const Camera* cam, TextureRegistry& textures, GlyphSource* glyphs) {
    // begun means a canvas pass is open for the next item; slotDone lets only the first visible
    // slot place the world. Image, slot, image gives a canvas, a world and a canvas pass, if the
    // world has anything in it.
    bool begun = false, slotDone = false;
    for (std::size_t i = 0; i < ui_.size(); ++i) {
        if (uiDone_[i]) continue;
        const UIDrawItem& item = ui_[i];
        if (DrawnBy(item) != cam) continue;
        // Marked before the checks below, so hidden and transparent items count as handled too.
        uiDone_[i] = 1;
        if (Hidden(item)) continue;
        if (item.slot) {
            // Screen-space canvases have no camera and so no world to place.
            if (cam && !slotDone) {
                FlushWorld(out, *cam);
                begun = false;  // what follows is a canvas pass of its own
            }
            slotDone = true;
            continue;
        }
        if (item.alpha <= 0) continue;
        // Opened on demand, so a camera with no visible items gets no canvas pass. Depth isn't
        // cleared, and the matrix maps screen pixels with the origin at the bottom left.
        if (!begun) {
            out.BeginPass(
                Pass::Kind::Canvas,
                Orthographic(0, static_cast<float>(Screen::width), 0, static_cast<float>(Screen::height), -1, 1),
                false);
            begun = true;
        }
        if (const auto* img = dynamic_cast<const Image*>(item.graphic))
            AddImage(out, item, *img, textures);
        else if (const auto* txt = dynamic_cast<const Text*>(item.graphic))
            AddText(out, item, *txt, glyphs);
    }
}

void FrameBuilder::AddImage(DrawList& out, const UIDrawItem& item, const Image& img, TextureRegistry& textures) {
    State s;
    s.blend = Blend::Alpha;
    s.pixelUV = true;
    s.clipped = item.clipped;
    s.clip = item.clip;
    // The item's alpha replaces the image's own instead of multiplying it.
    Color col{img.color.r, img.color.g, img.color.b, item.alpha};
    UVRect uv;
    const Sprite* sp = img.sprite.get();
    if (sp && !sp->missing && !sp->texturePath.empty()) {
        s.texture = textures.ForFile(sp->texturePath);
        // Rows count downwards, so the bottom edge has the larger v: y 10 with height 20 gives
        // vBottom 30 and vTop 10.
        uv = {sp->x, sp->x + sp->width, sp->y + sp->height, sp->y};
    } else if (sp) {
        s.texture = TextureRegistry::kMissing;
        col = {kMagenta.r, kMagenta.g, kMagenta.b, item.alpha};
    }
    const Vec2* q = item.corners;
    const RectTransform* rt = img.rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};

    if (img.type == Image::Type::Filled) {
        if (img.radialFill()) {
            RadialFill(out, s, q, uv, img, col);
            return;
        }
        const float a = std::clamp(img.fillAmount, 0.0f, 1.0f);
        // Origin 1 fills from the right or the top. At amount 0.25 a horizontal fill then covers
        // 0.75 to 1, with the matching quarter of the sprite.
        const bool fromEnd = img.fillOrigin == 1;
        if (img.fillMethod == Image::FillMethod::Horizontal)
            Quad(out, s, q, uv, fromEnd ? 1 - a : 0, 0, fromEnd ? 1 : a, 1, col);
        else
            Quad(out, s, q, uv, 0, fromEnd ? 1 - a : 0, 1, fromEnd ? 1 : a, col);
        return;
    }
    if (img.type == Image::Type::Sliced && sp && !sp->missing && r.width > 0 && r.height > 0 &&
        (sp->border[0] + sp->border[1] + sp->border[2] + sp->border[3]) > 0) {
        // Nine slices: the borders keep their size in canvas units, the middle stretches.
        float l = sp->border[0] / r.width, b = sp->border[1] / r.height;
        float rr = sp->border[2] / r.width, t = sp->border[3] / r.height;
        // Borders wider than the rect shrink in proportion: 0.8 and 0.4 become about 0.67 and
        // 0.33, leaving the middle no real width.
        if (l + rr > 1) {
            const float k = 1 / (l + rr);
            l *= k;
            rr *= k;
        }
        if (b + t > 1) {
            const float k = 1 / (b + t);
            b *= k;
            t *= k;
        }
        const float xs[4] = {0, l, 1 - rr, 1}, ys[4] = {0, b, 1 - t, 1};
        // Texel cuts use the full border sizes even when the drawn borders were shrunk, so the
        // corners are scaled down, not cropped.
        const float us[4] = {uv.u0, uv.u0 + sp->border[0], uv.u1 - sp->border[2], uv.u1};
        // v falls towards the top, so the bottom border is subtracted and the top one added. A
        // sprite 30 high at row 0 with borders of 10 gives 30, 20, 10, 0.
        const float vs[4] = {uv.vBottom, uv.vBottom - sp->border[1], uv.vTop + sp->border[3], uv.vTop};
        for (int yi = 0; yi < 3; ++yi)
            for (int xi = 0; xi < 3; ++xi) {
                // Skips slices with no area, such as those of a missing border.
                if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi]) continue;
                // The slice's own texel rect over the slice's own fractions.
                Vec2 sq[4] = {At(q, xs[xi], ys[yi]), At(q, xs[xi], ys[yi + 1]), At(q, xs[xi + 1], ys[yi + 1]),
                              At(q, xs[xi + 1], ys[yi])};
                Quad(out, s, sq, {us[xi], us[xi + 1], vs[yi], vs[yi + 1]}, 0, 0, 1, 1, col);
            }
        return;
    }
    float fx0 = 0, fy0 = 0, fx1 = 1, fy1 = 1;
    if (img.preserveAspect && sp && sp->width > 0 && sp->height > 0 && r.width > 0 && r.height > 0) {
        const float want = sp->width / sp->height, have = r.width / r.height;
        // The rect is too wide, so the sides are trimmed. A square sprite in a 200 by 100 rect has
        // k = 0.5 and is drawn from 0.25 to 0.75.
        if (have > want) {
            const float k = want / have;
            fx0 = (1 - k) * 0.5f;
            fx1 = 1 - fx0;
        } else {
            const float k = have / want;
            fy0 = (1 - k) * 0.5f;
            fy1 = 1 - fy0;
        }
    }
    // The sprite's texels over the shrunk box.
    const UVRect box{uv.u0 - (uv.u1 - uv.u0) * fx0 / (fx1 - fx0), uv.u1 + (uv.u1 - uv.u0) * (1 - fx1) / (fx1 - fx0),
                     uv.vBottom - (uv.vTop - uv.vBottom) * fy0 / (fy1 - fy0),
                     uv.vTop + (uv.vTop - uv.vBottom) * (1 - fy1) / (fy1 - fy0)};
    // Quad reads texels at fractions of the whole rect, so box is widened to make the sprite's
    // edges fall on the shrunk ones. For u 0 to 100 drawn from 0.25 to 0.75, box runs from -50 to
    // 150, and 0.25 reads 0, 0.75 reads 100.
    Quad(out, s, q, box, fx0, fy0, fx1, fy1, col);
}

void FrameBuilder::AddText(DrawList& out, const UIDrawItem& item, const Text& text, GlyphSource* glyphs) {
    const RectTransform* rt = text.rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    // Also guards the divisions by width and height below.
    if (r.width <= 0 || r.height <= 0) return;
    layout_.Layout(text, r, glyphs, glyphs_);
    // Glyph colours carry their own alpha, so the text's is divided out of the item's. Item 0.25
    // over text 0.5 leaves 0.5 to apply to each glyph; a fully transparent text gives 0.
    const float groupAlpha = text.color.a > 0 ? item.alpha / text.color.a : 0;
    State s;
    s.blend = Blend::Alpha;
    s.pixelUV = true;
    s.clipped = item.clipped;
    s.clip = item.clip;
    for (const PlacedGlyph& g : glyphs_) {
        // Placeholder glyphs, and all glyphs when there is no glyph source, are drawn as plain
        // boxes.
        s.texture = g.placeholder || !glyphs ? kWhiteTexture : glyphs->atlas();
        const Color c{g.color.r, g.color.g, g.color.b, g.color.a * groupAlpha};
        // Glyph boxes share the rect's coordinates: with x -50 and width 100, a box at 0 starts at
        // 0.5. Text that overflows gives fractions outside 0..1, which At extends past the
        // corners.
        const float fx0 = (g.box.x - r.x) / r.width, fx1 = (g.box.x + g.box.width - r.x) / r.width;
        const float fy0 = (g.box.y - r.y) / r.height, fy1 = (g.box.y + g.box.height - r.y) / r.height;
        const Vec2 gq[4] = {At(item.corners, fx0, fy0), At(item.corners, fx0, fy1), At(item.corners, fx1, fy1),
                            At(item.corners, fx1, fy0)};
        // g.v is the glyph's top row in the atlas, so the bottom edge is g.v + g.vh.
        const UVRect uv = g.placeholder ? UVRect{} : UVRect{g.u, g.u + g.uw, g.v + g.vh, g.v};
        Quad(out, s, gq, uv, 0, 0, 1, 1, c);
    }
}

}  // namespace eng::gfx
