/*
 * Paints the textures for the scenes, blocks, weapon hulls and particles, builds the block meshes,
 * and writes them out as PNG and JSON. WriteWorldArt drives it all: the path of each material file
 * gives a scene and a renderer, these become a theme and a Role, and SceneTexture hands a new
 * canvas to the painter for that role. A fixed table of pictures follows, then three meshes. The
 * painters share no state, but the order of calls inside each one matters, since later shapes are
 * laid over earlier ones. RimTexture and RimMesh belong together: the mesh's u coordinate is made
 * to fit where the texture is bright.
 */
#include "world_art.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "pictures.h"
#include "raster.h"
#include "style.h"

namespace art {

namespace fs = std::filesystem;
using namespace style;
using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265f;

// Makes the missing parent folders, then writes the picture. An error in making the folders is not
// looked at here; the result is WritePng's alone.
bool Save(const Canvas& c, const fs::path& file, std::string* why) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return WritePng(c.Pixels(), c.width(), c.height(), file.string(), why);
}

// ---- scene textures ----

enum class Role { Road, Rail, Ground, Sky, Void, Deco, Far, Frame, Floater, Other };

// Chooses the role from the renderer's name. Some names must match exactly and others only by how
// they begin: "Rail_Left" is a Rail, while "Road_Left" is not a Road and ends as Other, which is
// painted with LitEdges.
Role RoleOf(const std::string& renderer) {
    // rfind with position 0 can only match at the very start, so this is a prefix test that does
    // not search the rest of the name.
    auto starts = [&](const char* p) { return renderer.rfind(p, 0) == 0; };
    if (renderer == "Road") return Role::Road;
    if (starts("Rail")) return Role::Rail;
    if (renderer == "Ground") return Role::Ground;
    if (renderer == "BGPlane" || renderer == "Sky") return Role::Sky;
    if (renderer == "Void") return Role::Void;
    if (starts("Deco")) return Role::Deco;
    if (starts("Far")) return Role::Far;
    if (starts("Frame")) return Role::Frame;
    if (starts("Floater")) return Role::Floater;
    return Role::Other;
}

// The road: five dark lanes between glowing lines, bars across it that pass by as it scrolls.
void Road(Canvas& c, float hue) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgba lane = Hsv(hue, 0.7f, 0.16f), line = Hsv(hue, 0.55f, 1);
    c.Flood([=](V2 p) {
        // t is 0 on the centre line and 1 at both sides. Squaring it keeps the middle lanes near
        // the lane colour and leaves most of the darkening to the outer ones: half way out, only a
        // quarter of the mix is applied.
        const float t = std::abs(p.x / w - 0.5f) * 2;
        return Mix(lane, Hsv(hue, 0.8f, 0.1f), t * t);
    });
    for (int i = 1; i < 16; ++i) {
        const float y = h * i / 16.0f;
        c.Fill(RoundRect({w / 2, y}, {w / 2, 1.5f}, 0), WithAlpha(Hsv(hue + 0.05f, 0.6f, 0.6f), 0.35f));
    }
    // Four inner lines make five equal lanes: on a canvas 512 wide they stand at about 102, 205,
    // 307 and 410. RoundRect takes half sizes, so a half height of h runs each line well past the
    // top and bottom, and no line end shows inside the picture.
    for (int i = 1; i < 5; ++i) {
        const float x = w * i / 5.0f;
        c.Glow(RoundRect({x, h / 2}, {0.8f, h}, 0), line, 2.5f, 0.5f);
        c.Fill(RoundRect({x, h / 2}, {0.8f, h}, 0), WithAlpha(line, 0.9f));
    }
    // The two border lines keep 3 pixels from the sides whatever the canvas size, so they take up
    // a larger share of a small texture than of a big one.
    for (float x : {3.0f, w - 3}) {
        c.Glow(RoundRect({x, h / 2}, {1.5f, h}, 0), line, 3, 0.8f);
        c.Fill(RoundRect({x, h / 2}, {1.8f, h}, 0), Lighter(line, 0.5f));
    }
}

