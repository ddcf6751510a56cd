#pragma once
// A drawn frame in memory (RGBA, rows top first) and its PNG form.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng::gfx {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // The colour at (x, y), top-left origin; transparent black outside.
    Color At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

// The picture n times smaller on each side, each pixel the mean of its n × n block (edge
// pixels that do not fill a block are dropped).
inline Picture Shrink(const Picture& p, int n) {
    if (n <= 1) return p;
    Picture out;
    out.width = p.width / n;
    out.height = p.height / n;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx)
                        sum += p.rgba[((static_cast<std::size_t>(y) * n + dy) * p.width + x * n + dx) * 4 + c];
                out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + n * n / 2) / (n * n));
            }
    return out;
}

bool WritePng(const Picture& p, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, Picture* out, std::string* error);

}  // namespace eng::gfx
