#pragma once
// A named rectangle of an atlas texture. Sprites live inside their atlas; a shared pointer to
// a sprite keeps its atlas alive.
#include <string>

#include "engine/math.h"

namespace eng {

struct Sprite {
    std::string name;
    std::string atlasPath;                      // resource path of the atlas, e.g. "Atlas/Common"
    std::string texturePath;                    // the atlas picture, a file path (may be empty headless)
    float x = 0, y = 0, width = 0, height = 0;  // pixels inside the texture, origin top left
    Vec2 pivot{0.5f, 0.5f};
    // Nine-slice borders in pixels (left, bottom, right, top); zero when the sprite has none.
    float border[4] = {0, 0, 0, 0};
    // Stands in for a sprite that could not be found; drawn as a magenta placeholder.
    bool missing = false;
};

}  // namespace eng
