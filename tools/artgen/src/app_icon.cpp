#include "app_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "raster.h"
#include "style.h"

namespace art {

namespace {

// The drawing, on a 256 × 256 grid: flat shapes with a vertical gradient (from `top` at the
// shape's top edge to `bottom` at its bottom edge), painted in order.
struct Part {
    std::vector<V2> points;  // a polygon; or, with radius >= 0, a rectangle's corners {min, max}
    float radius = -1;       // corner radius of a rectangle
    Rgba top, bottom;
};

constexpr float kGrid = 256;

std::vector<Part> Drawing() {
    using namespace style;
    std::vector<Part> parts;
    // The dark ground, a rounded square as launchers show icons.
    parts.push_back({{{8, 8}, {248, 248}}, 44, kDusk, kInk});
    // The track narrows to the horizon; its lanes are the five strips between six rails.
    const float topY = 44, bottomY = 212, topL = 100, topR = 156, bottomL = 22, bottomR = 234;
    parts.push_back({{{topL, topY}, {topR, topY}, {bottomR, bottomY}, {bottomL, bottomY}},
                     -1,
                     WithAlpha(kNight, 0.9f),
                     WithAlpha(kViolet, 0.55f)});
    auto railX = [&](int i, float y) {
        const float t = (y - topY) / (bottomY - topY);
        const float l = topL + (bottomL - topL) * t, r = topR + (bottomR - topR) * t;
        return l + (r - l) * static_cast<float>(i) / 5;
    };
    for (int i = 0; i <= 5; ++i) {
        const float w0 = 0.8f, w1 = 2.6f;  // rails widen as they come near
        parts.push_back({{{railX(i, topY) - w0, topY},
                          {railX(i, topY) + w0, topY},
                          {railX(i, bottomY) + w1, bottomY},
                          {railX(i, bottomY) - w1, bottomY}},
                         -1,
                         WithAlpha(kCyan, 0.35f),
                         kCyan});
    }
    // A block in a lane at depth y (its top edge), as tall as the lane is wide there.
    auto block = [&](int lane, float y, Rgba c) {
        const float inset = 0.08f;
        const float l = railX(lane, y), r = railX(lane + 1, y), w = r - l;
        const float h = w * 0.8f;
        parts.push_back({{{l + w * inset, y}, {r - w * inset, y + h}}, w * 0.12f, Lighter(c, 0.35f), c});
    };
    block(3, 70, kGold);
    block(1, 104, kMagenta);
    block(2, 150, kLime);
    // The gun: an arrow head pointing up the track, over a glow plate.
    parts.push_back({{{128, 176}, {150, 226}, {128, 216}, {106, 226}}, -1, kWhite, kCyan});
    return parts;
}

std::string Colour(Rgba c) {
    char s[8];
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(s, sizeof s, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return s;
}

float Top(const Part& p) {
    float y = p.points[0].y;
    for (V2 v : p.points) y = std::min(y, v.y);
    return y;
}
float Bottom(const Part& p) {
    float y = p.points[0].y;
    for (V2 v : p.points) y = std::max(y, v.y);
    return y;
}

std::string Svg(const std::vector<Part>& parts) {
    std::ostringstream defs, body;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        // Gradients in user space, so they run from the shape's top to its bottom as painted.
        defs << "    <linearGradient id=\"g" << i << "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" << Top(p)
             << "\" x2=\"0\" y2=\"" << Bottom(p) << "\">"
             << "<stop offset=\"0\" stop-color=\"" << Colour(p.top) << "\" stop-opacity=\"" << p.top.a << "\"/>"
             << "<stop offset=\"1\" stop-color=\"" << Colour(p.bottom) << "\" stop-opacity=\"" << p.bottom.a << "\"/>"
             << "</linearGradient>\n";
        if (p.radius >= 0) {
            const V2 a = p.points[0], b = p.points[1];
            body << "  <rect x=\"" << a.x << "\" y=\"" << a.y << "\" width=\"" << b.x - a.x << "\" height=\""
                 << b.y - a.y << "\" rx=\"" << p.radius << "\" fill=\"url(#g" << i << ")\"/>\n";
        } else {
            body << "  <polygon points=\"";
            for (std::size_t k = 0; k < p.points.size(); ++k)
                body << (k ? " " : "") << p.points[k].x << "," << p.points[k].y;
            body << "\" fill=\"url(#g" << i << ")\"/>\n";
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <defs>\n" +
           defs.str() + "  </defs>\n" + body.str() + "</svg>\n";
}

Canvas Draw(const std::vector<Part>& parts, int size) {
    Canvas c(size, size);
    const float k = static_cast<float>(size) / kGrid;
    for (const Part& p : parts) {
        const Paint fill = Linear({0, Top(p) * k}, {0, Bottom(p) * k}, p.top, p.bottom);
        if (p.radius >= 0) {
            const V2 a = p.points[0] * k, b = p.points[1] * k;
            c.Fill(RoundRect((a + b) * 0.5f, (b - a) * 0.5f, p.radius * k), fill);
        } else {
            std::vector<V2> pts;
            for (V2 v : p.points) pts.push_back(v * k);
            c.Fill(Polygon(std::move(pts)), fill);
        }
    }
    return c;
}

}  // namespace

bool WriteAppIcons(const std::string& dir, std::string* why) {
    const std::vector<Part> parts = Drawing();
    std::ofstream svg(dir + "/laneshot.svg");
    svg << Svg(parts);
    if (!svg.flush()) {
        *why = "cannot write " + dir + "/laneshot.svg";
        return false;
    }
    for (int size : {48, 128, 256}) {
        const Canvas c = Draw(parts, size);
        if (!WritePng(c.Pixels(), size, size, dir + "/laneshot-" + std::to_string(size) + ".png", why)) return false;
    }
    return true;
}

}  // namespace art