// A neon tube's surface: almost white in the middle, the hue at its edges.
void Tube(Canvas& c, float hue) {
    const float w = static_cast<float>(c.width());
    c.Flood([=](V2 p) {
        const float t = std::abs(p.x / w - 0.5f) * 2;
        return Mix(Hsv(hue, 0.25f, 1), Hsv(hue, 0.85f, 0.95f), t);
    });
}

// The ground either side of the road: a dark floor with a faint grid.
void Ground(Canvas& c, float hue) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.Flood(Solid(Hsv(hue + 0.03f, 0.7f, 0.07f)));
    // Both ends are included, so a line lies on the left edge and another on the right, each half
    // cut off. Where two copies of the picture meet side by side, the halves make one whole line.
    for (int i = 0; i <= 24; ++i) {
        const float x = w * i / 24.0f;
        // Brighter near the road, in the middle.
        const float near = 1 - std::abs(x / w - 0.5f) * 2;
        // With near squared, the opacity is 0.38 in the middle, about 0.16 half way to a side and
        // 0.08 at the sides.
        c.Fill(RoundRect({x, h / 2}, {0.7f, h}, 0), WithAlpha(Hsv(hue, 0.7f, 0.8f), 0.08f + 0.3f * near * near));
    }
    for (int i = 0; i <= 12; ++i) {
        const float y = h * i / 12.0f;
        c.Fill(RoundRect({w / 2, y}, {w, 0.7f}, 0), WithAlpha(Hsv(hue, 0.7f, 0.8f), 0.18f));
    }
}

// A sky seen on a quad: the horizon's glow at the bottom, a sun or moon, stars above.
void SkyOf(Canvas& c, const SceneTheme& t, float hue) {
    using K = SceneTheme::Kind;
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    Rng r(static_cast<std::uint64_t>(hue * 997));
    c.Flood([=](V2 p) {
        // y grows downwards, so k is 0 at the top and 1 at the horizon. The power holds the glow
        // low: half way down the mix is only about 0.19, and at 0.8 of the height about 0.59.
        const float k = std::clamp(p.y / h, 0.0f, 1.0f);
        return Mix(Hsv(hue + 0.06f, 0.85f, 0.06f), Hsv(hue, 0.7f, 0.75f), std::pow(k, 2.4f));
    });
    // Stars: a texel of the sky is a good part of a world unit, so they stay faint and small.
    for (int i = 0; i < 90; ++i) {
        // Stars keep to the upper 60 percent, away from the bright horizon. They are drawn before
        // the sun, moon or planet, which therefore covers those behind it.
        const V2 p{r.Uniform(0, w), r.Uniform(0, h * 0.6f)};
        c.Fill(Circle(p, 0.45f), WithAlpha(kWhite, r.Uniform(0.25f, 0.7f)));
    }
    const V2 sun{w / 2, h * 0.72f};
    switch (t.kind) {
        case K::Neon:
        case K::Dunes: {
            // Five slits are cut one after another from the lower half of the disc, each thicker
            // than the one above. On a 256 pixel canvas the disc's centre is at about y = 184 and
            // its radius is 51; the slits run from y = 192 to 228, with half heights from 0.8 to
            // 3.2.
            Shape disc = Circle(sun, w * 0.2f);
            for (int i = 0; i < 5; ++i)
                disc = Subtract(disc, RoundRect({sun.x, sun.y + w * (0.03f + 0.035f * i)}, {w, 0.8f + 0.6f * i}, 0));
            // The glow is taken from the whole circle and not from the cut disc, so the slits do
            // not shape the halo.
            c.Glow(Circle(sun, w * 0.2f), Hsv(hue + 0.08f, 0.7f, 1), w * 0.05f, 0.5f);
            c.Fill(disc, Linear(sun + V2(0, -w * 0.2f), sun + V2(0, w * 0.2f), Hsv(hue + 0.15f, 0.5f, 1),
                                Hsv(hue - 0.03f, 0.85f, 1)));
            break;
        }
        case K::Harbor:
        case K::Orchard: {
            const V2 moon{w * 0.7f, h * 0.35f};
            c.Glow(Circle(moon, w * 0.08f), Hsv(hue, 0.2f, 1), w * 0.04f, 0.6f);
            c.Fill(Circle(moon, w * 0.08f), Hsv(hue, 0.1f, 1));
            break;
        }
        case K::Glacier:
            for (int i = 0; i < 3; ++i) {
                // Each band is a distance function, negative inside, with the box that holds it.
                // At h = 256 the wave swings 12.8 pixels and the thickest band adds 5, so it stays
                // within the box's 25.6 either way. Raise the swing or the thickness and the box
                // must grow too.
                const float y0 = h * (0.3f + 0.1f * i);
                const Shape band{
                    [=](V2 p) { return std::abs(p.y - (y0 + h * 0.05f * std::sin(p.x / w * 7 + i))) - 3.0f - i; },
                    {0, y0 - h * 0.1f, w, y0 + h * 0.1f}};
                c.Glow(band, Hsv(hue + 0.12f * i, 0.6f, 1), 8, 0.35f);
            }
            break;
        default: {
            // Space: a nebula and a planet.
            for (int i = 0; i < 5; ++i) {
                const V2 p{r.Uniform(0, w), r.Uniform(h * 0.2f, h * 0.8f)};
                c.Glow(Circle(p, w * 0.05f), Hsv(hue + r.Uniform(-0.1f, 0.1f), 0.6f, 0.8f), w * 0.08f, 0.25f);
            }
            const V2 planet{w * 0.72f, h * 0.42f};
            c.Glow(Circle(planet, w * 0.1f), Hsv(hue + 0.3f, 0.6f, 1), w * 0.03f, 0.5f);
            // The gradient runs from the upper left to the lower right of the disc, light to dark,
            // which makes the flat circle look like a ball lit from one side.
            c.Fill(Circle(planet, w * 0.1f), Linear(planet + V2(-w * 0.1f, -w * 0.1f), planet + V2(w * 0.1f, w * 0.1f),
                                                    Hsv(hue + 0.3f, 0.4f, 1), Hsv(hue + 0.3f, 0.8f, 0.3f)));
            break;
        }
    }
    // The horizon line.
    c.Glow(RoundRect({w / 2, h - 2}, {w, 1.5f}, 0), Hsv(hue, 0.5f, 1), 6, 0.7f);
}

