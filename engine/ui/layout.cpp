/*
 * Computes the sizes that layout groups ask for, then sizes and places their children, one axis at
 * a time. Rebuild runs Calculate, which goes from the leaves up and stores totals on each group,
 * and then Set, which goes from the root down and turns those totals into positions. The totals
 * are the only link between the two passes, so SetChildrenAxis relies on CalculateAxis having run
 * for the same axis first. A group sees a nested group only through Reported, which merges what a
 * node's components ask for into one number. The horizontal axis is finished before the vertical
 * one starts.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/ui/widgets.h"
#include "engine/world.h"

namespace eng {

namespace {

// Decides whether a child takes up room in its group. Both passes use this same test, so the
// children that were summed are the ones that get placed. A disabled LayoutElement cannot opt its
// node out, and *rt may be null when the result is false.
bool InLayout(const Node* n, RectTransform** rt) {
    if (!n->activeSelf() || n->destroyed()) return false;
    *rt = RectTransform::Of(n);
    if (!*rt) return false;
    auto* le = n->GetComponent<LayoutElement>();
    return !(le && le->enabled() && le->ignoreLayout);
}

float Axis(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }

void ChildSizes(const RectTransform* child, int axis, bool control, bool forceExpand, float* mn, float* pref,
                float* flex) {
    // A child whose size the group does not control reports its current sizeDelta as both minimum
    // and preferred, so interpolating between the two cannot change it.
    if (!control) {
        *mn = Axis(child->sizeDelta(), axis);
        *pref = *mn;
        *flex = 0;
    } else {
        *mn = UILayout::GetMinSize(child, axis);
        *pref = UILayout::GetPreferredSize(child, axis);
        *flex = UILayout::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: they keep their size but get a wider slot, and
    // SetChildrenAxis aligns them inside it.
    if (forceExpand) *flex = std::max(*flex, 1.0f);
}

}  // namespace

// Reads the enum as a row-major 3x3 grid: the remainder is the column and the quotient the row,
// each mapped to 0, 0.5 or 1. Value 5 gives 1 horizontally and 0.5 vertically. Reordering the enum
// would break this.
float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Finds where content starts so that the free space is split by the alignment. With size 200,
// padding 10 on both sides, content 100 and alignment 0.5, the surplus is 80 and the start is 10 +
// 40 = 50. A negative surplus shifts content that is too large by the same rule.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    const RectTransform* rt = RectTransform::Of(node());
    const float available = rt ? Axis(rt->rect().size(), axis) : 0;
    const float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void HorizontalOrVerticalLayoutGroup::CalculateAxis(int axis) {
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // True when this axis runs across the stacking direction, such as the width of a vertical
    // group. There the largest child decides the totals; along the stacking direction children add
    // up.
    const bool alongOther = vertical_ ^ (axis == 1);
    float tMin = pad, tPref = pad, tFlex = 0;
    int count = 0;
    for (std::size_t i = 0; i < node()->childCount(); ++i) {
        RectTransform* child;
        if (!InLayout(node()->child(i), &child)) continue;
        float mn, pref, flex;
        ChildSizes(child, axis, control, expand, &mn, &pref, &flex);
        if (alongOther) {
            tMin = std::max(mn + pad, tMin);
            tPref = std::max(pref + pad, tPref);
            tFlex = std::max(flex, tFlex);
        } else {
            tMin += mn + spacing;
            tPref += pref + spacing;
            tFlex += flex;
        }
        ++count;
    }
    // The loop added one spacing per child, but n children have only n - 1 gaps. With no children
    // nothing was added, so nothing is taken off.
    if (!alongOther && count > 0) {
        tMin -= spacing;
        tPref -= spacing;
    }
    totalMin[axis] = tMin;
    // Keeps preferred from falling below minimum, which the interpolation in SetChildrenAxis
    // depends on.
    totalPreferred[axis] = std::max(tMin, tPref);
    totalFlexible[axis] = tFlex;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAxis(int axis) {
    const RectTransform* self = RectTransform::Of(node());
    if (!self) return;
    const float size = Axis(self->rect().size(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float align = AlignmentOnAxis(axis);
    const bool alongOther = vertical_ ^ (axis == 1);
    const std::size_t n = node()->childCount();
    // Across the stacking direction each child is placed on its own, so spacing, order and the
    // group's totals play no part.
    if (alongOther) {
        const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (std::size_t i = 0; i < n; ++i) {
            RectTransform* child;
            if (!InLayout(node()->child(i), &child)) continue;
            float mn, pref, flex;
            ChildSizes(child, axis, control, expand, &mn, &pref, &flex);
            const float required = std::clamp(inner, mn, flex > 0 ? size : pref);
            const float start = StartOffset(axis, required);
            // A controlled child is resized to its slot. Otherwise it keeps its size and is moved
            // within the slot by the alignment.
            if (control)
                UILayout::SetChildAlongAxis(child, axis, start, required);
            else
                UILayout::SetChildAlongAxis(child, axis, start + (required - Axis(child->sizeDelta(), axis)) * align);
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float flexMul = 0;
    const float surplus = size - totalPreferred[axis];
    if (surplus > 0) {
        // With no flexible child to absorb the surplus, the whole block is aligned instead. The
        // stored total includes padding and StartOffset adds it again, so it is taken off here.
        // Otherwise each unit of flex gets an equal share: a surplus of 100 over a total flex of 2
        // gives 50 per unit.
        if (totalFlexible[axis] == 0)
            pos = StartOffset(axis, totalPreferred[axis] - (axis == 0 ? padding.horizontal() : padding.vertical()));
        else
            flexMul = surplus / totalFlexible[axis];
    }
    float lerp = 0;
    // Tells how far children grow from minimum to preferred. Totals of 100 and 200 in a size of
    // 150 give 0.5. Below the minimum it stays 0, so children keep their minimum and overflow.
    // Equal totals are skipped to avoid dividing by zero.
    if (totalMin[axis] != totalPreferred[axis])
        lerp = std::clamp((size - totalMin[axis]) / (totalPreferred[axis] - totalMin[axis]), 0.0f, 1.0f);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = reverseArrangement ? n - 1 - k : k;
        RectTransform* child;
        if (!InLayout(node()->child(i), &child)) continue;
        float mn, pref, flex;
        ChildSizes(child, axis, control, expand, &mn, &pref, &flex);
        const float childSize = Lerp(mn, pref, lerp) + flex * flexMul;
        // An uncontrolled child of 50 in a slot of 80 with alignment 0.5 is moved 15 into the
        // slot.
        if (control)
            UILayout::SetChildAlongAxis(child, axis, pos, childSize);
        else
            UILayout::SetChildAlongAxis(child, axis, pos + (childSize - Axis(child->sizeDelta(), axis)) * align);
        // Advances by the slot rather than by the child's own size, to match what CalculateAxis
        // summed.
        pos += childSize + spacing;
    }
}

namespace UILayout {

namespace {
// What a node reports along an axis: a LayoutElement's value wins where it is set (>= 0);
// otherwise the largest that its layout groups and graphics report.
enum class Kind { Min, Preferred, Flexible };
// Merges a node's enabled components into one size. Groups answer with their stored totals, so
// they must have been calculated already, and graphics contribute only to the preferred size. If
// several LayoutElements set the value, the last one wins. With nothing to report the result is 0.
float Reported(const RectTransform* rt, int axis, Kind kind) {
    float v = 0, over = -1;
    for (const auto& c : rt->node()->components()) {
        if (!c->enabled()) continue;
        if (auto* le = dynamic_cast<LayoutElement*>(c.get())) {
            const float x = kind == Kind::Min         ? (axis == 0 ? le->minWidth : le->minHeight)
                            : kind == Kind::Preferred ? (axis == 0 ? le->preferredWidth : le->preferredHeight)
                                                      : (axis == 0 ? le->flexibleWidth : le->flexibleHeight);
            if (x >= 0) over = x;
        } else if (auto* g = dynamic_cast<LayoutGroup*>(c.get())) {
            v = std::max(v, kind == Kind::Min         ? g->totalMin[axis]
                            : kind == Kind::Preferred ? g->totalPreferred[axis]
                                                      : g->totalFlexible[axis]);
        } else if (auto* gr = dynamic_cast<Graphic*>(c.get())) {
            if (kind == Kind::Preferred) v = std::max(v, axis == 0 ? gr->preferredWidth() : gr->preferredHeight());
        }
    }
    return over >= 0 ? over : v;
}
}  // namespace

float GetMinSize(const RectTransform* rt, int axis) { return Reported(rt, axis, Kind::Min); }

float GetPreferredSize(const RectTransform* rt, int axis) {
    // The minimum wins over a smaller preferred size: a minimum of 80 with a preferred size of 50
    // gives 80.
    return std::max(Reported(rt, axis, Kind::Preferred), GetMinSize(rt, axis));
}

float GetFlexibleSize(const RectTransform* rt, int axis) { return Reported(rt, axis, Kind::Flexible); }

void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    // Both anchors go to one point before anything is read, so sizeDelta equals the size and
    // anchoredPosition is measured from the parent's top-left corner.
    child->set_anchors({0, 1}, {0, 1});
    Vec2 sd = child->sizeDelta();
    if (size >= 0) {
        if (axis == 0)
            sd.x = size;
        else
            sd.y = size;
        child->set_sizeDelta(sd);
    } else {
        size = axis == 0 ? sd.x : sd.y;
    }
    // The anchored position is that of the pivot, while pos is the distance to the child's near
    // edge. With pos 10, size 40 and pivot 0.5 this gives x = 30, or y = -30, since y points up
    // and layout runs down.
    Vec2 ap = child->anchoredPosition();
    if (axis == 0)
        ap.x = pos + size * child->pivot().x;
    else
        ap.y = -pos - size * (1 - child->pivot().y);
    child->set_anchoredPosition(ap);
}

namespace {
// Children go first because a group's CalculateAxis reads the totals of the groups nested in it.
void Calculate(Node* n, int axis) {
    if (!n->activeSelf() || n->destroyed()) return;
    for (std::size_t i = 0; i < n->childCount(); ++i) Calculate(n->child(i), axis);
    for (const auto& c : n->components())
        if (auto* g = dynamic_cast<LayoutGroup*>(c.get()); g && g->enabled()) g->CalculateAxis(axis);
}

// Works from the top down: a node must have its final size before its group divides that size, and
// the group must have sized the children before they lay out their own.
void Set(Node* n, int axis) {
    if (!n->activeSelf() || n->destroyed()) return;
    RectTransform* rt = RectTransform::Of(n);
    if (rt)
        for (const auto& c : n->components()) {
            // Fitters run ahead of the group loop below, so that SetChildrenAxis reads the fitted
            // rect and not the old one.
            auto* f = dynamic_cast<ContentSizeFitter*>(c.get());
            if (!f || !f->enabled()) continue;
            const auto mode = axis == 0 ? f->horizontalFit : f->verticalFit;
            if (mode == ContentSizeFitter::FitMode::Unconstrained) continue;
            const float size =
                mode == ContentSizeFitter::FitMode::MinSize ? GetMinSize(rt, axis) : GetPreferredSize(rt, axis);
            rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                          size);
        }
    for (const auto& c : n->components())
        if (auto* g = dynamic_cast<LayoutGroup*>(c.get()); g && g->enabled() && rt) g->SetChildrenAxis(axis);
    for (std::size_t i = 0; i < n->childCount(); ++i) Set(n->child(i), axis);
}

// Finds the topmost canvases and stops at each, because Rebuild already covers the whole subtree,
// nested canvases included.
void RebuildUnder(Node* n) {
    if (!n->activeSelf() || n->destroyed()) return;
    if (n->GetComponent<Canvas>()) {
        Rebuild(n);
        return;
    }
    for (std::size_t i = 0; i < n->childCount(); ++i) RebuildUnder(n->child(i));
}
}  // namespace

void Rebuild(Node* root) {
    if (!root) return;
    // Both passes finish for widths before heights begin, so whatever is measured for the heights
    // sees the final widths.
    for (int axis = 0; axis < 2; ++axis) {
        Calculate(root, axis);
        Set(root, axis);
    }
}

void RebuildAll() {
    World& w = World::Get();
    for (std::size_t i = 0; i < w.rootCount(); ++i) RebuildUnder(w.root(i));
}

}  // namespace UILayout

}  // namespace eng
