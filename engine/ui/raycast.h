#pragma once
// The drawing order of every canvas and the hit test that follows it. Root canvases draw in
// order of their sorting order (then scene order); inside a root canvas, nodes draw depth
// first in sibling order, nested canvases included, so a later sibling covers an earlier one.
// A touch is tested against the same order backwards: the topmost graphic whose canvas has an
// enabled hit tester that accepts it, which is a hit-test target, is not hidden by a rect mask
// or a canvas group, and whose rect holds the point, takes the touch.
#include <vector>

#include "engine/math.h"
#include "engine/ui/widgets.h"

namespace eng {

struct UIDrawItem {
    Graphic* graphic = nullptr;       // null for a world slot
    const WorldSlot* slot = nullptr;  // set instead of a graphic: the world draws here
    Canvas* canvas = nullptr;         // the graphic's nearest canvas
    Vec2 corners[4];                  // screen: bottom-left, top-left, top-right, bottom-right
    float alpha = 1;                  // colour alpha times the canvas groups' alpha
    bool clipped = false;
    Rect clip;  // screen rect, when clipped
};

struct UIRaycastHit {
    Graphic* graphic = nullptr;
    Node* node = nullptr;
    Camera* camera = nullptr;  // the event camera of the graphic's canvas
    Vec2 screen;
    Vec3 world;
};

namespace UIRaycast {
// Every enabled graphic (and world slot) of every drawn canvas, in drawing order (reuses
// out's storage).
void CollectDrawList(std::vector<UIDrawItem>& out);
// The topmost graphic that takes a touch at this screen point.
bool Raycast(Vec2 screen, UIRaycastHit* hit);
// The screen rect (bounding box) of a rect transform, through its canvas's camera.
bool ScreenRectOf(const RectTransform* rt, Rect* out);
}  // namespace UIRaycast

}  // namespace eng
