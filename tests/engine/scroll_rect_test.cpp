/*
 * Drives a vertical ScrollRect with queued touches and reads back the content's anchored position.
 * That y is 0 at the top of the list and grows as the content scrolls up. Between them the tests
 * cover inertia after release, the elastic return from past the end, and content shorter than its
 * viewport.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui_scene.h"

using namespace ui_test;

namespace {
struct List {
    eng::ScrollRect* scroll;
    eng::RectTransform* content;
};
// A 400-high viewport over a content of the given height, both top-anchored.
List MakeList(Scene& s, float contentHeight) {
    eng::Node* view = Box(s.canvas, "Scroll", 360, 780, 600, 400);
    view->AddComponent<eng::Image>();
    view->AddComponent<eng::RectMask>();
    auto* sr = view->AddComponent<eng::ScrollRect>();
    sr->horizontal = false;
    eng::Node* content = eng::Node::Create("Content", view);
    auto* crt = content->AddComponent<eng::RectTransform>();
    // Stretches the content along the viewport's top edge. With a sizeDelta x of 0 it is exactly
    // as wide as the viewport, and the y part is its full height.
    crt->set_anchors({0, 1}, {1, 1});
    crt->set_pivot({0.5f, 1});
    crt->set_sizeDelta({0, contentHeight});
    crt->set_anchoredPosition({0, 0});
    sr->content = crt;
    return {sr, crt};
}
void Drag(Scene& s, float fromY, float toY, int steps) {
    eng::Input::QueueTouchDown({360, fromY});
    s.Frames();
    for (int i = 1; i <= steps; ++i) {
        // Goes in equal steps, each with a frame of its own: from 900 to 700 in 4 steps the finger
        // passes 850, 800, 750 and 700.
        eng::Input::QueueTouchMove({360, fromY + (toY - fromY) * static_cast<float>(i) / static_cast<float>(steps)});
        s.Frames();
    }
    eng::Input::QueueTouchUp();
    s.Frames();
}
}  // namespace

TEST(ScrollRect, DragMovesTheContentAndInertiaCarriesOnThenStops) {
    Scene s;
    List l = MakeList(s, 2000);
    Drag(s, 900, 700, 4);  // finger up by 200: content scrolls up
    const float released = l.content->anchoredPosition().y;
    EXPECT_GT(released, 150);
    EXPECT_GT(l.scroll->velocity().y, 0);
    s.Frames(30);
    EXPECT_GT(l.content->anchoredPosition().y, released);
    s.Frames(600);
    // Compared with exactly 0, so the velocity must come to rest and not just keep shrinking.
    EXPECT_EQ(l.scroll->velocity().y, 0);
}

TEST(ScrollRect, ElasticEndSpringsBack) {
    Scene s;
    List l = MakeList(s, 2000);
    Drag(s, 700, 900, 4);  // pull down past the top
    const float pulled = l.content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    // Content that followed the finger fully would be at -200.
    EXPECT_GT(pulled, -200);  // resisted while past the end
    s.Frames(120);
    EXPECT_NEAR(l.content->anchoredPosition().y, 0, 0.01);
}

TEST(ScrollRect, ShortContentStaysPut) {
    Scene s;
    // 100 high in a viewport of 400 leaves nothing to scroll, so the content rests at 0, even
    // after a 300 drag in Clamped mode.
    List l = MakeList(s, 100);
    s.Frames(10);
    EXPECT_FLOAT_EQ(l.content->anchoredPosition().y, 0);
    l.scroll->movementType = eng::ScrollRect::MovementType::Clamped;
    Drag(s, 900, 600, 3);
    s.Frames(60);
    EXPECT_NEAR(l.content->anchoredPosition().y, 0, 0.01);
}
