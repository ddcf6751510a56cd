/*
 * Builds the built-in shapes in code, reads other meshes from JSON, and hands both out as shared,
 * constant meshes. Each shape function feeds vertices and triangles to a Builder, whose Done()
 * names the mesh, computes its bounds and gives it away. Meshes::Load chooses the source by the
 * reference: a built-in name goes to Builtin(), which makes the shape on first request and keeps
 * it in the current context, and a "Meshes/" path goes to Assets. The built-in shapes all fit a
 * box of side 1 centred on the origin.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/context.h"
#include "engine/context_parts.h"
#include "engine/log.h"
#include "engine/res/assets.h"

namespace eng {

using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265358979323846f;

Vec3 Normalized(Vec3 v) {
    const float l = v.Length();
    // A zero vector comes back unchanged, since dividing by its length would give NaN.
    return l > 0 ? v * (1.0f / l) : v;
}

// Collects vertices and triangles; each triangle is turned to face along its vertices'
// normals, so the generators need not care about winding.
struct Builder {
    Mesh m;
    // Returns the new vertex's index for use in Tri and Quad. The normal may have any length,
    // which the cone relies on.
    std::uint32_t V(Vec3 p, Vec3 n, Vec2 uv) {
        m.vertices.push_back({p, Normalized(n), uv});
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const MeshVertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
        const Vec3 face = Cross(vb.position - va.position, vc.position - va.position);
        // Where two corners coincide the cross product is zero and gives no side to face. In the
        // sphere's first row this drops one triangle of each quad and leaves the other.
        if (face.Length() < 1e-9f) return;  // collapsed at a pole
        // Swapping two corners reverses the face. MakeQuad's first triangle has a cross product
        // along +z while its normals point to -z, so the dot product is negative and b and c
        // change places. The normals must therefore be right before a triangle is added.
        if (Dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // The corners must run around the edge, in either direction, because the quad is split along a
    // to c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A grid of (rows + 1) x (cols + 1) vertices from f(u, v) -> {position, normal}.
    template <class F>
    void Grid(int rows, int cols, F f) {
        // Indices count from here, so a grid can follow vertices that are already in the mesh.
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        // Both ends of a row get a vertex. On closed shapes the first and last column share a
        // place but carry u = 0 and u = 1, which keeps the texture from running backwards across
        // the seam.
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                const float u = static_cast<float>(c) / cols, v = static_cast<float>(r) / rows;
                auto [p, n] = f(u, v);
                V(p, n, {u, v});
            }
        // Vertices lie row after row, cols + 1 to a row: with 4 columns, at(1, 0) is base + 5.
        const auto at = [&](int r, int c) { return base + static_cast<std::uint32_t>(r * (cols + 1) + c); };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) Quad(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
    }
    // A flat disc of radius 0.5 at height y facing n (+y or -y).
    void Disc(float y, Vec3 n, int segs) {
        const std::uint32_t centre = V({0, y, 0}, n, {0.5f, 0.5f});
        const auto first = static_cast<std::uint32_t>(m.vertices.size());
        // The rim's last vertex repeats the first, so i + 1 needs no wrapping below: 24 segments
        // take 25 rim vertices and a centre. The disc shares none with a shape's side, which keeps
        // the edge between them sharp.
        for (int i = 0; i <= segs; ++i) {
            const float a = 2 * kPi * i / segs, c = std::cos(a), s = std::sin(a);
            V({0.5f * c, y, 0.5f * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (int i = 0; i < segs; ++i) Tri(centre, first + i, first + i + 1);
    }
    std::shared_ptr<const Mesh> Done(const char* name) {
        m.name = name;
        m.RecalculateBounds();
        // The mesh is moved out, so a Builder is used up after this call.
        return std::make_shared<const Mesh>(std::move(m));
    }
};

constexpr int kSegs = 24;

std::shared_ptr<const Mesh> MakeCube() {
    Builder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
            // The two other axes span the face: for y (a = 1) u is z and v is x. Each face has its
            // own four vertices, 24 in all, because a shared corner could carry only one normal.
            const Vec3 n = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            const Vec3 c = n * 0.5f;
            // The V calls are arguments and may run in any order, so vertex numbers can differ
            // between compilers. Only the order of the corners passed to Quad is fixed.
            b.Quad(b.V(c - u * 0.5f - v * 0.5f, n, {0, 0}), b.V(c + u * 0.5f - v * 0.5f, n, {1, 0}),
                   b.V(c + u * 0.5f + v * 0.5f, n, {1, 1}), b.V(c - u * 0.5f + v * 0.5f, n, {0, 1}));
        }
    return b.Done("Cube");
}

// Faces the camera, which looks along +z.
std::shared_ptr<const Mesh> MakeQuad() {
    Builder b;
    const Vec3 n{0, 0, -1};
    b.Quad(b.V({-0.5f, -0.5f, 0}, n, {0, 0}), b.V({0.5f, -0.5f, 0}, n, {1, 0}), b.V({0.5f, 0.5f, 0}, n, {1, 1}),
           b.V({-0.5f, 0.5f, 0}, n, {0, 1}));
    return b.Done("Quad");
}

std::shared_ptr<const Mesh> MakePlane() {
    Builder b;
    b.Grid(4, 4, [](float u, float v) { return std::pair{Vec3{u - 0.5f, 0, v - 0.5f}, Vec3{0, 1, 0}}; });
    return b.Done("Plane");
}

std::shared_ptr<const Mesh> MakeSphere() {
    Builder b;
    b.Grid(16, kSegs, [](float u, float v) {
        // th runs from the bottom pole (v = 0, y = -0.5) to the top pole (v = 1, y = 0.5), and ph
        // once around. On a sphere about the origin the normal is also the direction of the point,
        // so one vector serves both.
        const float th = v * kPi, ph = u * 2 * kPi;
        const Vec3 n{std::sin(th) * std::cos(ph), -std::cos(th), std::sin(th) * std::sin(ph)};
        return std::pair{n * 0.5f, n};
    });
    return b.Done("Sphere");
}

std::shared_ptr<const Mesh> MakeCylinder() {
    Builder b;
    // One row is enough because the side is straight from y = -0.5 to 0.5; the discs below close
    // the ends.
    b.Grid(1, kSegs, [](float u, float v) {
        const float ph = u * 2 * kPi;
        const Vec3 n{std::cos(ph), 0, std::sin(ph)};
        return std::pair{Vec3{0.5f * n.x, v - 0.5f, 0.5f * n.z}, n};
    });
    b.Disc(0.5f, {0, 1, 0}, kSegs);
    b.Disc(-0.5f, {0, -1, 0}, kSegs);
    return b.Done("Cylinder");
}

std::shared_ptr<const Mesh> MakeCone() {
    Builder b;
    // Side normals lean up by the slope: radius 0.5 over height 1.
    for (int i = 0; i < kSegs; ++i) {
        const float a0 = 2 * kPi * i / kSegs, a1 = 2 * kPi * (i + 1) / kSegs, am = (a0 + a1) / 2;
        const auto rim = [&](float a) { return Vec3{0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a)}; };
        // In radius and height the side runs from (0.5, -0.5) to (0, 0.5), a direction of (-0.5,
        // 1). Its dot product with (1, 0.5) is 0, so this normal stands square to the side.
        const auto normal = [](float a) { return Vec3{std::cos(a), 0.5f, std::sin(a)}; };
        const float u0 = static_cast<float>(i) / kSegs, u1 = static_cast<float>(i + 1) / kSegs;
        // Every segment has its own tip vertex with the normal of its middle angle; a single
        // shared tip could not face all sides at once.
        b.Tri(b.V(rim(a0), normal(a0), {u0, 0}), b.V(rim(a1), normal(a1), {u1, 0}),
              b.V({0, 0.5f, 0}, normal(am), {(u0 + u1) / 2, 1}));
    }
    b.Disc(-0.5f, {0, -1, 0}, kSegs);
    return b.Done("Cone");
}

std::shared_ptr<const Mesh> MakeTorus() {
    Builder b;
    constexpr float R = 0.35f, r = 0.15f;  // outer radius 0.5
    b.Grid(12, kSegs, [](float u, float v) {
        // a goes around the ring and t around the tube, whose centre lies R from the axis, so the
        // hole has a radius of 0.35 - 0.15 = 0.2.
        const float a = u * 2 * kPi, t = v * 2 * kPi;
        const Vec3 n{std::cos(t) * std::cos(a), std::sin(t), std::cos(t) * std::sin(a)};
        const Vec3 ring{R * std::cos(a), 0, R * std::sin(a)};
        return std::pair{ring + n * r, n};
    });
    return b.Done("Torus");
}

// A triangular prism: the triangle (-0.5,-0.5) (0.5,-0.5) (0,0.5) in x/y, extruded along z.
std::shared_ptr<const Mesh> MakePrism3() {
    Builder b;
    const Vec2 tri[3] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
    for (float z : {-0.5f, 0.5f}) {
        const Vec3 n{0, 0, z < 0 ? -1.0f : 1.0f};
        b.Tri(b.V({tri[0].x, tri[0].y, z}, n, {0, 0}), b.V({tri[1].x, tri[1].y, z}, n, {1, 0}),
              b.V({tri[2].x, tri[2].y, z}, n, {0.5f, 1}));
    }
    for (int i = 0; i < 3; ++i) {
        const Vec2 p = tri[i], q = tri[(i + 1) % 3];
        // Turns the edge by a right angle. The bottom edge, from (-0.5, -0.5) to (0.5, -0.5),
        // gives (0, -1).
        const Vec3 n = Normalized({q.y - p.y, p.x - q.x, 0});
        const Vec3 centroid{0, -1.0f / 6, 0};
        // The normal must point away from the centroid, whose height is (-0.5 - 0.5 + 0.5) / 3 =
        // -1/6. For the bottom edge the dot product is about 0.33, so its normal is kept.
        const Vec3 out = Dot(n, Vec3{p.x, p.y, 0} - centroid) < 0 ? -n : n;
        b.Quad(b.V({p.x, p.y, -0.5f}, out, {0, 0}), b.V({q.x, q.y, -0.5f}, out, {1, 0}),
               b.V({q.x, q.y, 0.5f}, out, {1, 1}), b.V({p.x, p.y, 0.5f}, out, {0, 1}));
    }
    return b.Done("Prism3");
}

// Radius 0.25, height 1: two half spheres joined by a band.
std::shared_ptr<const Mesh> MakeCapsule() {
    Builder b;
    constexpr int kHalf = 8;
    constexpr float r = 0.25f;
    const auto base = static_cast<std::uint32_t>(b.m.vertices.size());
    int rows = 0;
    for (int half = 0; half < 2; ++half)
        for (int k = 0; k <= kHalf; ++k, ++rows) {
            // Both halves include the row at th = pi / 2, once lifted to y = 0.25 and once lowered
            // to -0.25. Joining those two rows like any others makes the straight band, so it
            // needs no code of its own.
            const float th = kPi * 0.5f * (half + static_cast<float>(k) / kHalf);  // 0 top .. pi bottom
            const float lift = half == 0 ? 0.25f : -0.25f;
            for (int c = 0; c <= kSegs; ++c) {
                const float ph = 2 * kPi * c / kSegs;
                const Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
                const Vec3 p = n * r + Vec3{0, lift, 0};
                // The texture's v follows the height, from 0 at the bottom to 1 at the top, so the
                // band gets its share of the picture.
                b.V(p, n, {static_cast<float>(c) / kSegs, p.y + 0.5f});
            }
        }
    const auto at = [&](int row, int c) { return base + static_cast<std::uint32_t>(row * (kSegs + 1) + c); };
    for (int row = 0; row + 1 < rows; ++row)
        for (int c = 0; c < kSegs; ++c) b.Quad(at(row, c), at(row, c + 1), at(row + 1, c + 1), at(row + 1, c));
    return b.Done("Capsule");
}

struct BuiltinCache {
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> meshes;
};
BuiltinCache& builtins() { return Context::Current().Get<BuiltinCache>(); }

// Appends to the output and may leave it partly filled on false. The caller passes the number of
// entries it expects, which ties the normals to the positions.
bool Vec3Array(const json& a, std::size_t n, std::vector<Vec3>* out) {
    if (!a.is_array() || a.size() != n) return false;
    for (const auto& v : a) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) return false;
        out->push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
    }
    return true;
}

}  // namespace

void Mesh::RecalculateBounds() {
    // Starts from the first vertex and not from zero, or a mesh lying away from the origin would
    // have the origin in its bounds. An empty mesh gets zero for both corners.
    boundsMin = boundsMax = vertices.empty() ? Vec3{} : vertices[0].position;
    for (const auto& v : vertices) {
        boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                     std::min(boundsMin.z, v.position.z)};
        boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                     std::max(boundsMax.z, v.position.z)};
    }
}

std::shared_ptr<const Mesh> Mesh::FromJson(const std::string& path, const json& j, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Mesh> {
        if (error) *error = "mesh \"" + path + "\": " + why;
        return nullptr;
    };
    if (!j.is_object() || !j.contains("positions") || !j["positions"].is_array() || !j.contains("indices"))
        return fail("needs \"positions\" and \"indices\"");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "positions" && it.key() != "normals" && it.key() != "uvs" && it.key() != "indices")
            return fail("unknown key \"" + it.key() + "\"");
    // The number of positions rules the rest: normals and uvs must have as many entries, and
    // indices must stay below it.
    const std::size_t n = j["positions"].size();
    std::vector<Vec3> pos, nor;
    if (!Vec3Array(j["positions"], n, &pos)) return fail("\"positions\" must be [[x, y, z], ...]");
    if (j.contains("normals") && !Vec3Array(j["normals"], n, &nor))
        return fail("\"normals\" must be one [x, y, z] per position");
    const json& idx = j["indices"];
    // An empty list passes, giving a mesh with vertices but no triangles.
    if (!idx.is_array() || idx.size() % 3 != 0)
        return fail("\"indices\" must be a list of triangles (three per triangle)");
    auto m = std::make_shared<Mesh>();
    m->name = path;
    m->vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) m->vertices[i].position = pos[i];
    if (j.contains("uvs")) {
        const json& uv = j["uvs"];
        if (!uv.is_array() || uv.size() != n) return fail("\"uvs\" must be one [u, v] per position");
        for (std::size_t i = 0; i < n; ++i) {
            if (!uv[i].is_array() || uv[i].size() != 2 || !uv[i][0].is_number() || !uv[i][1].is_number())
                return fail("\"uvs\" must be one [u, v] per position");
            m->vertices[i].uv = {uv[i][0].get<float>(), uv[i][1].get<float>()};
        }
    }
    for (const auto& i : idx) {
        // Negative and fractional numbers fail the type check. The comparison is made in 64 bits
        // before narrowing, so 4294967296 is refused instead of turning into 0.
        if (!i.is_number_unsigned() || i.get<std::uint64_t>() >= n)
            return fail("an index is not a vertex number below " + std::to_string(n));
        m->indices.push_back(i.get<std::uint32_t>());
    }
    if (!nor.empty()) {
        for (std::size_t i = 0; i < n; ++i) m->vertices[i].normal = Normalized(nor[i]);
    } else {
        // Smooth normals from the faces around each vertex.
        for (std::size_t t = 0; t + 2 < m->indices.size(); t += 3) {
            auto& a = m->vertices[m->indices[t]];
            auto& b = m->vertices[m->indices[t + 1]];
            auto& c = m->vertices[m->indices[t + 2]];
            // The cross product is left at its full length, twice the triangle's area, so larger
            // faces weigh more in the sum. Its side follows the order of the indices, which is
            // taken as written here, unlike in Builder::Tri.
            const Vec3 f = Cross(b.position - a.position, c.position - a.position);
            a.normal += f;
            b.normal += f;
            c.normal += f;
        }
        // Scaling waits until every face has been added, since doing it earlier would distort the
        // weights.
        for (auto& v : m->vertices) v.normal = Normalized(v.normal);
    }
    m->RecalculateBounds();
    return m;
}

namespace Meshes {

bool IsBuiltin(std::string_view name) {
    return std::any_of(std::begin(kBuiltinNames), std::end(kBuiltinNames), [&](const char* n) { return name == n; });
}

// Returns null for a name that matches no shape, and the match is exact. A new shape needs a
// branch here and its name in kBuiltinNames, because Load asks IsBuiltin first.
std::shared_ptr<const Mesh> Builtin(std::string_view name) {
    auto& cache = builtins().meshes;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<const Mesh> m;
    if (name == "Cube")
        m = MakeCube();
    else if (name == "Quad")
        m = MakeQuad();
    else if (name == "Plane")
        m = MakePlane();
    else if (name == "Sphere")
        m = MakeSphere();
    else if (name == "Cylinder")
        m = MakeCylinder();
    else if (name == "Cone")
        m = MakeCone();
    else if (name == "Torus")
        m = MakeTorus();
    else if (name == "Prism3")
        m = MakePrism3();
    else if (name == "Capsule")
        m = MakeCapsule();
    // Only real shapes are stored, so an unknown name leaves no null entry behind. The cache and
    // the callers share one mesh.
    if (m) cache.emplace(std::string(name), m);
    return m;
}

std::shared_ptr<const Mesh> Load(std::string_view ref, std::string* error) {
    if (IsBuiltin(ref)) return Builtin(ref);
    if (ref.starts_with("Meshes/")) return Assets::LoadMesh(ref, error);
    // Any other reference is refused without a search, both logged and passed to the caller. For
    // "Meshes/" paths the error is left to Assets::LoadMesh.
    const std::string msg = "mesh not found: " + std::string(ref);
    Log::Error(msg);
    if (error) *error = msg;
    return nullptr;
}

}  // namespace Meshes

void parts::Meshes(Context& c) { c.Reserve<BuiltinCache>("meshes"); }

}  // namespace eng