// Deep space: dark, a few stars.
void VoidOf(Canvas& c, float hue) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    Rng r(static_cast<std::uint64_t>(hue * 1013) + 5);
    // The corners of a square canvas lie 0.707 w from its centre, so a radius of 0.7 w spreads the
    // fade over nearly the whole picture.
    c.Flood(Radial({w / 2, h / 2}, w * 0.7f, Hsv(hue, 0.8f, 0.14f), Hsv(hue, 0.8f, 0.04f)));
    for (int i = 0; i < 120; ++i)
        c.Fill(Circle({r.Uniform(0, w), r.Uniform(0, h)}, r.Uniform(0.4f, 1.1f)),
               WithAlpha(kWhite, r.Uniform(0.2f, 0.8f)));
}

// What stands beside the road, by the scene's kind.
void DecoOf(Canvas& c, const SceneTheme& t, float hue, bool far) {
    using K = SceneTheme::Kind;
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // Far objects get a darker body than near ones, 0.12 against 0.2 in brightness, but the same
    // lit colour for their details and edge.
    const Rgba base = Hsv(hue, 0.75f, far ? 0.12f : 0.2f), lit = Hsv(hue, 0.6f, 1);
    c.Flood(Linear({0, 0}, {0, h}, base, Darker(base, 0.5f)));
    Rng r(static_cast<std::uint64_t>(hue * 331) + (far ? 3 : 1));
    // On a 64 pixel canvas the window grid has 7 by 7 cells, of which about half are lit on near
    // objects and about a third on far ones. A kind without a case of its own keeps just the
    // shaded body and the lit edge.
    switch (t.kind) {
        case K::Neon:
        case K::Harbor:
            // Lit windows.
            for (float y = 4; y < h - 4; y += 8)
                for (float x = 4; x < w - 4; x += 8)
                    if (r.Uniform() < (far ? 0.35f : 0.5f))
                        c.Fill(RoundRect({x + 2, y + 2}, {2, 2.5f}, 0.5f), WithAlpha(Lighter(lit, 0.3f), 0.9f));
            break;
        case K::Dunes:
            for (int i = 0; i < 6; ++i) {
                const float y = h * (i + 0.5f) / 6;
                // The sine makes two full turns across the width, so a ripple leaves the right
                // side at the height where it enters on the left. Its swing of 3 and half
                // thickness of 1.2 fit in the box of 5 above and below.
                const Shape ripple{
                    [=](V2 p) { return std::abs(p.y - (y + 3 * std::sin(p.x / w * 2 * kPi * 2 + i))) - 1.2f; },
                    {0, y - 5, w, y + 5}};
                c.Fill(ripple, WithAlpha(lit, 0.45f));
            }
            break;
        case K::Glacier:
            for (int i = 0; i < 8; ++i) {
                // One end is on the top edge and the other on the bottom, so each crack crosses
                // the whole face.
                const V2 a{r.Uniform(0, w), 0}, b{r.Uniform(0, w), h};
                c.Fill(Capsule(a, b, 0.8f), WithAlpha(Lighter(lit, 0.5f), 0.6f));
            }
            c.Flood(Linear({0, 0}, {0, h}, WithAlpha(kWhite, 0.25f), WithAlpha(kWhite, 0)));
            break;
        case K::Orchard:
            for (int i = 0; i < 40; ++i)
                c.Fill(Circle({r.Uniform(0, w), r.Uniform(0, h)}, r.Uniform(1, 3)),
                       WithAlpha(Lighter(lit, 0.3f), r.Uniform(0.3f, 0.9f)));
            break;
        default: break;
    }
    // A lit edge all round, so the shape reads against the night.
    c.Fill(Outline(RoundRect(c.centre(), {w / 2, h / 2}, 0), 3), lit);
}

