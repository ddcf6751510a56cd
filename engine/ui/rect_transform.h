#pragma once
// Rectangle layout of a UI node relative to its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of its own size), anchored position and size delta.
//
// The node's local position is the single source of truth: the anchored position is read from
// it and written into it, so world-space moves and anchored moves never disagree. Changing a
// size, anchor or pivot keeps the anchored positions of the rect and of everything under it,
// the way a resized panel keeps its children pinned to their anchors.
#include "engine/math.h"
#include "engine/node.h"

namespace eng {

class Camera;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    void set_anchorMin(Vec2 v);
    void set_anchorMax(Vec2 v);
    void set_anchors(Vec2 min, Vec2 max);
    void set_pivot(Vec2 v);
    void set_sizeDelta(Vec2 v);
    void set_anchoredPosition(Vec2 v);

    // The rectangle in this node's local space (pivot at the origin).
    Rect rect() const;
    // Sizes the rect to w x h with point anchors at the parent's centre.
    void SetSize(float w, float h);
    // Makes the rect this wide (or tall) whatever its anchors are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Stretches over the whole parent.
    void Stretch();
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;

    static RectTransform* Of(const Node* n) { return n ? n->GetComponent<RectTransform>() : nullptr; }

private:
    template <class F>
    void ChangeGeometry(F&& change);
    Vec2 AnchorReference() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
};

// Screen/world/rect conversions. Screen points are design pixels, origin bottom left; a null
// camera means the canvas is drawn straight onto the screen.
namespace RectTransformUtility {
Vec3 WorldToScreenPoint(const Camera* cam, Vec3 world);
// The point where the screen ray meets the rect's plane, in the rect's local space.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vec2 screen, const Camera* cam, Vec2* local);
bool ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vec2 screen, const Camera* cam, Vec3* world);
bool RectangleContainsScreenPoint(const RectTransform* rt, Vec2 screen, const Camera* cam);
}  // namespace RectTransformUtility

}  // namespace eng
