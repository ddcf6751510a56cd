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

bool WritePng(const Picture& p, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, Picture* out, std::string* error);

}  // namespace eng::gfx