// A face that glows at its edges: for floating shapes and the frames' bars.
void LitEdges(Canvas& c, float hue) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.Flood(Solid(Hsv(hue, 0.7f, 0.25f)));
    // The border is a share of the width, about 10 pixels on a canvas of 64, so it looks alike at
    // other sizes.
    const Shape edge = Outline(RoundRect(c.centre(), {w / 2, h / 2}, 0), w * 0.16f);
    c.Glow(edge, Hsv(hue, 0.6f, 1), w * 0.08f, 0.8f);
    c.Fill(edge, Hsv(hue, 0.35f, 1));
}

// Sends each role to its painter. Rails and frames share one, as do floaters and unknown
// renderers. The theme shapes only the sky and the near and far objects; the other painters need
// just the hue.
void SceneTexture(Canvas& c, Role role, const SceneTheme& t, float hue) {
    switch (role) {
        case Role::Road: Road(c, hue); break;
        case Role::Rail:
        case Role::Frame: Tube(c, hue); break;
        case Role::Ground: Ground(c, hue); break;
        case Role::Sky: SkyOf(c, t, hue); break;
        case Role::Void: VoidOf(c, hue); break;
        case Role::Deco: DecoOf(c, t, hue, false); break;
        case Role::Far: DecoOf(c, t, hue, true); break;
        case Role::Floater:
        case Role::Other: LitEdges(c, hue); break;
    }
}

// Side of the square texture in pixels. Rails and frames manage with 16 because Tube has no
// detail, only a smooth blend across x. `wide` matters to the road alone.
int TextureSize(Role role, bool wide) {
    switch (role) {
        case Role::Road: return wide ? 512 : 256;
        case Role::Sky:
        case Role::Ground:
        case Role::Void: return 256;
        case Role::Rail:
        case Role::Frame: return 16;
        default: return 64;
    }
}

