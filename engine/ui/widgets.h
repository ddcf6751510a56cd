#pragma once
// Basic UI components: canvases, images and the per-canvas hit tester. Drawing and event
// routing build on these.
#include <string>

#include "engine/math.h"
#include "engine/node.h"

namespace eng {

// A canvas root; nested canvases draw in sibling order over what came before.
class Canvas : public Component {
public:
    bool overrideSorting = false;
    int sortingOrder = 0;
};

// Marks a canvas whose graphics take part in hit testing.
class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics = true;
};

class Image : public Component {
public:
    std::string atlas;   // atlas resource path, empty for a plain colour
    std::string sprite;  // sprite name inside the atlas
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    bool maskable = true;
    float fillAmount = 1.0f;
    bool radialFill = false;
};

}  // namespace eng
