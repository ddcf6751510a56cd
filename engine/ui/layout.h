#pragma once
// Layout groups and size fitters. Layout is computed on demand (UILayout::Rebuild), by the
// event system before a hit test, by scroll views before they measure their content, and by
// the renderer before drawing: widths first (sizes bottom-up, then placement top-down), then
// heights. Children of a group are placed with top-left anchors; a group that controls a
// child's size sets it from the child's min/preferred/flexible sizes.
#include "engine/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace eng {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Overrides the sizes a node reports to its layout group (negative: no override).
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Results of the latest size pass, per axis (0 horizontal, 1 vertical).
    float totalMin[2] = {0, 0}, totalPreferred[2] = {0, 0}, totalFlexible[2] = {0, 0};
    virtual void CalculateAxis(int axis) = 0;
    virtual void SetChildrenAxis(int axis) = 0;

protected:
    float AlignmentOnAxis(int axis) const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool childControlWidth = true, childControlHeight = true;
    bool reverseArrangement = false;

    void CalculateAxis(int axis) override;
    void SetChildrenAxis(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

// Sizes its own rect to what its content asks for.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

namespace UILayout {
float GetMinSize(const RectTransform* rt, int axis);
float GetPreferredSize(const RectTransform* rt, int axis);
float GetFlexibleSize(const RectTransform* rt, int axis);
// Lays out everything under (and including) root.
void Rebuild(Node* root);
// Lays out every root canvas.
void RebuildAll();
// Places a child along an axis the way groups do (top-left anchors); size < 0 keeps its size.
void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);
}  // namespace UILayout

}  // namespace eng