// ---- meshes ----

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// A mesh whose faces are fans from their centres: each face's rim has u = 0 and its centre
// u = 0.5, so a texture that is bright at u = 0 lights every edge of every face.
struct RimMesh {
    json positions = json::array(), normals = json::array(), uvs = json::array(), indices = json::array();
    // Number of vertices so far, which is also the index the next one gets. Face must keep it in
    // step with the arrays, or later faces would point at the wrong vertices.
    int n = 0;
    // Adds one flat face as a fan of triangles: a square gives 5 vertices and 4 triangles. No
    // vertex is shared with another face, so each face keeps its own normal and its own bright
    // rim. The polygon must not be empty, and the mean of its corners must see every edge from
    // inside, as in a convex shape.
    void Face(const std::vector<V3>& poly, V3 normal) {
        V3 centre;
        for (V3 p : poly) centre = centre + p;
        centre = centre * (1.0f / static_cast<float>(poly.size()));
        const int c = n++;
        Add(centre, normal, 0.5f);
        for (V3 p : poly) Add(p, normal, 0.0f);
        for (std::size_t i = 0; i < poly.size(); ++i) {
            indices.push_back(c);
            indices.push_back(c + 1 + static_cast<int>(i));
            // The remainder closes the fan: after the last corner comes the first again.
            indices.push_back(c + 1 + static_cast<int>((i + 1) % poly.size()));
        }
        n += static_cast<int>(poly.size());
    }
    // A prism: the outline (x, y, counter-clockwise) extruded from z = -d/2 to d/2.
    void Prism(const std::vector<std::pair<float, float>>& outline, float d) {
        std::vector<V3> front, back;
        for (auto [x, y] : outline) {
            front.push_back({x, y, -d / 2});
            back.push_back({x, y, d / 2});
        }
        Face(front, {0, 0, -1});
        Face(back, {0, 0, 1});
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const auto [x0, y0] = outline[i];
            const auto [x1, y1] = outline[(i + 1) % outline.size()];
            // The edge turned by a right angle gives a normal across it. Neighbouring corners must
            // differ, since the length of the edge is divided by below.
            float nx = y1 - y0, ny = -(x1 - x0);
            const float len = std::sqrt(nx * nx + ny * ny);
            nx /= len, ny /= len;
            // Outward from the outline's centre.
            float cx = 0, cy = 0;
            for (auto [x, y] : outline) cx += x, cy += y;
            cx /= static_cast<float>(outline.size()), cy /= static_cast<float>(outline.size());
            // Flips a normal that points towards the centre, so the sides face outwards whichever
            // way the outline runs. The cube's first edge, from (-0.5, -0.5) to (0.5, -0.5), gives
            // (0, -1); its product with the corner's offset is 0.5, so it stays and points down.
            if (nx * (x0 - cx) + ny * (y0 - cy) < 0) nx = -nx, ny = -ny;
            Face({{x0, y0, -d / 2}, {x1, y1, -d / 2}, {x1, y1, d / 2}, {x0, y0, d / 2}}, {nx, ny, 0});
        }
    }
    json Json() const { return {{"positions", positions}, {"normals", normals}, {"uvs", uvs}, {"indices", indices}}; }

private:
    // Appends one vertex to the three arrays together, so that one index serves them all. It
    // leaves n alone; Face counts. v is fixed at 0.5 because the rim texture changes only along u.
    void Add(V3 p, V3 nrm, float u) {
        positions.push_back({p.x, p.y, p.z});
        normals.push_back({nrm.x, nrm.y, nrm.z});
        uvs.push_back({u, 0.5f});
    }
};

bool SaveMesh(const RimMesh& m, const fs::path& file, std::string* why) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file);
    out << m.Json().dump() << "\n";
    // A file that did not open leaves the stream failed and the output above does nothing, so this
    // one test covers both cases. `why` must point to a string.
    if (!out) {
        *why = "cannot write " + file.string();
        return false;
    }
    return true;
}

// ---- entity, weapon and effect pictures ----

// Bright at u = 0 (a face's rim), the body's own shade towards its centre.
void RimTexture(Canvas& c) {
    const float w = static_cast<float>(c.width());
    c.Flood([w](V2 p) {
        const float u = p.x / w;  // 0 at the rim, 0.5 at the centre
        // Falls off fast: 1 at the rim, 0.37 at u = 0.035 and about 0.06 at u = 0.1.
        const float edge = std::exp(-u / 0.035f);
        // Adds a fainter second line at u = 0.2, two fifths of the way from the rim to the centre,
        // where the grey rises from 0.55 to about 0.8.
        const float inner = 0.55f + 0.25f * std::exp(-std::abs(u - 0.2f) / 0.03f);
        const float v = std::min(1.0f, inner + edge * 0.9f);
        // Lifts the rim to full white: 1 at u = 0, and down to 0 once edge is below about 0.29,
        // near u = 0.044. The three channels are equal, so the picture itself is plain grey.
        const float white = std::clamp(edge * 1.4f - 0.4f, 0.0f, 1.0f);
        return Rgba{v * (1 - white) + white, v * (1 - white) + white, v * (1 - white) + white, 1};
    });
}

