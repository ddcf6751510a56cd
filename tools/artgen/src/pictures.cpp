/*
 * Paints song covers, menu backgrounds, scene pictures and weapon icons in code, layer over layer
 * from back to front. Pictures are built from shapes that act as distance functions, negative
 * inside and positive outside, with y growing downwards. Small painters such as Sky, Stars, Grid
 * and Skyline are shared by the larger ones. Cover chooses a plan for a song, has PaintMotif paint
 * it on a scratch canvas and then crops and frames the result; ThemeOf turns a scene name into the
 * theme that ScenePicture paints. Random details come from one seeded generator passed by
 * reference, so an added or removed draw changes what is painted after it.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "style.h"

namespace art {

using namespace style;

namespace {

constexpr float kPi = 3.14159265f;

// The result stays in 0..1 for negative input too, because floor rounds down: -0.25 gives 0.75.
// The sine hash in the Bars motif relies on this.
float Fract(float v) { return v - std::floor(v); }

// A sky: dark at the top, the hue's glow towards the horizon at `horizon` (0..1 of height).
void Sky(Canvas& c, float hue, float horizon, float glow = 0.55f) {
    // The blend is squared, so the top stays dark for longer: halfway down to the horizon only a
    // quarter of the glow colour is mixed in. Below the horizon t is clamped to 1 and the full
    // glow continues. Callers offset the hue freely, so values above 1 reach Hsv here.
    const float h = static_cast<float>(c.height());
    c.Flood([=](V2 p) {
        const float t = std::clamp(p.y / (h * horizon), 0.0f, 1.0f);
        return Mix(Hsv(hue + 0.05f, 0.8f, 0.07f), Hsv(hue, 0.75f, glow), t * t);
    });
}

// Each star takes four numbers from `r` (x, y, size, opacity), so a different `n` changes
// everything drawn later from the same generator. Sizes run from 0.6 to 1.8, and only those above
// 1.5, about a quarter of them, get the extra glow.
void Stars(Canvas& c, Rng& r, int n, float maxY) {
    for (int i = 0; i < n; ++i) {
        const V2 p{r.Uniform(0, static_cast<float>(c.width())), r.Uniform(0, maxY)};
        const float s = r.Uniform(0.6f, 1.8f);
        c.Fill(Circle(p, s), WithAlpha(kWhite, r.Uniform(0.35f, 0.95f)));
        if (s > 1.5f) c.Glow(Circle(p, s), kWhite, 3, 0.3f);
    }
}

// A sun of horizontal bands, cut by gaps that widen towards its bottom.
void StripedSun(Canvas& c, V2 o, float r, Rgba top, Rgba bottom) {
    // The glow is made from the whole disc, before the gaps are cut, so the halo has no stripes.
    c.Glow(Circle(o, r), Mix(top, bottom, 0.5f), r * 0.25f, 0.5f);
    Shape sun = Circle(o, r);
    for (int i = 0; i < 6; ++i) {
        // Gap i lies 0.1 + 0.16i radii below the centre with a half-height of 0.015 + 0.012i
        // radii: the first is at 0.1 and 0.015, the last at 0.9 and 0.075. The half-width of 1.1
        // radii cuts past both sides of the disc.
        const float y = o.y + r * (0.1f + 0.16f * i);
        sun = Subtract(sun, RoundRect({o.x, y}, {r * 1.1f, r * (0.015f + 0.012f * i)}, 0));
    }
    c.Fill(sun, Linear(o + V2(0, -r), o + V2(0, r), top, bottom));
}

// The floor grid in perspective below the horizon line y0, vanishing at (vx, y0).
void Grid(Canvas& c, float y0, float vx, Rgba col, int lines = 14, float spread = 2.2f) {
    // The floor is drawn almost opaque, so whatever the caller painted below y0 is largely
    // covered. Paint the sun or buildings first and give Sky the same horizon.
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.Fill(RoundRect({w / 2, (y0 + h) / 2}, {w, (h - y0) / 2}, 0),
           Linear({0, y0}, {0, h}, WithAlpha(kInk, 0.9f), WithAlpha(kNight, 0.95f)));
    // Line width follows the canvas width but does not go below one pixel, which keeps the lines
    // visible on small pictures.
    const float lw = std::max(1.0f, w / 300);
    for (int i = -lines; i <= lines; ++i) {
        // The lines fan out from the vanishing point, and the outermost ones end `spread` canvas
        // widths to either side of it; 14 gives 29 lines, counting the middle one. They run to
        // 1.05 of the height so that their round ends fall below the picture.
        const V2 a{vx, y0}, b{vx + i * w * spread / lines, h * 1.05f};
        c.Fill(Capsule(a, b, lw), WithAlpha(col, 0.55f));
    }
    for (int i = 1; i < 12; ++i) {
        const float t = std::pow(i / 12.0f, 2.2f);
        const float y = y0 + (h - y0) * t;
        c.Fill(Capsule({0, y}, {w, y}, lw * (0.5f + t)), WithAlpha(col, 0.35f + 0.45f * t));
    }
    c.Glow(Capsule({0, y0}, {w, y0}, lw), col, 6 * lw, 0.6f);
    c.Fill(Capsule({0, y0}, {w, y0}, lw * 1.2f), Lighter(col, 0.5f));
}

// Buildings along the bottom edge, windows lit in the hue.
void Skyline(Canvas& c, Rng& r, float base, float maxH, Rgba col, float windowsLit = 0.4f) {
    const float w = static_cast<float>(c.width());
    // Starting up to 20 pixels left of the edge lets the first building be cut off by the picture.
    // Each pass moves x on by at least 6% of the width, so the loop ends.
    for (float x = -r.Uniform(0, 20); x < w;) {
        const float bw = r.Uniform(w * 0.06f, w * 0.14f), bh = r.Uniform(maxH * 0.35f, maxH);
        // One pixel is taken off each side, which leaves a thin gap even between buildings that
        // touch.
        const Shape b = RoundRect({x + bw / 2, base - bh / 2}, {bw / 2 - 1, bh / 2}, 0);
        c.Fill(b, Linear({0, base - bh}, {0, base}, Hsv(0.72f, 0.6f, 0.12f), Hsv(0.72f, 0.6f, 0.05f)));
        c.Fill(Outline(b, 1.2f), WithAlpha(col, 0.7f));
        // The cell sets window size and spacing. A building 50 wide and 100 high has a cell of 10,
        // so its rows start 10 below the roof and step by 14, six rows in all. Every window takes
        // one random number whether lit or not, so changing `windowsLit` leaves the buildings as
        // they are.
        const float cell = std::max(3.0f, bw / 5);
        for (float wy = base - bh + cell; wy < base - cell; wy += cell * 1.4f)
            for (float wx = x + cell * 0.7f; wx < x + bw - cell * 0.7f; wx += cell * 1.2f)
                if (r.Uniform() < windowsLit)
                    c.Fill(RoundRect({wx, wy}, {cell * 0.3f, cell * 0.35f}, 0), WithAlpha(Lighter(col, 0.4f), 0.85f));
        x += bw + r.Uniform(0, w * 0.02f);
    }
}

// ---- covers ----

enum class Motif {
    // The order of these values matters: Cover turns k % 20 into a Motif, so inserting or moving
    // one changes the covers of songs without a plan. A motif appended at the end is not picked
    // that way until the 20 is raised as well.
    SunGrid,
    MoonRoad,
    Waves,
    Comets,
    Trees,
    Circuit,
    Skyline,
    Orbit,
    Lightning,
    Crystals,
    Flames,
    Rain,
    Speed,
    Robot,
    Sundial,
    Bars,
    Heart,
    Ferry,
    Lighthouse,
    Arcade
};

// Hues are fractions of the colour circle. `hue` gives the main colour of the picture and the
// colour of its frame, `hue2` the contrasting colour. Motif has no default, so a plan must be
// filled before it is painted.
struct CoverPlan {
    Motif motif;
    float hue, hue2;
};

// The songs of the game's own set, each with a picture of its own; songs added later get one
// picked from their id.
const std::map<int, CoverPlan>& Plans() {
    // Built on the first call and shared afterwards. Two songs may use one motif and differ by
    // their hues, as 3006 and 3010 do with Crystals. An id listed twice would keep only one of its
    // entries.
    static const std::map<int, CoverPlan> p{
        {2015, {Motif::SunGrid, 0.08f, 0.9f}},    {2016, {Motif::Waves, 0.52f, 0.85f}},
        {2002, {Motif::Comets, 0.62f, 0.12f}},    {2023, {Motif::Trees, 0.38f, 0.55f}},
        {2037, {Motif::Circuit, 0.9f, 0.52f}},    {2059, {Motif::Skyline, 0.07f, 0.6f}},
        {3001, {Motif::Arcade, 0.8f, 0.5f}},      {3002, {Motif::Sundial, 0.11f, 0.75f}},
        {3003, {Motif::Bars, 0.85f, 0.7f}},       {3004, {Motif::Orbit, 0.68f, 0.52f}},
        {3005, {Motif::Lightning, 0.3f, 0.15f}},  {3006, {Motif::Crystals, 0.5f, 0.8f}},
        {3007, {Motif::Skyline, 0.95f, 0.55f}},   {3008, {Motif::Flames, 0.04f, 0.12f}},
        {3009, {Motif::Heart, 0.92f, 0.6f}},      {3010, {Motif::Crystals, 0.56f, 0.62f}},
        {3011, {Motif::SunGrid, 0.12f, 0.02f}},   {3012, {Motif::Rain, 0.45f, 0.8f}},
        {3013, {Motif::Flames, 0.98f, 0.08f}},    {3014, {Motif::Ferry, 0.6f, 0.14f}},
        {3015, {Motif::Speed, 0.42f, 0.75f}},     {3016, {Motif::MoonRoad, 0.72f, 0.9f}},
        {3017, {Motif::Speed, 0.6f, 0.55f}},      {3018, {Motif::Robot, 0.5f, 0.12f}},
        {3019, {Motif::Lighthouse, 0.58f, 0.1f}}, {3020, {Motif::MoonRoad, 0.86f, 0.52f}},
    };
    return p;
}

// Each case begins with a Sky or Flood over the whole canvas, and later layers blend onto it.
// Positions are mostly fractions of the width and height, while line widths are often plain pixels
// and look thinner on a larger canvas. Sundial and Arcade take nothing from `r`, so there only the
// hues tell two songs apart.
void PaintMotif(Canvas& c, Motif m, float h1, float h2, Rng& r) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const V2 o = c.centre();
    const Rgba a = Hsv(h1, 0.75f, 1), b = Hsv(h2, 0.7f, 1);
    switch (m) {
        case Motif::SunGrid:
            Sky(c, h1 + 0.8f, 0.62f);
            Stars(c, r, 18, h * 0.4f);
            // On a square canvas the sun reaches down to 0.76 of the height. The grid drawn next
            // starts at 0.62 and covers the lower part, which makes the sun appear to set behind
            // the horizon.
            StripedSun(c, {o.x, h * 0.5f}, w * 0.26f, Hsv(h1 + 0.05f, 0.6f, 1), Hsv(h1 - 0.08f, 0.9f, 1));
            Grid(c, h * 0.62f, o.x, b);
            break;
        case Motif::MoonRoad: {
            Sky(c, h1, 0.6f, 0.4f);
            Stars(c, r, 30, h * 0.55f);
            const V2 moon{w * 0.68f, h * 0.28f};
            c.Glow(Circle(moon, w * 0.13f), kWhite, w * 0.05f, 0.6f);
            // The crescent is the moon's disc with a slightly smaller circle, shifted up and to
            // the right, cut out of it.
            c.Fill(Subtract(Circle(moon, w * 0.13f), Circle(moon + V2(w * 0.06f, -w * 0.03f), w * 0.11f)),
                   Hex(0xf4f0ff));
            Grid(c, h * 0.6f, o.x, a, 8, 1.5f);
            // The road in the middle of the grid.
            c.Fill(Polygon({{o.x - 2, h * 0.6f}, {o.x + 2, h * 0.6f}, {o.x + w * 0.3f, h}, {o.x - w * 0.3f, h}}),
                   WithAlpha(kInk, 0.9f));
            c.Neon(Polygon({{o.x - 2, h * 0.6f}, {o.x + 2, h * 0.6f}, {o.x + w * 0.3f, h}, {o.x - w * 0.3f, h}}), b, 2,
                   4);
            for (int i = 0; i < 4; ++i) {
                // Squaring t gives the dashes their perspective. The first spans 0.1 to 0.2, which
                // becomes 1% to 4% of the road's depth; the last spans 0.76 to 0.86, or about 58%
                // to 74%.
                const float t0 = 0.1f + i * 0.22f, t1 = t0 + 0.1f;
                const float y0 = h * 0.6f + (h * 0.4f) * t0 * t0, y1 = h * 0.6f + (h * 0.4f) * t1 * t1;
                c.Fill(Capsule({o.x, y0}, {o.x, y1}, 0.6f + 2 * t1), Lighter(b, 0.5f));
            }
            break;
        }
        case Motif::Waves:
            Sky(c, h1 + 0.1f, 0.5f, 0.35f);
            Stars(c, r, 14, h * 0.35f);
            c.Glow(Circle({w * 0.3f, h * 0.3f}, w * 0.1f), a, w * 0.08f, 0.6f);
            c.Fill(Circle({w * 0.3f, h * 0.3f}, w * 0.1f), Lighter(a, 0.6f));
            for (int i = 0; i < 6; ++i) {
                // Each wave lies lower, swings wider and is shifted by 1.3 radians against the one
                // behind it, so the crests do not line up. The sine completes two periods across
                // the picture.
                const float y = h * (0.48f + i * 0.09f), amp = h * (0.03f + 0.008f * i), ph = i * 1.3f;
                const Rgba col = Mix(a, b, i / 5.0f);
                // The line is the vertical distance to the curve minus half its thickness. Its box
                // leaves 4 pixels beyond the swing, enough for the thickest line, which has a
                // half-width of 2.85; a thicker one needs a larger margin.
                const Shape wave{[=](V2 p) {
                                     return std::abs(p.y - (y + amp * std::sin(p.x / w * kPi * 4 + ph))) - 1.6f -
                                            i * 0.25f;
                                 },
                                 {0, y - amp - 4, w, y + amp + 4}};
                // Negative below the curve, this shape is the body of the water. It is nearly
                // opaque, so each wave hides the lower part of those painted before it.
                c.Fill({[=](V2 p) { return (y + amp * std::sin(p.x / w * kPi * 4 + ph)) - p.y; }, {0, y - amp, w, h}},
                       WithAlpha(Hsv(h1 + 0.05f * i, 0.8f, 0.12f), 0.9f));
                c.Glow(wave, col, 4, 0.6f);
                c.Fill(wave, Lighter(col, 0.3f));
            }
            break;
        case Motif::Comets:
            Sky(c, h1, 1.0f, 0.3f);
            Stars(c, r, 40, h);
            for (int i = 0; i < 5; ++i) {
                const V2 head{r.Uniform(w * 0.25f, w * 0.95f), r.Uniform(h * 0.1f, h * 0.85f)};
                const float len = r.Uniform(w * 0.25f, w * 0.55f), rad = r.Uniform(3, 7);
                // The factors 0.8 and 0.6 form a 3-4-5 triangle, so the tail is exactly `len`
                // long, pointing up and to the left.
                const V2 tail = head + V2(-len * 0.8f, -len * 0.6f);
                const Rgba col = Mix(a, b, r.Uniform());
                // The two base corners lie at right angles to the tail, `rad` away from the head's
                // centre. The wedge is therefore as wide as the head circle and joins it without a
                // step; changing the tail's direction means changing these offsets too.
                c.Fill(Polygon({head + V2(rad * 0.6f, -rad * 0.8f), tail, head + V2(-rad * 0.6f, rad * 0.8f)}),
                       Linear(head, tail, WithAlpha(col, 0.9f), WithAlpha(col, 0)));
                c.Glow(Circle(head, rad), col, rad * 1.5f, 0.8f);
                c.Fill(Circle(head, rad), Lighter(col, 0.7f));
            }
            break;
        case Motif::Trees: {
            Sky(c, h1 + 0.5f, 0.7f, 0.3f);
            Stars(c, r, 20, h * 0.5f);
            const V2 moon{w * 0.75f, h * 0.22f};
            c.Glow(Circle(moon, w * 0.08f), kWhite, w * 0.05f, 0.5f);
            c.Fill(Circle(moon, w * 0.08f), Hex(0xeef4ff));
            // The ground starts at 0.78 of the height, while the trunks end at 0.85, so the trees
            // stand in it and not on its edge.
            c.Fill(RoundRect({o.x, h * 0.9f}, {w, h * 0.12f}, 0), Hsv(h1, 0.6f, 0.1f));
            for (int i = 0; i < 4; ++i) {
                // Odd trees are placed lower and drawn larger, which reads as a nearer row.
                const float x = w * (0.15f + i * 0.24f), y = h * (0.6f + 0.06f * (i % 2)),
                            rr = w * (0.11f + 0.03f * (i % 2));
                // The trunk goes in before the crown, which then covers its upper end.
                c.Fill(Capsule({x, y}, {x, h * 0.85f}, w * 0.018f), Hsv(h1, 0.4f, 0.25f));
                const Shape crown =
                    Union(Circle({x, y - rr * 0.4f}, rr), Union(Circle({x - rr * 0.7f, y + rr * 0.1f}, rr * 0.7f),
                                                                Circle({x + rr * 0.7f, y + rr * 0.1f}, rr * 0.7f)));
                c.Fill(crown, WithAlpha(Hsv(h1, 0.7f, 0.2f), 0.95f));
                c.Neon(crown, Mix(a, b, i / 3.0f), 2, 5);
                for (int k = 0; k < 4; ++k)
                    c.Fill(Circle({x + r.Uniform(-rr, rr) * 0.7f, y + r.Uniform(-rr, rr) * 0.5f}, 2.2f),
                           Lighter(b, 0.5f));
            }
            break;
        }
        case Motif::Circuit:
            c.Flood(Radial(o, w * 0.8f, Hsv(h1, 0.7f, 0.25f), Hsv(h1, 0.8f, 0.05f)));
            for (int i = 0; i < 14; ++i) {
                V2 p{r.Uniform(0, w), r.Uniform(0, h)};
                const Rgba col = i % 2 ? a : b;
                for (int s = 0; s < 3; ++s) {
                    // Segments alternate between horizontal and diagonal, and the parity of i
                    // makes neighbouring traces start differently. The factor 0.7 on both axes
                    // keeps a diagonal about as long as a horizontal piece.
                    const bool horiz = (i + s) % 2 == 0;
                    const float len = r.Uniform(w * 0.1f, w * 0.3f) * (r.Uniform() < 0.5f ? -1 : 1);
                    const V2 q = horiz ? p + V2(len, 0) : p + V2(len * 0.7f, len * 0.7f);
                    c.Glow(Capsule(p, q, 1.2f), col, 3, 0.5f);
                    c.Fill(Capsule(p, q, 1.2f), Lighter(col, 0.3f));
                    // The next segment starts where this one ended. After the loop p is the free
                    // end of the trace, where the ring is drawn.
                    p = q;
                }
                c.Fill(Ring(p, 3.5f, 1.6f), Lighter(col, 0.5f));
            }
            c.Glow(RoundRect(o, {w * 0.16f, w * 0.16f}, 4), a, 8, 0.7f);
            // The chip is filled after the traces, so those that cross the middle appear to run
            // underneath it.
            c.Fill(RoundRect(o, {w * 0.16f, w * 0.16f}, 4), Hsv(h1, 0.6f, 0.12f));
            c.Neon(RoundRect(o, {w * 0.16f, w * 0.16f}, 4), a, 2.5f, 6);
            break;
        case Motif::Skyline:
            Sky(c, h1, 0.8f, 0.6f);
            Stars(c, r, 16, h * 0.4f);
            StripedSun(c, {w * 0.62f, h * 0.52f}, w * 0.2f, Hsv(h1 + 0.06f, 0.5f, 1), Hsv(h1 - 0.04f, 0.9f, 1));
            // The buildings stand on the bottom edge and reach at most 0.55 of the height, and
            // being painted last they cover part of the sun.
            Skyline(c, r, h, h * 0.55f, b, 0.45f);
            break;
        case Motif::Orbit: {
            Sky(c, h1, 1.0f, 0.25f);
            Stars(c, r, 50, h);
            const V2 pc{o.x, o.y + h * 0.05f};
            const float pr = w * 0.2f;
            c.Fill(Arc(pc, pr * 1.8f, 3, 180, 360), WithAlpha(b, 0.8f));
            c.Glow(Circle(pc, pr), a, pr * 0.3f, 0.5f);
            c.Fill(Circle(pc, pr), Linear(pc + V2(-pr, -pr), pc + V2(pr, pr), Lighter(a, 0.4f), Darker(a, 0.6f)));
            const Shape ring{[pc, pr](V2 p) {
                                 // Turning the point back by 18 degrees and dividing by 1.8 and
                                 // 0.4 makes a circle of radius `pr` into a tilted ellipse with
                                 // half-axes 1.8 pr and 0.4 pr. The stretched distance also varies
                                 // the thickness: the band's half-width is about 6.5 pixels at the
                                 // far ends and 1.4 in the middle.
                                 const V2 q = Rotate(p - pc, -18);
                                 return std::abs(V2(q.x / 1.8f, q.y / 0.4f).Length() - pr) * 0.5f - 1.8f;
                             },
                             {pc.x - pr * 2, pc.y - pr, pc.x + pr * 2, pc.y + pr}};
            // The second shape is negative below a line of slope 0.32, close to the tangent of 18
            // degrees, so it follows the ring's tilt. Only the lower half of the ring is kept and
            // painted over the planet; the upper half is left out as if hidden behind it.
            c.Glow(Intersect(ring, {[pc](V2 p) { return pc.y - p.y + (p.x - pc.x) * 0.32f; }, {0, 0, w, h}}), b, 4,
                   0.7f);
            c.Fill(Intersect(ring, {[pc](V2 p) { return pc.y - p.y + (p.x - pc.x) * 0.32f; }, {0, 0, w, h}}),
                   Lighter(b, 0.4f));
            c.Fill(Circle(pc + Polar(-30, pr * 1.8f), 5), Lighter(b, 0.6f));
            break;
        }
        case Motif::Lightning:
            Sky(c, h1 + 0.4f, 1.0f, 0.3f);
            for (int i = 0; i < 3; ++i) {
                const float x = w * (0.25f + 0.25f * i);
                std::vector<V2> pts{{x, -4}};
                // Each point is jittered around the bolt's own x and not around the previous
                // point, so a bolt cannot drift away sideways. The first point lies above the
                // picture and the last at 0.8 of the height, just over the flowers.
                for (int k = 1; k <= 6; ++k) pts.push_back({x + r.Uniform(-w * 0.1f, w * 0.1f), h * k / 6.0f * 0.8f});
                for (std::size_t k = 1; k < pts.size(); ++k) {
                    const Shape seg = Capsule(pts[k - 1], pts[k], 2.0f - i * 0.3f);
                    c.Glow(seg, i == 1 ? a : b, 6, 0.7f);
                    c.Fill(seg, Lighter(i == 1 ? a : b, 0.7f));
                }
            }
            for (int i = 0; i < 5; ++i) {
                const V2 p{w * (0.1f + 0.2f * i), h * 0.88f};
                const Shape flower = Union(Circle(p, 6), Union(Circle(p + V2(0, -9), 4), Circle(p + V2(8, -3), 4)));
                c.Fill(Capsule(p, {p.x, h}, 1.5f), WithAlpha(b, 0.8f));
                c.Neon(flower, a, 1.5f, 3);
            }
            break;
        case Motif::Crystals:
            c.Flood(Linear({0, 0}, {0, h}, Hsv(h1, 0.8f, 0.1f), Hsv(h2, 0.7f, 0.3f)));
            for (int i = 0; i < 7; ++i) {
                const float x = w * (0.08f + 0.14f * i), hh = h * r.Uniform(0.3f, 0.7f),
                            ww = w * r.Uniform(0.05f, 0.1f);
                // The shoulders sit at 70% of the half-width and 80% of the height, which gives
                // each crystal a pointed tip with straight sides. The foot is on the bottom edge
                // of the picture.
                const Shape cr = Polygon({{x - ww, h},
                                          {x - ww * 0.7f, h - hh * 0.8f},
                                          {x, h - hh},
                                          {x + ww * 0.7f, h - hh * 0.8f},
                                          {x + ww, h}});
                c.Fill(cr, Linear({x, h - hh}, {x, h}, WithAlpha(Lighter(Mix(a, b, i / 6.0f), 0.3f), 0.55f),
                                  WithAlpha(kInk, 0.8f)));
                c.Neon(cr, Mix(a, b, i / 6.0f), 1.8f, 4);
                c.Fill(Capsule({x, h - hh}, {x, h}, 0.8f), WithAlpha(kWhite, 0.4f));
            }
            // Stars come last here, so they can also shine in front of the crystals.
            Stars(c, r, 12, h * 0.4f);
            break;
        case Motif::Flames:
            c.Flood(Linear({0, 0}, {0, h}, Hsv(h1 + 0.95f, 0.8f, 0.08f), Hsv(h1, 0.9f, 0.35f)));
            for (int i = 0; i < 5; ++i) {
                const float x = w * (0.1f + 0.2f * i), fh = h * r.Uniform(0.35f, 0.65f), fw = w * 0.11f;
                const Shape flame{[=](V2 p) {
                                      // t is 0 at the foot and 1 at the tip.
                                      const float t = std::clamp((h - p.y) / fh, 0.0f, 1.0f);
                                      // The flame closes at both ends, as the sine is zero for t =
                                      // 0 and t = 1. At a quarter of the height the sine is 1 and
                                      // the half-width is 0.85 fw.
                                      const float half = fw * std::sin(std::sqrt(t) * kPi) * (1 - t * 0.6f) + 0.001f;
                                      // The sideways sway grows with t, so the foot stays in place
                                      // while the tip bends by up to 0.3 fw; adding i gives each
                                      // flame a different bend.
                                      const float cx = x + std::sin(t * 5 + i) * fw * 0.3f * t;
                                      // The larger of the side, top and bottom distances is
                                      // returned, which limits the flame to the strip between its
                                      // tip and the bottom edge.
                                      return std::max(std::abs(p.x - cx) - half, std::max(h - fh - p.y, p.y - h));
                                  },
                                  {x - fw * 2, h - fh, x + fw * 2, h}};
                c.Glow(flame, a, 6, 0.6f);
                c.Fill(flame, Linear({x, h - fh}, {x, h}, Lighter(b, 0.5f), a));
            }
            for (int i = 0; i < 25; ++i)
                c.Fill(Circle({r.Uniform(0, w), r.Uniform(0, h * 0.6f)}, r.Uniform(0.8f, 2)), Lighter(b, 0.4f));
            break;
        case Motif::Rain:
            c.Flood(Linear({0, 0}, {0, h}, Hsv(h1, 0.6f, 0.08f), Hsv(h2, 0.6f, 0.2f)));
            for (int i = 0; i < 40; ++i) {
                // Starting heights begin at -10, so some drops are cut by the top edge and the
                // rain does not seem to begin inside the picture.
                const float x = r.Uniform(0, w), y = r.Uniform(-10, h), l = r.Uniform(8, 24);
                const Rgba col = r.Uniform() < 0.5f ? a : b;
                c.Glow(Capsule({x, y}, {x, y + l}, 0.8f), col, 2.5f, 0.5f);
                c.Fill(Capsule({x, y}, {x, y + l}, 0.8f), Lighter(col, 0.4f));
            }
            c.Glow(RoundRect(o, {w * 0.22f, h * 0.3f}, 6), a, 6, 0.35f);
            c.Neon(RoundRect(o, {w * 0.22f, h * 0.3f}, 6), a, 2, 5);
            // The circle and rounded block inside the outline are only 60% opaque, so the rain
            // shows through them.
            c.Fill(Circle(o + V2(0, -h * 0.08f), w * 0.07f), WithAlpha(Lighter(a, 0.5f), 0.6f));
            c.Fill(RoundRect(o + V2(0, h * 0.1f), {w * 0.12f, h * 0.1f}, w * 0.06f), WithAlpha(Lighter(a, 0.5f), 0.6f));
            break;
        case Motif::Speed:
            c.Flood(Linear({0, 0}, {w, h}, Hsv(h1, 0.8f, 0.15f), Hsv(h2, 0.8f, 0.06f)));
            for (int i = 0; i < 22; ++i) {
                const float y = r.Uniform(0, h), x0 = r.Uniform(-w * 0.2f, w * 0.6f),
                            len = r.Uniform(w * 0.2f, w * 0.6f);
                const Rgba col = i % 3 ? a : b;
                // A streak fades in from nothing at its left end to full colour at its right end,
                // which makes it appear to move to the right. It may begin up to 20% of the width
                // outside the picture.
                c.Fill(Capsule({x0, y}, {x0 + len, y}, r.Uniform(0.8f, 2.2f)),
                       Linear({x0, y}, {x0 + len, y}, WithAlpha(col, 0), Lighter(col, 0.4f)));
            }
            for (int i = 0; i < 3; ++i) {
                const float x = w * (0.42f + 0.16f * i);
                const Shape chev = Union(Capsule({x, h * 0.3f}, {x + w * 0.12f, o.y}, 4),
                                         Capsule({x + w * 0.12f, o.y}, {x, h * 0.7f}, 4));
                c.Glow(chev, b, 6, 0.6f);
                // The chevrons brighten from left to right: the lightening is 0.17, then 0.33,
                // then 0.5.
                c.Fill(chev, Lighter(b, 0.5f * (i + 1) / 3));
            }
            break;
        case Motif::Robot: {
            c.Flood(Radial(o, w * 0.75f, Hsv(h1, 0.5f, 0.3f), Hsv(h1, 0.8f, 0.05f)));
            Stars(c, r, 20, h);
            // The head spans 0.16 of the height above the centre to 0.28 below it. The antenna
            // starts at that same 0.16, so moving or resizing the head means moving the antenna
            // too.
            const Shape head = RoundRect(o + V2(0, h * 0.06f), {w * 0.26f, h * 0.22f}, w * 0.06f);
            c.Fill(head, WithAlpha(kNight, 0.95f));
            c.Neon(head, a, 2.5f, 6);
            // The factor k mirrors the eye to the left and right of the centre line.
            for (float k : {-1.0f, 1.0f}) {
                const V2 eye = o + V2(k * w * 0.11f, h * 0.02f);
                c.Fill(Arc(eye, w * 0.05f, 3, 180, 360), Lighter(b, 0.4f));
                c.Glow(Arc(eye, w * 0.05f, 3, 180, 360), b, 4, 0.7f);
            }
            c.Fill(Arc(o + V2(0, h * 0.14f), w * 0.08f, 2.5f, 20, 160), Lighter(a, 0.4f));
            c.Fill(Capsule(o + V2(0, -h * 0.16f), o + V2(0, -h * 0.28f), 1.8f), a);
            c.Glow(Circle(o + V2(0, -h * 0.3f), 4), b, 5, 0.8f);
            c.Fill(Circle(o + V2(0, -h * 0.3f), 4), Lighter(b, 0.6f));
            for (int i = 0; i < 3; ++i)
                c.Text("z", o + V2(w * (0.3f + 0.06f * i), -h * (0.2f + 0.08f * i)), 10.0f + 3 * i, Lighter(b, 0.5f),
                       2);
            break;
        }
        case Motif::Sundial: {
            c.Flood(Linear({0, 0}, {0, h}, Hsv(h1, 0.7f, 0.35f), Hsv(h2, 0.7f, 0.1f)));
            const V2 dc{o.x, o.y + h * 0.08f};
            const float dr = w * 0.34f;
            // The marks around the dial are 30 degrees apart and run from 0.8 to 0.92 of its
            // radius. The 10-degree wedge reaches 0.85 and so touches them, while the pointer
            // stops at 0.6.
            c.Fill(Circle(dc, dr), WithAlpha(kNight, 0.9f));
            c.Neon(Circle(dc, dr), a, 2.5f, 6);
            for (int i = 0; i < 12; ++i)
                c.Fill(Capsule(dc + Polar(i * 30.0f, dr * 0.8f), dc + Polar(i * 30.0f, dr * 0.92f), 1.4f),
                       Lighter(a, 0.3f));
            c.Fill(Polygon({dc, dc + Polar(-130, dr * 0.85f), dc + Polar(-120, dr * 0.85f)}), WithAlpha(b, 0.85f));
            c.Glow(Capsule(dc, dc + Polar(-60, dr * 0.6f), 2), a, 4, 0.6f);
            c.Fill(Capsule(dc, dc + Polar(-60, dr * 0.6f), 2), Lighter(a, 0.6f));
            c.Glow(Circle({w * 0.8f, h * 0.15f}, w * 0.07f), kGold, 6, 0.7f);
            c.Fill(Circle({w * 0.8f, h * 0.15f}, w * 0.07f), Hex(0xfff2b0));
            break;
        }
        case Motif::Bars:
            c.Flood(Linear({0, 0}, {0, h}, Hsv(h1, 0.7f, 0.1f), Hsv(h1, 0.7f, 0.2f)));
            for (int i = 0; i < 9; ++i) {
                // The heights come from a sine hash of the bar number and the hue, not from `r`:
                // songs with the same hue get the same bars, between 0.15 and 0.75 of the
                // picture's height.
                const float x = w * (0.1f + i * 0.1f),
                            bh = h * (0.15f + 0.6f * Fract(std::sin(i * 12.9898f + h1 * 78.2f) * 43758.5f));
                // Blocks are stacked upwards every 7 pixels and are 4.8 high, which leaves gaps of
                // 2.2. The colour runs from the second hue at the foot to the first one higher up.
                for (float y = h * 0.9f; y > h * 0.9f - bh; y -= 7) {
                    const float t = (h * 0.9f - y) / (h * 0.7f);
                    c.Fill(RoundRect({x, y}, {w * 0.036f, 2.4f}, 1), Mix(b, a, t));
                }
            }
            for (int i = 0; i < 60; ++i)
                c.Fill(RoundRect({r.Uniform(0, w), r.Uniform(0, h)}, {r.Uniform(1, 5), 0.6f}, 0),
                       WithAlpha(kWhite, 0.3f));
            break;
        case Motif::Heart: {
            Sky(c, h1 + 0.6f, 1.0f, 0.25f);
            Stars(c, r, 40, h);
            const float hr = w * 0.13f;
            // Two circles form the lobes and a triangle the point. The triangle's upper corners,
            // 1.8 hr from the middle, stay just inside the lobes, which reach 1.85 hr, so the
            // corners do not stick out.
            const Shape heart = Union(
                {Circle(o + V2(-hr * 0.85f, -hr * 0.3f), hr), Circle(o + V2(hr * 0.85f, -hr * 0.3f), hr),
                 Polygon({o + V2(-hr * 1.8f, -hr * 0.05f), o + V2(hr * 1.8f, -hr * 0.05f), o + V2(0, hr * 2.0f)})});
            c.Fill(heart, WithAlpha(Darker(a, 0.5f), 0.8f));
            c.Neon(heart, a, 2.5f, 7);
            c.Fill(Arc(o, w * 0.4f, 2, 200, 340), WithAlpha(b, 0.8f));
            c.Glow(Circle(o + Polar(200, w * 0.4f), 4), b, 5, 0.8f);
            c.Fill(RoundRect(o + Polar(200, w * 0.4f), {5, 3}, 1), Lighter(b, 0.6f));
            break;
        }
        case Motif::Ferry: {
            Sky(c, h1, 0.6f, 0.3f);
            Stars(c, r, 40, h * 0.55f);
            // The water begins at 0.6 of the height, the horizon given to Sky above.
            c.Fill(RoundRect({o.x, h * 0.8f}, {w, h * 0.2f}, 0),
                   Linear({0, h * 0.6f}, {0, h}, Hsv(h1, 0.8f, 0.2f), Hsv(h1, 0.8f, 0.05f)));
            for (int i = 0; i < 5; ++i) {
                const float y = h * (0.66f + 0.07f * i);
                c.Fill(Capsule({w * 0.2f, y}, {w * 0.8f, y}, 0.8f), WithAlpha(b, 0.4f - i * 0.06f));
            }
            // The hull goes from 0.58 to 0.66 of the height, so it dips below the waterline at
            // 0.6. The cabin's lower edge also lies at 0.58 and rests on the deck.
            const Shape hull =
                Polygon({{w * 0.22f, h * 0.58f}, {w * 0.78f, h * 0.58f}, {w * 0.7f, h * 0.66f}, {w * 0.3f, h * 0.66f}});
            c.Fill(hull, kNight);
            c.Neon(hull, b, 2, 5);
            const Shape cabin = RoundRect({w * 0.48f, h * 0.53f}, {w * 0.16f, h * 0.05f}, 3);
            c.Fill(cabin, kNight);
            c.Neon(cabin, a, 1.6f, 4);
            for (int i = 0; i < 4; ++i)
                c.Fill(RoundRect({w * (0.37f + 0.07f * i), h * 0.53f}, {3, 3}, 1), Lighter(b, 0.5f));
            break;
        }
        case Motif::Lighthouse: {
            Sky(c, h1, 0.7f, 0.3f);
            Stars(c, r, 25, h * 0.5f);
            const V2 top{w * 0.35f, h * 0.3f};
            // The beam is painted before the tower and lamp, so both cover its origin. It fades
            // out 0.7 widths away, which is already beyond the right edge.
            c.Fill(Polygon({top, top + V2(w * 0.7f, -h * 0.18f), top + V2(w * 0.7f, h * 0.12f)}),
                   Linear(top, top + V2(w * 0.7f, 0), WithAlpha(b, 0.6f), WithAlpha(b, 0)));
            const Shape tower =
                Polygon({{w * 0.3f, h * 0.34f}, {w * 0.4f, h * 0.34f}, {w * 0.45f, h * 0.82f}, {w * 0.25f, h * 0.82f}});
            c.Fill(tower, kNight);
            c.Neon(tower, a, 1.8f, 5);
            c.Glow(Circle(top, 6), b, 8, 0.9f);
            c.Fill(Circle(top, 5), Lighter(b, 0.7f));
            // The land covers everything below 0.8 of the height and is painted after the tower,
            // hiding its foot at 0.82.
            c.Fill(RoundRect({o.x, h * 0.9f}, {w, h * 0.1f}, 0), Hsv(h1, 0.8f, 0.08f));
            for (int i = 0; i < 4; ++i)
                c.Fill(Capsule({w * (0.5f + 0.1f * i), h * (0.86f + 0.03f * i)},
                               {w * (0.6f + 0.1f * i), h * (0.86f + 0.03f * i)}, 1),
                       WithAlpha(b, 0.6f));
            break;
        }
        case Motif::Arcade:
            c.Flood(Linear({0, 0}, {0, h}, Hsv(h1, 0.8f, 0.08f), Hsv(h1, 0.8f, 0.25f)));
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    // The loop bounds are tied to this table: six rows of eight characters each.
                    static const char* kInvader[] = {"..X..X..", "...XX...", "..XXXX..",
                                                     ".XX.XX.X", "XXXXXXXX", "X.X..X.X"};
                    if (kInvader[y][x] != 'X') continue;
                    // Subtracting 3.5 centres the eight columns. Both axes step by a fraction of
                    // the width, so the pixels stay square on a canvas of any shape; a half-size
                    // of 0.032 in steps of 0.07 leaves a narrow gap.
                    const Shape px = RoundRect(o + V2((x - 3.5f) * w * 0.07f, (y - 3.0f) * w * 0.07f - h * 0.08f),
                                               {w * 0.032f, w * 0.032f}, 1);
                    c.Glow(px, a, 4, 0.4f);
                    c.Fill(px, Lighter(a, 0.3f));
                }
            Grid(c, h * 0.72f, o.x, b, 10, 1.8f);
            break;
    }
}

}  // namespace

// Names are matched exactly. An unlisted name still gets a valid theme, so callers need no error
// path.
SceneTheme ThemeOf(const std::string& scene) {
    using K = SceneTheme::Kind;
    static const std::map<std::string, SceneTheme> themes{
        {"OldScene_Harbor", {K::Harbor, 0.58f}},
        {"OldScene_Dunes", {K::Dunes, 0.07f}},
        {"OldScene_Neon", {K::Neon, 0.86f}},
        {"OldScene_Glacier", {K::Glacier, 0.52f}},
        {"OldScene_Orchard", {K::Orchard, 0.30f}},
        {"KX_Scene_OutSpace_003", {K::Space, 0.62f}},
        {"KX_Scene_OutSpace_004", {K::SpaceSquare, 0.75f}},
        {"RandomScene", {K::Random, 0.8f}},
    };
    if (auto it = themes.find(scene); it != themes.end()) return it->second;
    // A scene added later: a hue of its own from its name.
    std::uint32_t hsh = 2166136261u;
    // This is the 32-bit FNV-1a hash, which gives a name the same hue on every platform. Reading
    // the characters as unsigned keeps bytes above 127 from being sign-extended.
    for (unsigned char ch : scene) hsh = (hsh ^ ch) * 16777619u;
    // The last three digits become a hue from 0 to 0.999: a scene named "a" hashes to 3826002220
    // and gets 0.22. Unlisted scenes share the Neon kind and differ by colour.
    return {K::Neon, (hsh % 1000) / 1000.0f};
}

// Paints the cover for a song over the whole of `c`. The title is not written on the picture; only
// its length is used, as part of the seed.
void Cover(Canvas& c, int songId, const std::string& title) {
    CoverPlan plan;
    if (auto it = Plans().find(songId); it != Plans().end()) {
        plan = it->second;
    } else {
        // Multiplying in unsigned arithmetic wraps around and spreads neighbouring ids far apart.
        // Different bits then choose the motif and the two hues: id 1 gives k = 2654435761, so
        // motif 1 (MoonRoad), hue 0.889 and second hue 0.125.
        const std::uint32_t k = static_cast<std::uint32_t>(songId) * 2654435761u;
        plan = {static_cast<Motif>(k % 20), (k >> 8) % 1000 / 1000.0f, (k >> 18) % 1000 / 1000.0f};
    }
    // Equal id and title length in bytes give the same seed, so a new title of the same length
    // leaves the cover as it was.
    Rng r(static_cast<std::uint64_t>(songId) * 7919u + title.size());
    const int w = c.width(), h = c.height();
    // The motif is painted on a canvas of its own because it fills the corners too, which have to
    // be cut before it reaches `c`.
    Canvas pic(w, h);
    PaintMotif(pic, plan.motif, plan.hue, plan.hue2, r);
    // Rounded corners and a neon frame around the picture.
    const float m = 4, rad = w * 0.1f;
    const Shape frame = RoundRect(c.centre(), {w / 2.0f - m, h / 2.0f - m}, rad);
    // This halo goes on `c` first. The cropped picture then covers its inner side, and only the
    // light outside the frame remains.
    c.Glow(Outline(frame, 2), Hsv(plan.hue, 0.7f, 1), 3, 0.6f);
    Canvas clipped(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The distance is taken at the pixel's centre and turned into coverage: -0.5 or less
            // gives 1, the edge itself 0.5, and +0.5 or more gives 0. The cut edge is thus
            // smoothed over one pixel.
            const float cov = std::clamp(0.5f - frame({x + 0.5f, y + 0.5f}), 0.0f, 1.0f);
            const Rgba& s = pic.Premul(x, y);
            // The colours are stored multiplied by alpha, so the coverage has to scale all four
            // channels; scaling alpha alone would leave a bright fringe.
            clipped.Premul(x, y) = {s.r * cov, s.g * cov, s.b * cov, s.a * cov};
        }
    c.Draw(clipped, 0, 0);
    // Drawn last, the bright line covers the cut edge of the picture.
    c.Fill(Outline(frame, 2.5f), Lighter(Hsv(plan.hue, 0.6f, 1), 0.3f));
}

// 0 selects the dusk picture and any other value the night city. The fixed seeds give each one the
// same stars on every run.
void MenuBackground(Canvas& c, int which) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    Rng r(which == 0 ? 11 : 29);
    if (which == 0) {
        // Dusk over the track: a striped sun on the horizon, mountains, the grid running to it.
        Sky(c, 0.8f, 0.58f, 0.5f);
        Stars(c, r, 160, h * 0.45f);
        StripedSun(c, {w / 2, h * 0.5f}, w * 0.3f, Hex(0xffe070), Hex(0xff2a8a));
        // The outline begins and ends on the horizon at 0.58 of the height, so the polygon closes
        // along it. The 13 points between lie from 0.47 to 0.56, with the odd ones raised to make
        // the ridge jagged.
        std::vector<V2> ridge{{0, h * 0.58f}};
        for (int i = 0; i <= 12; ++i)
            ridge.push_back(
                {w * i / 12.0f, h * (0.5f + 0.06f * std::abs(std::sin(i * 1.7f))) + (i % 2 ? -h * 0.03f : 0)});
        ridge.push_back({w, h * 0.58f});
        const Shape mountains = Polygon(ridge);
        c.Fill(mountains, Linear({0, h * 0.45f}, {0, h * 0.58f}, Hex(0x1a0b3a), Hex(0x0a0520)));
        // Only the 12 segments along the crest are lit. The first and last edges, which drop down
        // the sides of the picture, are skipped.
        for (std::size_t i = 1; i + 2 < ridge.size(); ++i) {
            c.Glow(Capsule(ridge[i], ridge[i + 1], 1.5f), kMagenta, 5, 0.6f);
            c.Fill(Capsule(ridge[i], ridge[i + 1], 1.5f), Lighter(kMagenta, 0.4f));
        }
        Grid(c, h * 0.58f, w / 2, kCyan, 16, 2.6f);
    } else {
        // Night in the city: towers, a moon, the lane lights far below.
        Sky(c, 0.62f, 0.75f, 0.45f);
        Stars(c, r, 200, h * 0.6f);
        const V2 moon{w * 0.72f, h * 0.2f};
        c.Glow(Circle(moon, w * 0.1f), Hex(0xc8d8ff), w * 0.05f, 0.6f);
        c.Fill(Circle(moon, w * 0.1f), Linear(moon + V2(-40, -40), moon + V2(40, 40), Hex(0xffffff), Hex(0xb8c4ff)));
        Skyline(c, r, h * 0.8f, h * 0.3f, kViolet, 0.25f);
        // The nearer row goes over the first and stands lower. Its shortest building is 0.077 of
        // the height, more than the 0.06 between the two bases, so it hides the feet of the
        // buildings behind it.
        Skyline(c, r, h * 0.86f, h * 0.22f, kCyan, 0.35f);
        Grid(c, h * 0.86f, w / 2, kMagenta, 12, 2.0f);
    }
    // A soft darkening towards the top and bottom, where the menu bars sit.
    c.Flood([h](V2 p) {
        // t is the distance to the nearer edge, measured in band heights of 0.12 at the top and
        // 0.14 at the bottom. The shade is 0.55 at the very edge, about 0.28 halfway through a
        // band and zero beyond it.
        const float t = std::min(p.y / (h * 0.12f), (h - p.y) / (h * 0.14f));
        return Rgba{0, 0, 0, 0.55f * std::clamp(1 - t, 0.0f, 1.0f)};
    });
}

void ScenePicture(Canvas& c, const SceneTheme& t) {
    using K = SceneTheme::Kind;
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // Hue and kind both enter the seed, so scenes of one kind with different hues get different
    // details.
    Rng r(static_cast<std::uint64_t>(t.hue * 1000) + static_cast<int>(t.kind) * 31);
    const Rgba a = Hsv(t.hue, 0.75f, 1), b = Hsv(t.hue + 0.33f, 0.7f, 1);
    // Scenery and road share this line: scenery stands on it or starts at it, and the road
    // vanishes there.
    const float horizon = h * 0.5f;
    if (t.kind == K::Random) {
        // Every scene's colour in stripes, with a question mark.
        for (int i = 0; i < 6; ++i) {
            // Bands start every 0.167 of the width and are 0.18 wide, so neighbours overlap
            // slightly and leave no seam between them.
            const float x0 = w * i / 6.0f;
            c.Fill(Polygon({{x0 - w * 0.1f, h}, {x0 + w * 0.1f, 0}, {x0 + w * 0.28f, 0}, {x0 + w * 0.08f, h}}),
                   Hsv(0.58f + i * 0.17f, 0.75f, 0.55f));
        }
        // The dark veil mutes the stripes so that the white question mark stands out. The return
        // skips the road and blocks, which belong to real scenes.
        c.Flood(Solid({0, 0, 0, 0.35f}));
        c.Text("?", c.centre(), h * 0.6f, kWhite, 8);
        return;
    }
    Sky(c, t.hue, 0.5f, 0.55f);
    if (t.kind == K::Space || t.kind == K::SpaceSquare) {
        Stars(c, r, 90, h);
        c.Glow(Circle({w * 0.78f, h * 0.26f}, h * 0.14f), b, 8, 0.5f);
        c.Fill(Circle({w * 0.78f, h * 0.26f}, h * 0.14f),
               Linear({w * 0.7f, h * 0.1f}, {w * 0.86f, h * 0.4f}, Lighter(b, 0.3f), Darker(b, 0.6f)));
        for (int i = 0; i < 5; ++i) {
            // The frames grow from 0.08 to 0.26 of the height, and their lines get thicker, so
            // they look like gates coming closer along the road. Their centres rise a little as
            // they grow.
            const float s = h * (0.08f + 0.18f * i / 4.0f);
            const V2 p{w / 2, horizon - s * 0.2f};
            const Shape frame =
                t.kind == K::Space ? RegularPolygon(p, s * 1.5f, 3, -90) : RoundRect(p, {s * 1.5f, s * 1.1f}, 2);
            c.Neon(frame, Mix(a, b, i / 4.0f), 1.2f + i * 0.4f, 4);
        }
    } else {
        Stars(c, r, 30, horizon * 0.8f);
        switch (t.kind) {
            case K::Harbor:
                // The water fills exactly the lower half, from the horizon to the bottom edge.
                c.Fill(RoundRect({w / 2, horizon + h * 0.25f}, {w, h * 0.25f}, 0), Hsv(t.hue, 0.8f, 0.1f));
                for (int i = 0; i < 7; ++i) {
                    const float x = w * (0.07f + 0.14f * i), y = horizon - h * 0.1f;
                    c.Fill(Capsule({x, y}, {x, horizon + 2}, 1), WithAlpha(a, 0.6f));
                    c.Glow(Circle({x, y}, 3.5f), kGold, 6, 0.8f);
                    c.Fill(Circle({x, y}, 3), Hex(0xfff0b0));
                    // A faint streak below the horizon under each lamp serves as its reflection.
                    c.Fill(Capsule({x, horizon + 6}, {x, horizon + h * 0.2f}, 1.2f), WithAlpha(kGold, 0.35f));
                }
                break;
            case K::Dunes:
                StripedSun(c, {w * 0.7f, horizon - 2}, h * 0.2f, Hex(0xffe6a0), Hex(0xff6a20));
                for (int i = 0; i < 3; ++i) {
                    const float y = horizon + h * 0.04f * i;
                    // Negative below the sine curve, so the dune fills everything beneath it. Each
                    // later one lies lower, is darker and covers part of the one before; the first
                    // also hides the lower part of the sun.
                    const Shape dune{[=](V2 p) { return (y - h * 0.06f * std::sin(p.x / w * 6 + i * 2.0f)) - p.y; },
                                     {0, y - h * 0.1f, w, h}};
                    c.Fill(dune, Hsv(t.hue + 0.02f * i, 0.8f, 0.25f - 0.06f * i));
                }
                break;
            case K::Neon: Skyline(c, r, horizon, h * 0.4f, a, 0.5f); break;
            case K::Glacier:
                for (int i = 0; i < 9; ++i) {
                    // Spikes are 0.11 of the width apart and 0.1 wide, so their feet almost touch
                    // without overlapping.
                    const float x = w * (0.05f + 0.11f * i), sh = h * r.Uniform(0.12f, 0.35f);
                    const Shape spike =
                        Polygon({{x - w * 0.05f, horizon}, {x, horizon - sh}, {x + w * 0.05f, horizon}});
                    c.Fill(spike, WithAlpha(Hsv(t.hue, 0.4f, 0.5f), 0.7f));
                    c.Neon(spike, Lighter(a, 0.3f), 1.2f, 3);
                }
                break;
            case K::Orchard:
                for (int i = 0; i < 8; ++i) {
                    const float x = w * (0.06f + 0.125f * i), rr = h * r.Uniform(0.07f, 0.12f);
                    // The trunk ends one radius above the horizon, while the crown's lower edge is
                    // at half a radius, so the crown painted next covers the join.
                    c.Fill(Capsule({x, horizon - rr}, {x, horizon}, 1.4f), Hsv(t.hue, 0.4f, 0.35f));
                    c.Fill(Circle({x, horizon - rr * 1.5f}, rr), WithAlpha(Hsv(t.hue, 0.7f, 0.3f), 0.95f));
                    c.Neon(Circle({x, horizon - rr * 1.5f}, rr), Lighter(a, 0.2f), 1.2f, 3);
                }
                break;
            // Random has already returned and both space kinds took the other branch, so they do
            // not reach this switch. A new kind without a case gets only sky, stars and road.
            default: break;
        }
    }
    // The road to the horizon, its rails glowing.
    const Shape road = Polygon({{w / 2 - 3, horizon}, {w / 2 + 3, horizon}, {w * 0.9f, h}, {w * 0.1f, h}});
    c.Fill(road, Linear({0, horizon}, {0, h}, Hsv(t.hue, 0.8f, 0.12f), Hsv(t.hue, 0.8f, 0.3f)));
    for (int lane = 1; lane < 5; ++lane) {
        // Four lines divide the road's lower edge, from 0.1 to 0.9 of the width, into five equal
        // lanes, ending at 0.26, 0.42, 0.58 and 0.74.
        const float x1 = w * (0.1f + 0.8f * lane / 5.0f);
        c.Fill(Capsule({w / 2, horizon}, {x1, h}, 0.8f), WithAlpha(a, 0.35f));
    }
    for (float side : {-1.0f, 1.0f}) {
        // The rails use the same end points as the road's sides, 3 pixels from the middle at the
        // horizon and 0.4 of the width at the bottom. Change both together.
        const Shape rail = Capsule({w / 2 + side * 3, horizon}, {w / 2 + side * w * 0.4f, h}, 1.6f);
        c.Glow(rail, a, 5, 0.8f);
        c.Fill(rail, Lighter(a, 0.5f));
    }
    // A few blocks on the way.
    for (int i = 0; i < 3; ++i) {
        const float tt = 0.35f + 0.22f * i, y = horizon + (h - horizon) * tt;
        // Offset and size grow with depth, so the blocks stay on the road and look nearer as they
        // come down: left, middle and right, with half-sizes of 7.5, 9.7 and 11.9. Drawing them at
        // y - s puts their lower edge on the road at y.
        const float x = w / 2 + (i - 1) * w * 0.25f * tt, s = 4 + 10 * tt;
        const Rgba col = Hsv(t.hue + 0.33f * i, 0.7f, 1);
        c.Glow(RoundRect({x, y - s}, {s, s}, 2), col, 4, 0.7f);
        c.Fill(RoundRect({x, y - s}, {s, s}, 2), Lighter(col, 0.3f));
    }
}

// Picks a drawing by the exact weapon name, capitals and spaces included. `hue` colours only the
// trim and the parts derived from it; the metal and wood tones are fixed.
void WeaponIcon(Canvas& c, const std::string& weapon, float hue) {
    const float s = static_cast<float>(std::min(c.width(), c.height()));
    const V2 o = c.centre();
    // Places a point in fractions of the shorter side, measured from the centre, so the icon
    // scales with the canvas. Distances and radii must be multiplied by s separately.
    auto P = [&](float x, float y) { return o + V2(s * x, s * y); };
    const Rgba body = Hsv(0.7f, 0.25f, 0.28f), trim = Hsv(hue, 0.75f, 1);
    auto Part = [&](const Shape& sh, Rgba fill) {
        // The gradient spans the icon's middle band and not the single part, so all solid parts
        // look lit from the same light above.
        c.Fill(sh, Linear(o + V2(0, -s * 0.2f), o + V2(0, s * 0.2f), Lighter(fill, 0.25f), Darker(fill, 0.35f)));
        c.Fill(Outline(sh, s * 0.012f), WithAlpha(Lighter(fill, 0.5f), 0.8f));
    };
    // The halo must go down before the fill, which then keeps the core bright and clean-edged.
    auto Glowing = [&](const Shape& sh, Rgba col) {
        c.Glow(sh, col, s * 0.03f, 0.75f);
        c.Fill(sh, Lighter(col, 0.35f));
    };
    // Every weapon points to the right: stock on the left, muzzle on the right.
    if (weapon == "Accurate") {
        Part(Polygon({P(-0.44f, -0.02f), P(-0.2f, -0.06f), P(-0.2f, 0.06f), P(-0.3f, 0.16f), P(-0.44f, 0.12f)}), body);
        Part(RoundRect(P(-0.05f, 0), {s * 0.17f, s * 0.06f}, s * 0.02f), Hsv(0.65f, 0.2f, 0.4f));
        Part(RoundRect(P(0.26f, -0.01f), {s * 0.18f, s * 0.018f}, s * 0.01f), Hsv(0.6f, 0.1f, 0.7f));
        Part(RoundRect(P(-0.04f, -0.11f), {s * 0.1f, s * 0.03f}, s * 0.02f), Hsv(0.7f, 0.2f, 0.2f));
        // The lens sits just past the right end of the scope, which ends at 0.06.
        Glowing(Circle(P(0.07f, -0.11f), s * 0.025f), trim);
        Glowing(Ring(P(0.36f, -0.01f), s * 0.035f, s * 0.012f), trim);
        Part(RoundRect(P(-0.12f, 0.1f), {s * 0.025f, s * 0.06f}, s * 0.01f), body);
    } else if (weapon == "Pulse Carbine") {
        // The body reaches from -0.36 to 0.16. The glowing bands are slightly taller than it, so
        // they stand out above and below, and the last one marks its front end.
        Part(RoundRect(P(-0.1f, 0), {s * 0.26f, s * 0.08f}, s * 0.04f), body);
        for (int i = 0; i < 3; ++i)
            Glowing(RoundRect(P(-0.04f + 0.1f * i, 0), {s * 0.018f, s * 0.1f}, s * 0.01f), trim);
        Part(RoundRect(P(0.26f, 0), {s * 0.12f, s * 0.03f}, s * 0.015f), Hsv(0.6f, 0.1f, 0.7f));
        Part(RoundRect(P(-0.22f, 0.13f), {s * 0.03f, s * 0.08f}, s * 0.015f), body);
        Glowing(Circle(P(-0.3f, -0.02f), s * 0.03f), trim);
    } else if (weapon == "Brass Blaster") {
        const Rgba brass = Hex(0xc8902a);
        Part(Polygon({P(-0.42f, 0.02f), P(-0.12f, -0.08f), P(-0.12f, 0.08f), P(-0.36f, 0.18f)}),
             Hsv(0.08f, 0.5f, 0.35f));
        Part(Circle(P(-0.02f, 0), s * 0.12f), brass);
        // The barrel flares like a horn, from 0.05 to 0.14 on either side of the axis, and the
        // glowing ring is placed on its mouth at 0.42.
        Part(Polygon({P(0.08f, -0.05f), P(0.38f, -0.1f), P(0.42f, -0.14f), P(0.42f, 0.14f), P(0.38f, 0.1f),
                      P(0.08f, 0.05f)}),
             brass);
        for (int i = 0; i < 6; ++i)
            c.Fill(Circle(P(-0.02f, 0) + Polar(i * 60.0f, s * 0.07f), s * 0.018f), Hsv(0.08f, 0.6f, 0.2f));
        Glowing(Ring(P(0.42f, 0), s * 0.12f, s * 0.012f), trim);
    } else if (weapon == "Plasma Fork") {
        Part(RoundRect(P(-0.2f, 0), {s * 0.18f, s * 0.06f}, s * 0.03f), body);
        Part(Capsule(P(0.0f, -0.08f), P(0.36f, -0.12f), s * 0.022f), Hsv(0.75f, 0.2f, 0.55f));
        Part(Capsule(P(0.0f, 0.08f), P(0.36f, 0.12f), s * 0.022f), Hsv(0.75f, 0.2f, 0.55f));
        Glowing(Circle(P(0.03f, 0), s * 0.06f), trim);
        // The arc joins the two prong tips, so its end points have to match theirs. Glow and core
        // are drawn separately because the halo is made from a slightly thicker line than the
        // core.
        c.Glow(Capsule(P(0.36f, -0.12f), P(0.36f, 0.12f), s * 0.01f), trim, s * 0.03f, 0.7f);
        c.Fill(Capsule(P(0.36f, -0.12f), P(0.36f, 0.12f), s * 0.008f), Lighter(trim, 0.6f));
    } else if (weapon == "Jingle Bell") {
        Part(RoundRect(P(-0.24f, 0), {s * 0.16f, s * 0.05f}, s * 0.025f), Hsv(0.0f, 0.6f, 0.45f));
        // The outline widens towards the mouth at 0.3, and the circle rounds off the closed end on
        // the left. The glowing ball at 0.34 shows in front of the mouth.
        const Shape bell = Union(Polygon({P(-0.02f, -0.08f), P(0.24f, -0.16f), P(0.3f, -0.2f), P(0.3f, 0.2f),
                                          P(0.24f, 0.16f), P(-0.02f, 0.08f)}),
                                 Circle(P(-0.02f, 0), s * 0.08f));
        Part(bell, Hex(0xe8b830));
        Glowing(Circle(P(0.34f, 0), s * 0.04f), trim);
        Glowing(Capsule(P(-0.36f, -0.06f), P(-0.42f, -0.16f), s * 0.02f), Hsv(0.35f, 0.8f, 0.9f));
    } else if (weapon == "Rail Lance") {
        Part(RoundRect(P(-0.3f, 0.02f), {s * 0.12f, s * 0.07f}, s * 0.03f), body);
        Part(RoundRect(P(0.1f, -0.05f), {s * 0.32f, s * 0.014f}, s * 0.007f), Hsv(0.6f, 0.1f, 0.75f));
        Part(RoundRect(P(0.1f, 0.05f), {s * 0.32f, s * 0.014f}, s * 0.007f), Hsv(0.6f, 0.1f, 0.75f));
        // The beam lies between the two rails, whose inner edges are 0.036 from the axis. Its core
        // has a half-height of only 0.008, which leaves a dark gap on both sides.
        c.Glow(RoundRect(P(0.1f, 0), {s * 0.3f, s * 0.012f}, s * 0.006f), trim, s * 0.03f, 0.8f);
        c.Fill(RoundRect(P(0.1f, 0), {s * 0.3f, s * 0.008f}, s * 0.004f), Lighter(trim, 0.7f));
        Glowing(RoundRect(P(-0.3f, 0.02f), {s * 0.05f, s * 0.03f}, s * 0.01f), trim);
    } else if (weapon == "Scatter Storm") {
        Part(RoundRect(P(-0.22f, 0.02f), {s * 0.16f, s * 0.08f}, s * 0.04f), body);
        for (int i = -2; i <= 2; ++i)
            Part(Capsule(P(-0.04f, 0), P(0.34f, 0.07f * i), s * 0.02f), Hsv(0.6f, 0.1f, 0.6f));
        // A second loop puts the lights on after all five barrels, so no barrel covers its
        // neighbour's light. The same 0.07 spacing keeps them on the barrel ends.
        for (int i = -2; i <= 2; ++i) Glowing(Circle(P(0.35f, 0.07f * i), s * 0.02f), trim);
        Part(RoundRect(P(-0.2f, -0.12f), {s * 0.08f, s * 0.04f}, s * 0.02f), Hsv(0.1f, 0.5f, 0.4f));
    } else if (weapon == "Arc Weaver") {
        Part(RoundRect(P(-0.24f, 0), {s * 0.14f, s * 0.06f}, s * 0.03f), body);
        // The rings shrink towards the muzzle, from a radius of 0.07 to 0.046, and lead the eye to
        // the bolt at the front.
        for (int i = 0; i < 4; ++i) Glowing(Ring(P(-0.02f + 0.09f * i, 0), s * (0.07f - 0.008f * i), s * 0.014f), trim);
        const Shape bolt = Polygon(
            {P(0.28f, -0.14f), P(0.36f, -0.02f), P(0.31f, -0.01f), P(0.4f, 0.14f), P(0.3f, 0.02f), P(0.35f, 0.01f)});
        Glowing(bolt, Hsv(hue + 0.1f, 0.5f, 1));
    } else {
        // An unknown weapon name still gets an icon, drawn by IconGun in the trim colour.
        IconGun(c, trim, s);
    }
}

}  // namespace art
