#include "engine/ui/rect_transform.h"

namespace eng {

static Rect ParentRect(const Node* n) {
    const Node* p = n->parent();
    if (RectTransform* pr = RectTransform::Of(p)) return pr->rect();
    return {};
}

Rect RectTransform::rect() const {
    const Rect pr = node() ? ParentRect(node()) : Rect{};
    const float w = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    const float h = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

void RectTransform::ApplyLayout() {
    if (!node()) return;
    const Node* p = node()->parent();
    const RectTransform* pr = RectTransform::Of(p);
    if (!pr) return;
    const Rect prc = pr->rect();
    // Anchor reference point inside the parent, then the pivot offset.
    const float ax = prc.x + prc.width * Lerp(anchorMin.x, anchorMax.x, pivot.x);
    const float ay = prc.y + prc.height * Lerp(anchorMin.y, anchorMax.y, pivot.y);
    const Vec3 lp = node()->localPosition();
    node()->set_localPosition({ax + anchoredPosition.x, ay + anchoredPosition.y, lp.z});
}

}  // namespace eng