// The old scenes' bomb: dark metal, a band of red warning lights around its middle (sphere
// UVs: u around, v from the bottom pole to the top).
void MineShell(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.Flood([h](V2 p) {
        const float t = std::abs(p.y / h - 0.5f) * 2;
        return Mix(Hex(0x3a3a48), Hex(0x121218), t);
    });
    for (int i = 0; i < 8; ++i)
        c.Fill(RoundRect({w * i / 8.0f, h / 2}, {0.8f, h / 2}, 0), WithAlpha(Hex(0x000000), 0.5f));
    c.Glow(RoundRect({w / 2, h / 2}, {w, h * 0.04f}, 0), kRed, h * 0.03f, 0.8f);
    c.Fill(RoundRect({w / 2, h / 2}, {w, h * 0.035f}, 0), Lighter(kRed, 0.3f));
    // The lamps sit half way between the dark seams: at a width of 128 the seams are at 0, 16, 32
    // and so on, the lamps at 8, 24, 40.
    for (int i = 0; i < 8; ++i) {
        const V2 p{w * (i + 0.5f) / 8, h * 0.68f};
        c.Glow(Circle(p, 2.5f), kRed, 3, 0.9f);
        c.Fill(Circle(p, 2), Hex(0xffd0d0));
    }
}

// The new scenes' bomb: a skull (bone, hollow eyes facing the player at u = 0.75).
void SkullShell(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.Flood([h](V2 p) { return Mix(Hex(0xb8b4a8), Hex(0xf2efe6), std::clamp(p.y / h, 0.0f, 1.0f)); });
    // Cracks and seams in violet neon.
    Rng r(13);
    for (int i = 0; i < 6; ++i) {
        V2 p{r.Uniform(0, w), h * r.Uniform(0.6f, 0.95f)};
        for (int s = 0; s < 4; ++s) {
            // Each crack is four joined pieces that wander sideways while y falls by 4 to 10
            // pixels a piece. They are drawn before the face, so the sockets and nose cover any
            // that reach them.
            const V2 q = p + V2(r.Uniform(-10, 10), -r.Uniform(4, 10));
            c.Fill(Capsule(p, q, 0.8f), WithAlpha(kViolet, 0.9f));
            p = q;
        }
    }
    // On this sphere a larger y is higher up, the reverse of the flat pictures: the eyes are at
    // 0.56 h, the nose between 0.45 and 0.4, the teeth at 0.33. At a width of 256 the eyes are
    // centred near x = 178 and 206, with a gap of about 8 pixels between the sockets.
    for (float k : {-1.0f, 1.0f}) {
        const V2 eye{w * 0.75f + k * w * 0.055f, h * 0.56f};
        const Shape socket = RoundRect(eye, {w * 0.04f, h * 0.07f}, w * 0.03f);
        c.Fill(socket, Hex(0x140818));
        c.Fill(Outline(socket, 1.5f), WithAlpha(kMagenta, 0.9f));
    }
    const Shape nose = Polygon({{w * 0.75f, h * 0.45f}, {w * 0.765f, h * 0.4f}, {w * 0.735f, h * 0.4f}});
    c.Fill(nose, Hex(0x140818));
    for (int i = -3; i <= 3; ++i)
        c.Fill(RoundRect({w * 0.75f + i * w * 0.012f, h * 0.33f}, {w * 0.004f, h * 0.03f}, 0), Hex(0x2a2030));
}

// Coins' faces (cylinder caps show the picture within the circle of radius 0.5).
void CoinFace(Canvas& c) {
    c.Flood(Solid(Hex(0xe0a020)));
    Canvas face(c.width(), c.height());
    Coin(face);
    c.Draw(face, 0, 0);
}

