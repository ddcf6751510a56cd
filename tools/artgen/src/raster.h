#pragma once
// A small 2-D painter for the game's pictures: shapes are signed distance functions (pixels,
// negative inside), so edges come out antialiased and a neon glow is just a falloff of the
// distance. Colours are straight RGBA in 0..1; the canvas keeps them premultiplied.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct V2 {
    float x = 0, y = 0;
    constexpr V2() = default;
    constexpr V2(float x_, float y_) : x(x_), y(y_) {}
    constexpr V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
    constexpr V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
    constexpr V2 operator*(float s) const { return {x * s, y * s}; }
    float Length() const { return std::sqrt(x * x + y * y); }
};
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline V2 Rotate(V2 p, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f, c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}
inline V2 Polar(float degrees, float r) { return Rotate({r, 0}, degrees); }

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB.
Rgba Hex(std::uint32_t rgb, float a = 1);
// Hue in turns (0..1), saturation and value 0..1.
Rgba Hsv(float h, float s, float v, float a = 1);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, float a);
Rgba Lighter(Rgba c, float t);  // towards white
Rgba Darker(Rgba c, float t);   // towards black

// Pixel bounds of a shape (what a paint call has to visit).
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Box Grow(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    static Box Join(Box a, Box b);
};

struct Shape {
    std::function<float(V2)> d;
    Box bounds;
    float operator()(V2 p) const { return d(p); }
};

Shape Circle(V2 c, float r);
// Centre, half size, corner radius.
Shape RoundRect(V2 c, V2 half, float radius);
Shape Capsule(V2 a, V2 b, float r);
// Any simple polygon, points in order.
Shape Polygon(std::vector<V2> pts);
Shape RegularPolygon(V2 c, float r, int sides, float rotationDegrees = -90);
Shape Star(V2 c, float outer, float inner, int points, float rotationDegrees = -90);
// A ring of width `w` centred on radius r.
Shape Ring(V2 c, float r, float w);
// The part of a ring between two angles (degrees, counter-clockwise in picture space).
Shape Arc(V2 c, float r, float w, float fromDeg, float toDeg);
Shape Union(Shape a, Shape b);
Shape Union(std::vector<Shape> parts);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
// The band of width w around the shape's edge.
Shape Outline(Shape s, float w);
// Grown (r > 0) or shrunk.
Shape Offset(Shape s, float r);
// Rotated about `pivot`, then moved.
Shape Rotated(Shape s, V2 pivot, float degrees);

using Paint = std::function<Rgba(V2)>;
Paint Solid(Rgba c);
Paint Linear(V2 from, V2 to, Rgba a, Rgba b);
Paint Radial(V2 c, float r, Rgba inner, Rgba outer);

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h, Rgba clear = {0, 0, 0, 0});
    int width() const { return w_; }
    int height() const { return h_; }
    V2 centre() const { return {w_ * 0.5f, h_ * 0.5f}; }

    void Fill(const Shape& s, const Paint& p, float opacity = 1);
    void Fill(const Shape& s, Rgba c) { Fill(s, Solid(c)); }
    // Paints every pixel.
    void Flood(const Paint& p);
    void Stroke(const Shape& s, float width, Rgba c) { Fill(Outline(s, width), c); }
    // Light falling off outside the shape's edge over `radius` pixels (full inside).
    void Glow(const Shape& s, Rgba c, float radius, float strength = 1);
    // A neon tube along the shape's edge: a wide glow, the coloured tube and a pale core.
    void Neon(const Shape& s, Rgba c, float width, float glowRadius = 10, float glowStrength = 0.75f);
    // Text centred on `at` (font size in pixels); a glow of the same colour when glow > 0.
    // Returns the drawn width.
    float Text(const std::string& text, V2 at, float size, Rgba c, float glow = 0, bool bold = true);
    // src drawn over this one with its top left at (x, y).
    void Draw(const Canvas& src, int x, int y, float opacity = 1);
    // Adds light (premultiplied add), for glows over busy pictures.
    void Add(const Canvas& src, int x, int y, float gain = 1);
    // A box blur of the given radius, three passes (close to a gaussian).
    void Blur(int radius);

    Rgba At(int x, int y) const;  // straight colour
    // Straight RGBA8, rows top first.
    std::vector<std::uint8_t> Pixels() const;
    // Raw premultiplied access for painters that work per pixel.
    Rgba& Premul(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    const Rgba& Premul(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }

private:
    void Over(int x, int y, Rgba straight, float coverage);
    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
};

// The font the labels are set in; false (with the reason) when none can be opened.
bool InitText(std::string* why);
void ShutdownText();

bool WritePng(const std::vector<std::uint8_t>& rgba, int w, int h, const std::string& path, std::string* why);

// A repeatable pseudo-random sequence for the generators (never the game's random).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next();
    float Uniform(float a = 0, float b = 1);

private:
    std::uint64_t s_;
};

}  // namespace art
