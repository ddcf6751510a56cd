/*
 * Draws anti-aliased shapes and text in software and saves the result as PNG. A shape is a
 * function giving the signed distance in pixels from a point to its edge, negative inside, plus a
 * bounding box; combinators wrap such functions in new ones, and a paint maps a point to a colour.
 * Canvas samples both at pixel centres and blends into a float buffer whose colours are
 * premultiplied by alpha, while colours passed to Fill or returned by At are straight. Text uses
 * one font cache shared by all canvases, so InitText must succeed before the first Text call and
 * ShutdownText must follow the last.
 */
#include "raster.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace art {

namespace {
float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
constexpr float kPi = 3.14159265358979f;
}  // namespace

// The top byte of rgb is ignored because alpha comes separately: 0xFF8000 gives red 1, green
// 128/255 and blue 0.
Rgba Hex(std::uint32_t rgb, float a) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

Rgba Hsv(float h, float s, float v, float a) {
    // Hue counts in turns and wraps, so -0.25 and 1.75 both become 0.75.
    h = h - std::floor(h);
    const float f = h * 6;
    // The remainder matters when a tiny negative hue rounds up to exactly 1: sector 6 then becomes
    // 0, which is red, as it should be.
    const int i = static_cast<int>(f) % 6;
    const float t = f - std::floor(f);
    const float p = v * (1 - s), q = v * (1 - s * t), u = v * (1 - s * (1 - t));
    switch (i) {
        case 0: return {v, u, p, a};
        case 1: return {q, v, p, a};
        case 2: return {p, v, u, a};
        case 3: return {p, q, v, a};
        case 4: return {u, p, v, a};
        default: return {v, p, q, a};
    }
}

// Alpha is mixed along with the colour, and t is not clamped here; the gradient paints clamp it
// before calling.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
Rgba Lighter(Rgba c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }
Rgba Darker(Rgba c, float t) { return Mix(c, {0, 0, 0, c.a}, t); }