// Weapon hulls: dark plating with panel lines and a lit border (builtin shapes map 0..1 on
// each face).
void Hull(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.Flood(Linear({0, 0}, {0, h}, Hex(0x9aa0b8), Hex(0x5a5e74)));
    c.Fill(RoundRect({w / 2, h / 2}, {w * 0.5f, h * 0.015f}, 0), WithAlpha(Hex(0x2a2c3a), 0.7f));
    c.Fill(RoundRect({w * 0.3f, h / 2}, {w * 0.01f, h * 0.5f}, 0), WithAlpha(Hex(0x2a2c3a), 0.5f));
    const Shape border = Outline(RoundRect(c.centre(), {w / 2, h / 2}, 0), w * 0.09f);
    c.Glow(border, kWhite, w * 0.03f, 0.6f);
    c.Fill(border, kWhite);
}

// Particle pictures: white, tinted by the particles' colours.
void Spark(Canvas& c) {
    const V2 o = c.centre();
    const float r = c.width() * 0.5f;
    c.Flood([o, r](V2 p) {
        const V2 d = p - o;
        const float core = std::exp(-(d.Length() / r) * 5);
        // Each ray is thin across its own axis and fades in a straight line to nothing at the
        // picture's edge, so it has no cut end. Half way out along an axis the opacity is about
        // 0.48; at the same distance on a diagonal it is under 0.1.
        const float rays = std::exp(-std::abs(d.x) / (r * 0.06f)) * std::max(0.0f, 1 - std::abs(d.y) / r) +
                           std::exp(-std::abs(d.y) / (r * 0.06f)) * std::max(0.0f, 1 - std::abs(d.x) / r);
        return Rgba{1, 1, 1, std::min(1.0f, core + rays * 0.8f)};
    });
}
void RingPic(Canvas& c) {
    const V2 o = c.centre();
    const float r = c.width() * 0.5f;
    // The ring stays well inside the square, which leaves room for its glow before the picture
    // ends.
    c.Glow(Ring(o, r * 0.62f, r * 0.08f), kWhite, r * 0.08f, 0.9f);
    c.Fill(Ring(o, r * 0.62f, r * 0.08f), kWhite);
}
void Shard(Canvas& c) {
    const V2 o = c.centre();
    const float r = c.width() * 0.5f;
    const Shape s = Polygon({o + V2(0, -r * 0.85f), o + V2(r * 0.45f, -r * 0.1f), o + V2(r * 0.1f, r * 0.85f),
                             o + V2(-r * 0.4f, r * 0.2f)});
    c.Glow(s, kWhite, r * 0.1f, 0.7f);
    // The body is slightly see-through while the outline drawn next is solid, so the edges stand
    // out when the shard lies over something bright.
    c.Fill(s, WithAlpha(kWhite, 0.85f));
    c.Fill(Outline(s, r * 0.06f), kWhite);
}
void StarPic(Canvas& c) {
    const V2 o = c.centre();
    const float r = c.width() * 0.5f;
    c.Glow(Star(o, r * 0.8f, r * 0.3f, 4, 0), kWhite, r * 0.12f, 0.8f);
    c.Fill(Star(o, r * 0.8f, r * 0.25f, 4, 0), kWhite);
}
void Smoke(Canvas& c) {
    const V2 o = c.centre();
    const float r = c.width() * 0.5f;
    Rng rng(3);
    for (int i = 0; i < 7; ++i) {
        // A puff's centre is at most 0.35 r out and its radius at most 0.5 r, so the cloud ends by
        // 0.85 r and does not touch the picture's edge. The seed is constant, so repeated runs of
        // one build paint the same cloud.
        const V2 p = o + Polar(rng.Uniform(0, 360), rng.Uniform(0, r * 0.35f));
        c.Fill(Circle(p, r * rng.Uniform(0.3f, 0.5f)), Radial(p, r * 0.5f, {1, 1, 1, 0.35f}, {1, 1, 1, 0}));
    }
}

}  // namespace

