#pragma once
// Rectangle layout of a UI node relative to its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of its own size), anchored position and size delta.
#include "engine/math.h"
#include "engine/node.h"

namespace eng {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // The rectangle in this node's local space (pivot at the origin).
    Rect rect() const;
    // Sizes the rect to w x h with point anchors.
    void SetSize(float w, float h) { sizeDelta = {w, h}; anchorMin = anchorMax = {0.5f, 0.5f}; }
    // Stretches over the whole parent.
    void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; sizeDelta = {0, 0}; anchoredPosition = {}; }
    // Recomputes the node's local position from the anchors (parents must be laid out first).
    void ApplyLayout();

    static RectTransform* Of(const Node* n) { return n ? n->GetComponent<RectTransform>() : nullptr; }
};

}  // namespace eng