Box Box::Join(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// ---- shapes ----

Shape Circle(V2 c, float r) {
    return {[c, r](V2 p) { return (p - c).Length() - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape RoundRect(V2 c, V2 half, float radius) {
    // A radius above the shorter half side would break the distance formula, so it is capped
    // there, which gives fully rounded ends.
    radius = std::min(radius, std::min(half.x, half.y));
    return {[c, half, radius](V2 p) {
                // Distances are taken to an inner box shrunk by the radius, which is subtracted
                // again at the end. With half = (10, 6) and radius 2, a point 13 to the right of
                // the centre has qx = 5 and qy = -4, so the result is 5 + 0 - 2 = 3.
                const float qx = std::abs(p.x - c.x) - half.x + radius, qy = std::abs(p.y - c.y) - half.y + radius;
                const float outside = V2(std::max(qx, 0.0f), std::max(qy, 0.0f)).Length();
                return outside + std::min(std::max(qx, qy), 0.0f) - radius;
            },
            {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}};
}

Shape Capsule(V2 a, V2 b, float r) {
    return {[a, b, r](V2 p) {
                const V2 pa = p - a, ba = b - a;
                // h is the position of the nearest point along the segment, 0 at a and 1 at b. The
                // floor on the divisor keeps a == b valid, and the capsule is then a circle.
                const float h = Clamp01(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)));
                return (pa - ba * h).Length() - r;
            },
            {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

// Takes the smallest squared distance to the edges and flips the sign at each edge crossed, so the
// winding direction does not matter. At least one vertex is needed, because v[0] seeds the
// distance.
Shape Polygon(std::vector<V2> v) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    // The box has to be finished before the vertices are moved into the lambda below.
    for (V2 p : v) b = Box::Join(b, {p.x, p.y, p.x, p.y});
    return {[v = std::move(v)](V2 p) {
                float d = Dot(p - v[0], p - v[0]);
                float s = 1;
                for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    const V2 e = v[j] - v[i], w = p - v[i];
                    const V2 q = w - e * Clamp01(Dot(w, e) / std::max(1e-9f, Dot(e, e)));
                    d = std::min(d, Dot(q, q));
                    // One comparison includes equality and the other does not, so a vertex level
                    // with p is not counted for both of its edges.
                    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            b};
}

Shape RegularPolygon(V2 c, float r, int sides, float rot) {
    std::vector<V2> v;
    for (int i = 0; i < sides; ++i) v.push_back(c + Polar(rot + 360.0f * i / sides, r));
    return Polygon(std::move(v));
}

Shape Star(V2 c, float outer, float inner, int points, float rot) {
    std::vector<V2> v;
    // Even vertices lie on the outer radius and odd ones on the inner. Five points give ten
    // vertices, 36 degrees apart.
    for (int i = 0; i < points * 2; ++i) v.push_back(c + Polar(rot + 180.0f * i / points, i % 2 ? inner : outer));
    return Polygon(std::move(v));
}

// r is the middle of the band, not its outer edge: r = 10 and w = 4 cover radii 8 to 12.
Shape Ring(V2 c, float r, float w) {
    const float e = r + w / 2;
    return {[c, r, w](V2 p) { return std::abs((p - c).Length() - r) - w / 2; }, {c.x - e, c.y - e, c.x + e, c.y + e}};
}

// An arc from one angle to another in degrees, with round ends. The box is that of the whole ring,
// larger than needed but never too small.
Shape Arc(V2 c, float r, float w, float from, float to) {
    const float e = r + w / 2;
    const V2 a = c + Polar(from, r), b = c + Polar(to, r);
    return {[c, r, w, from, to, a, b](V2 p) {
                const V2 q = p - c;
                // atan2 gives -180 to 180, so the angle is raised by full turns until it is not
                // below from. For an arc from 90 to 270, a point at -135 becomes 225 and counts as
                // inside the span.
                float ang = std::atan2(q.y, q.x) * 180.0f / kPi;
                while (ang < from) ang += 360;
                if (ang <= to) return std::abs(q.Length() - r) - w / 2;
                // Beyond the span the nearer end point decides, which forms the round caps.
                return std::min((p - a).Length(), (p - b).Length()) - w / 2;
            },
            {c.x - e, c.y - e, c.x + e, c.y + e}};
}

Shape Union(Shape a, Shape b) {
    const Box bb = Box::Join(a.bounds, b.bounds);
    return {[a = std::move(a), b = std::move(b)](V2 p) { return std::min(a(p), b(p)); }, bb};
}

Shape Union(std::vector<Shape> parts) {
    // The box starts from the first part, so a default box does not stretch the union. An empty
    // list keeps the distance at 1e9 and paints nothing.
    Box bb = parts.empty() ? Box{} : parts[0].bounds;
    for (const Shape& s : parts) bb = Box::Join(bb, s.bounds);
    return {[parts = std::move(parts)](V2 p) {
                float d = 1e9f;
                for (const Shape& s : parts) d = std::min(d, s(p));
                return d;
            },
            bb};
}

// Cutting can only remove area, so a's box still holds. The edge is exact, but the distance away
// from it may come out too small, which a glow around the shape will show.
Shape Subtract(Shape a, Shape b) {
    const Box bb = a.bounds;
    return {[a = std::move(a), b = std::move(b)](V2 p) { return std::max(a(p), -b(p)); }, bb};
}

Shape Intersect(Shape a, Shape b) {
    // For parts that lie apart this box turns inside out, and the pixel loops then have little or
    // nothing to visit.
    const Box bb{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
                 std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)};
    return {[a = std::move(a), b = std::move(b)](V2 p) { return std::max(a(p), b(p)); }, bb};
}

// The band straddles the edge: w = 4 covers distances -2 to 2.
Shape Outline(Shape s, float w) {
    const Box bb = s.bounds.Grow(w);
    return {[s = std::move(s), w](V2 p) { return std::abs(s(p)) - w / 2; }, bb};
}

Shape Offset(Shape s, float r) {
    // A negative r shrinks the shape, and the box then stays as it was, since it is still large
    // enough.
    const Box bb = s.bounds.Grow(std::max(0.0f, r));
    return {[s = std::move(s), r](V2 p) { return s(p) - r; }, bb};
}

Shape Rotated(Shape s, V2 pivot, float degrees) {
    // The rotated bounds: the box of the four rotated corners.
    const Box o = s.bounds;
    Box bb{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 corner : {V2{o.x0, o.y0}, V2{o.x1, o.y0}, V2{o.x0, o.y1}, V2{o.x1, o.y1}}) {
        const V2 q = pivot + Rotate(corner - pivot, degrees);
        bb = Box::Join(bb, {q.x, q.y, q.x, q.y});
    }
    // The shape itself stays put; the sample point is turned back by the same angle and tested
    // against it.
    return {[s = std::move(s), pivot, degrees](V2 p) { return s(pivot + Rotate(p - pivot, -degrees)); }, bb};
}

Paint Solid(Rgba c) {
    return [c](V2) { return c; };
}

Paint Linear(V2 from, V2 to, Rgba a, Rgba b) {
    const V2 d = to - from;
    const float len2 = std::max(1e-6f, Dot(d, d));
    // Projects p onto the line between the two ends. From (0, 0) to (0, 100), the point (30, 25)
    // gives 2500 / 10000 = 0.25; beyond the ends the end colours continue.
    return [from, d, len2, a, b](V2 p) { return Mix(a, b, Clamp01(Dot(p - from, d) / len2)); };
}

Paint Radial(V2 c, float r, Rgba inner, Rgba outer) {
    return [c, r, inner, outer](V2 p) { return Mix(inner, outer, Clamp01((p - c).Length() / r)); };
}

// ---- canvas ----

Canvas::Canvas(int w, int h, Rgba clear) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h) {
    // The clear colour arrives straight, but the buffer holds premultiplied values.
    const Rgba pm{clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a};
    std::fill(px_.begin(), px_.end(), pm);
}

void Canvas::Over(int x, int y, Rgba c, float coverage) {
    const float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    Rgba& d = Premul(x, y);
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

void Canvas::Fill(const Shape& s, const Paint& p, float opacity) {
    // The margin leaves room for the soft edge, which reaches half a pixel outside the shape.
    const Box b = s.bounds.Grow(1.5f);
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0))),
              x1 = std::min(w_, static_cast<int>(std::ceil(b.x1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0))),
              y1 = std::min(h_, static_cast<int>(std::ceil(b.y1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const V2 q{x + 0.5f, y + 0.5f};
            // Distance becomes coverage over one pixel: a centre on the edge gets 0.5, one half a
            // pixel inside gets 1, and one half a pixel outside gets 0.
            const float cov = Clamp01(0.5f - s(q));
            if (cov > 0) Over(x, y, p(q), cov * opacity);
        }
}

void Canvas::Flood(const Paint& p) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) Over(x, y, p({x + 0.5f, y + 0.5f}), 1);
}

void Canvas::Glow(const Shape& s, Rgba c, float radius, float strength) {
    const Box b = s.bounds.Grow(radius * 4);
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0))),
              x1 = std::min(w_, static_cast<int>(std::ceil(b.x1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0))),
              y1 = std::min(h_, static_cast<int>(std::ceil(b.y1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Points inside the shape count as distance 0, so the glow fills the interior at full
            // strength too.
            const float d = std::max(0.0f, s({x + 0.5f, y + 0.5f}));
            if (d > radius * 4) continue;
            // Faded out over the last pixels before the picture's edge, so a glow that
            // reaches it does not end in a visible square.
            const float edge = std::min(std::min(x + 0.5f, w_ - x - 0.5f), std::min(y + 0.5f, h_ - y - 0.5f));
            const float t = std::clamp(edge / std::max(radius, 1.0f), 0.0f, 1.0f);
            // The linear factor brings the exponential to exactly 0 at four radii, so there is no
            // step at the cut-off. At one radius the glow is strength * 0.368 * 0.75, about 0.28
            // of full.
            const float f = strength * std::exp(-d / radius) * (1 - d / (radius * 4)) * t * t * (3 - 2 * t);
            Over(x, y, c, f);
        }
}

// The order matters: the glow lies beneath, the tube covers its middle, and a pale core goes on
// top. The core is 40 percent of the width but at least one pixel, so width 6 gives 2.4.
void Canvas::Neon(const Shape& s, Rgba c, float width, float glowRadius, float glowStrength) {
    const Shape tube = Outline(s, width);
    Glow(tube, c, glowRadius, glowStrength);
    Fill(tube, c);
    Fill(Outline(s, std::max(1.0f, width * 0.4f)), Lighter(c, 0.65f));
}

void Canvas::Draw(const Canvas& src, int ox, int oy, float opacity) {
    for (int y = 0; y < src.h_; ++y)
        for (int x = 0; x < src.w_; ++x) {
            const int tx = ox + x, ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            const Rgba s = src.Premul(x, y);
            const float a = s.a * opacity;
            if (a <= 0) continue;
            Rgba& d = Premul(tx, ty);
            // The source colour is already multiplied by its alpha, so only opacity is applied
            // here; using a would apply alpha twice.
            d.r = s.r * opacity + d.r * (1 - a);
            d.g = s.g * opacity + d.g * (1 - a);
            d.b = s.b * opacity + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
}

void Canvas::Add(const Canvas& src, int ox, int oy, float gain) {
    for (int y = 0; y < src.h_; ++y)
        for (int x = 0; x < src.w_; ++x) {
            const int tx = ox + x, ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            const Rgba s = src.Premul(x, y);
            Rgba& d = Premul(tx, ty);
            d.r = std::min(1.0f, d.r + s.r * gain);
            d.g = std::min(1.0f, d.g + s.g * gain);
            d.b = std::min(1.0f, d.b + s.b * gain);
            d.a = std::min(1.0f, d.a + s.a * gain);
            // Premultiplied colour may not exceed alpha, or dividing by alpha later would give
            // channels above 1.
            d.r = std::min(d.r, d.a);
            d.g = std::min(d.g, d.a);
            d.b = std::min(d.b, d.a);
        }
}

// Three box blurs in each direction come close to a Gaussian. A running sum makes the cost per
// pixel independent of the radius.
void Canvas::Blur(int radius) {
    if (radius <= 0) return;
    std::vector<Rgba> tmp(px_.size());
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w_ : h_, lines = horizontal ? h_ : w_;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> Rgba& {
                // Positions past the ends repeat the border pixel, so the border does not darken
                // or fade.
                i = std::clamp(i, 0, n - 1);
                return horizontal ? px_[static_cast<std::size_t>(l) * w_ + i]
                                  : px_[static_cast<std::size_t>(i) * w_ + l];
            };
            Rgba sum{0, 0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                const Rgba& c = at(i);
                sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
            }
            const float k = 1.0f / (2 * radius + 1);
            for (int i = 0; i < n; ++i) {
                Rgba& o =
                    horizontal ? tmp[static_cast<std::size_t>(l) * w_ + i] : tmp[static_cast<std::size_t>(i) * w_ + l];
                o = {sum.r * k, sum.g * k, sum.b * k, sum.a * k};
                // Slides the window one pixel on. With radius 2, pixel 5 averages 3 to 7; the step
                // to pixel 6 adds 8 and drops 3. Results go to tmp, so these reads still see the
                // unblurred values.
                const Rgba& add = at(i + radius + 1);
                const Rgba& sub = at(i - radius);
                sum.r += add.r - sub.r, sum.g += add.g - sub.g, sum.b += add.b - sub.b, sum.a += add.a - sub.a;
            }
        }
        // The result becomes the input of the next pass. The old buffer can be reused as it is,
        // because a pass overwrites all of it.
        px_.swap(tmp);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

Rgba Canvas::At(int x, int y) const {
    const Rgba& p = Premul(x, y);
    // Nothing can be divided out at zero alpha, so such pixels come back as transparent black.
    if (p.a <= 0) return {0, 0, 0, 0};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// Returns straight RGBA, four bytes per pixel, row by row without padding, which is the layout
// WritePng takes. Values are rounded, so 0.5 becomes 128.
std::vector<std::uint8_t> Canvas::Pixels() const {
    std::vector<std::uint8_t> out(px_.size() * 4);
    for (std::size_t i = 0; i < px_.size(); ++i) {
        const Rgba& p = px_[i];
        const float a = Clamp01(p.a);
        const float inv = a > 0 ? 1 / a : 0;
        out[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(Clamp01(p.r * inv) * 255));
        out[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(Clamp01(p.g * inv) * 255));
        out[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(Clamp01(p.b * inv) * 255));
        out[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
    return out;
}

// ---- text ----

namespace {
struct Fonts {
    std::string file;
    std::map<int, TTF_Font*> open;
    TTF_Font* Get(int px) {
        if (auto it = open.find(px); it != open.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(file.c_str(), px);
        // A failed open is stored as null too, so that size is not tried again on later calls.
        open[px] = f;
        return f;
    }
};
Fonts& fonts() {
    static Fonts f;
    return f;
}
}  // namespace

// Starts SDL_ttf and remembers the first matching font file; the fonts themselves are opened on
// demand, one per size. On failure the reason is written through why, which must not be null.
bool InitText(std::string* why) {
    if (TTF_Init() != 0) {
        *why = std::string("SDL_ttf did not start: ") + TTF_GetError();
        return false;
    }
    // The game's own font family (scripts/setup installs it), in its bold cut.
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/local/share/fonts"}) {
        const auto f = std::filesystem::path(dir) / "DejaVuSans-Bold.ttf";
        if (std::filesystem::exists(f)) {
            fonts().file = f.string();
            return true;
        }
    }
    *why = "no DejaVuSans-Bold.ttf in the system fonts (install fonts-dejavu-core)";
    return false;
}

void ShutdownText() {
    // Fonts have to be closed while SDL_ttf is still running, and clearing the map keeps closed
    // pointers from being handed out again.
    for (auto& [px, f] : fonts().open)
        if (f) TTF_CloseFont(f);
    fonts().open.clear();
    TTF_Quit();
}

// Draws the text centred on at and returns its width in pixels without the glow, or 0 if nothing
// could be drawn. The size is rounded to whole pixels.
float Canvas::Text(const std::string& text, V2 at, float size, Rgba c, float glow, bool bold) {
    TTF_Font* f = fonts().Get(static_cast<int>(std::lround(size)));
    if (!f || text.empty()) return 0;
    TTF_SetFontStyle(f, bold ? TTF_STYLE_NORMAL : TTF_STYLE_NORMAL);
    // Rendered in white because only the alpha is used, as a coverage mask; the wanted colour is
    // applied below.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return 0;
    // RGBA32 fixes the byte order in memory, so byte 3 is alpha on any platform.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return 0;
    // Room for the halo to spread without being cut off. Glow 8 pads by 24 pixels, while the blur
    // has radius 4 and reaches 12 in its three passes.
    const int pad = glow > 0 ? static_cast<int>(glow * 3) : 0;
    Canvas mask(s->w + pad * 2, s->h + pad * 2);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Rows are stepped by pitch, since SDL may pad them beyond four bytes per pixel.
            const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            const float a = p[3] / 255.0f;
            mask.Premul(x + pad, y + pad) = {c.r * a * c.a, c.g * a * c.a, c.b * a * c.a, a * c.a};
        }
    // Taking off the padding puts the glyphs, not the padded mask, at the centre. For at.x = 100,
    // width 40 and pad 24 the mask starts at 56 and the glyphs at 80.
    const int ox = static_cast<int>(std::lround(at.x - s->w / 2.0f)) - pad;
    const int oy = static_cast<int>(std::lround(at.y - s->h / 2.0f)) - pad;
    const float width = static_cast<float>(s->w);
    SDL_FreeSurface(s);
    if (glow > 0) {
        Canvas halo = mask;
        halo.Blur(static_cast<int>(std::max(1.0f, glow / 2)));
        Draw(halo, ox, oy, 0.9f);
    }
    Draw(mask, ox, oy);
    return width;
}

bool WritePng(const std::vector<std::uint8_t>& rgba, int w, int h, const std::string& path, std::string* why) {
    // The surface borrows the pixels rather than copying them, so rgba must hold w * h * 4 bytes
    // and outlive it. The cast is there because SDL takes a non-const pointer; saving only reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        *why = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) *why = std::string("cannot write ") + path + ": " + SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

// The state must not be zero, since shifts and xors would keep it zero and each result would be 0.
// The upper half of the product is returned because its bits are the better mixed ones.
std::uint32_t Rng::Next() {
    // xorshift64*
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return static_cast<std::uint32_t>((s_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// The largest values of Next round up to 2^32 as a float, so b itself can be returned; a caller
// turning the result into an index has to allow for that.
float Rng::Uniform(float a, float b) { return a + (b - a) * (Next() / 4294967296.0f); }

}  // namespace art