// Stops at the first file that cannot be written and returns false, leaving the files already
// written in place. The counts are added to and not reset here, so the caller sets their starting
// values; `counts` must not be null.
bool WriteWorldArt(const fs::path& source, const fs::path& out, WorldArtCounts* counts, std::string* why) {
    // Scene sets: one per recoloured renderer, as its material names it.
    // The scene's own hue, then two neighbours that stay among the neon colours (a magenta
    // scene turns cyan, then violet).
    static const float kSetTurns[3] = {0.0f, -0.36f, -0.14f};
    std::error_code ec;
    const fs::path materials = source / "Materials" / "Scenes";
    std::vector<fs::path> files;
    // The listing ends when ec is set. A missing folder is not a failure: it gives an empty list,
    // and the fixed pictures and meshes below are still written.
    for (fs::recursive_directory_iterator it(materials, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is not specified, so sorting makes the order of work, and the file at which
    // a failure stops it, the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        // Only the path is used; the material file is not opened. Scenes/A/Road.json gives scene A
        // and renderer Road, and so Textures/A/Road_T1.png to Road_T3.png.
        const std::string scene = f.parent_path().filename().string();
        const std::string renderer = f.stem().string();
        const SceneTheme theme = ThemeOf(scene);
        const Role role = RoleOf(renderer);
        const bool wideRoad = theme.kind == SceneTheme::Kind::Space || theme.kind == SceneTheme::Kind::SpaceSquare;
        const int size = TextureSize(role, !wideRoad);
        for (int k = 0; k < 3; ++k) {
            Canvas c(size, size);
            // The turn is added to the theme's hue: a hue of 0.85 is painted at 0.85, 0.49 and
            // 0.71 for the three sets.
            SceneTexture(c, role, theme, theme.hue + kSetTurns[k]);
            if (!Save(c, out / "Textures" / scene / (renderer + "_T" + std::to_string(k + 1) + ".png"), why))
                return false;
            ++counts->sceneTextures;
        }
    }

    // One fixed picture: its path below Textures without the extension, its size in pixels, and
    // the function that paints it.
    struct Pic {
        const char* path;
        int w, h;
        void (*paint)(Canvas&);
    };
    // Rim needs only 4 rows because its painter varies along x alone. The two shells are twice as
    // wide as high, which suits a sphere, where u goes once round and v only from pole to pole.
    static const Pic pics[] = {
        {"Blocks/Rim", 64, 4, RimTexture},
        {"Blocks/MineShell", 128, 64, MineShell},
        {"Blocks/SkullShell", 256, 128, SkullShell},
        {"Blocks/CoinFace", 64, 64, CoinFace},
        {"Equips/Hull", 64, 64, Hull},
        {"FX/Spark", 64, 64, Spark},
        {"FX/Ring", 64, 64, RingPic},
        {"FX/Shard", 32, 32, Shard},
        {"FX/Star", 64, 64, StarPic},
        {"FX/Smoke", 64, 64, Smoke},
    };
    for (const Pic& p : pics) {
        Canvas c(p.w, p.h);
        p.paint(c);
        if (!Save(c, out / "Textures" / (std::string(p.path) + ".png"), why)) return false;
        ++counts->textures;
    }

    // Block shapes with lit edges: the plain family's cube, the triangle family's prism and
    // the square family's diamond, all unit sized like the built-in shapes.
    RimMesh cube, prism, diamond;
    cube.Prism({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, 1);
    // The sides are about 1 long and the height is 0.87, so the triangle is very nearly
    // equilateral. It becomes 23 vertices: 4 for each cap and 5 for each of the three sides.
    prism.Prism({{-0.5f, -0.4f}, {0.5f, -0.4f}, {0, 0.47f}}, 1);
    diamond.Prism({{0, -0.6f}, {0.6f, 0}, {0, 0.6f}, {-0.6f, 0}}, 0.7f);
    // Pointers, so that the list does not copy the JSON arrays; the three meshes outlive it.
    const std::pair<const char*, const RimMesh*> meshes[] = {
        {"Blocks/Cube", &cube}, {"Blocks/Prism", &prism}, {"Blocks/Diamond", &diamond}};
    for (const auto& [name, m] : meshes) {
        if (!SaveMesh(*m, out / "Meshes" / (std::string(name) + ".json"), why)) return false;
        ++counts->meshes;
    }
    return true;
}

}  // namespace art
