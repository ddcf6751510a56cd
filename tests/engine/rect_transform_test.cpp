/*
 * Checks the placement arithmetic of RectTransform: how anchors, pivot, size delta and anchored
 * position turn into a node position and a rect, and back. Each test builds a parent of 400 x 200,
 * hangs children on it through Make, then reads local positions and sizes. The later tests change
 * the parent, the node or the size and expect the other values to follow.
 */
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"

using eng::RectTransform;
using eng::Vec2;

namespace {
RectTransform* Make(eng::Node* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 size, Vec2 pos) {
    auto* rt = eng::Node::Create("n", parent)->AddComponent<RectTransform>();
    rt->set_anchors(amin, amax);
    rt->set_pivot(pivot);
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(pos);
    return rt;
}
}  // namespace

TEST(RectTransform, AnchorsPivotAndPositionPlaceTheRect) {
    // Parent 400 x 200 centred on its node.
    auto* parent = eng::Node::Create("p")->AddComponent<RectTransform>();
    parent->SetSize(400, 200);
    // Anchors are fractions of the parent. In the top-left row, anchor (0, 1) lies at (-200, 100),
    // and adding (10, -5) gives (-190, 95). On a stretched axis the size is added to the anchored
    // span: 400 - 20 = 380.
    struct Case {
        Vec2 amin, amax, pivot, size, pos;
        float wantX, wantY, wantW, wantH;  // local position and rect size
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, 0, 0, 100, 50},
        {{0, 1}, {0, 1}, {0, 1}, {100, 50}, {10, -5}, -190, 95, 100, 50},    // top-left corner
        {{1, 0}, {1, 0}, {1, 0}, {100, 50}, {0, 0}, 200, -100, 100, 50},     // bottom-right
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, 0, 0, 380, 190},  // stretched with margins
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 5}, 0, -95, 400, 30},       // bottom bar
    };
    for (const auto& c : cases) {
        RectTransform* rt = Make(parent->node(), c.amin, c.amax, c.pivot, c.size, c.pos);
        EXPECT_FLOAT_EQ(rt->node()->localPosition().x, c.wantX);
        EXPECT_FLOAT_EQ(rt->node()->localPosition().y, c.wantY);
        EXPECT_FLOAT_EQ(rt->rect().width, c.wantW);
        EXPECT_FLOAT_EQ(rt->rect().height, c.wantH);
        EXPECT_EQ(rt->anchoredPosition(), c.pos);
    }
}

TEST(RectTransform, ResizingTheParentKeepsChildrenOnTheirAnchors) {
    auto* parent = eng::Node::Create("p")->AddComponent<RectTransform>();
    parent->SetSize(400, 200);
    RectTransform* corner = Make(parent->node(), {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10});
    RectTransform* fill = Make(parent->node(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    parent->set_sizeDelta({800, 200});
    EXPECT_EQ(corner->anchoredPosition(), (Vec2{-10, -10}));
    // The right edge is now at 400, so an offset of -10 puts the pivot at 390.
    EXPECT_FLOAT_EQ(corner->node()->localPosition().x, 390);
    EXPECT_FLOAT_EQ(fill->rect().width, 800);
    // Moving the node in world space moves its anchored position too.
    corner->node()->set_localPosition({0, 0, 0});
    // Measured back from the parent's top-right corner at (400, 100).
    EXPECT_EQ(corner->anchoredPosition(), (Vec2{-400, -100}));
}

TEST(RectTransform, SizeWithCurrentAnchorsOnAStretchedRect) {
    auto* parent = eng::Node::Create("p")->AddComponent<RectTransform>();
    parent->SetSize(400, 200);
    RectTransform* fill = Make(parent->node(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(fill->rect().width, 100);
    // The anchors still span 400, so a width of 100 needs a delta of 100 - 400.
    EXPECT_FLOAT_EQ(fill->sizeDelta().x, -300);
}
