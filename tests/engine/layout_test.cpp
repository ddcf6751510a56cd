/*
 * Builds a small node tree on a test canvas, runs UILayout::Rebuild on the container and compares
 * the sizes and positions written to its children. Row makes a child with a given size for a group
 * to place or resize. Rebuild has to come after the last change to the tree, since the checks read
 * what it wrote.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout.h"
#include "tests/engine/ui_scene.h"

using namespace ui_test;

namespace {
eng::RectTransform* Row(eng::Node* parent, float w, float h) {
    auto* rt = eng::Node::Create("row", parent)->AddComponent<eng::RectTransform>();
    rt->SetSize(w, h);
    return rt;
}
}  // namespace

TEST(Layout, VerticalGroupStacksRowsAndTheFitterSizesTheContent) {
    Scene s;
    eng::Node* content = eng::Node::Create("Content", s.canvas);
    auto* crt = content->AddComponent<eng::RectTransform>();
    crt->set_anchors({0, 1}, {1, 1});
    // With the pivot on the top edge, local y 0 is the content's top, and the row offsets below
    // are measured from it.
    crt->set_pivot({0.5f, 1});
    crt->set_sizeDelta({0, 0});
    auto* v = content->AddComponent<eng::VerticalLayoutGroup>();
    v->padding.top = 10;
    v->spacing = 4;
    v->childControlHeight = false;
    v->childControlWidth = false;
    v->childForceExpandHeight = false;
    auto* fit = content->AddComponent<eng::ContentSizeFitter>();
    fit->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
    eng::RectTransform* r0 = Row(content, 300, 100);
    eng::RectTransform* r1 = Row(content, 300, 50);
    eng::RectTransform* hidden = Row(content, 300, 999);
    // An inactive row must take neither height nor a gap; counted, it would add 999 + 4 to the
    // content.
    hidden->node()->SetActive(false);
    eng::RectTransform* r2 = Row(content, 300, 100);

    eng::UILayout::Rebuild(content);
    EXPECT_FLOAT_EQ(crt->rect().height, 10 + 100 + 4 + 50 + 4 + 100);
    // Top edges at 10, 114 and 168 below the content's top; rows keep their own size.
    auto top = [](eng::RectTransform* r) { return -(r->node()->localPosition().y + r->rect().y + r->rect().height); };
    EXPECT_FLOAT_EQ(top(r0), 10);
    EXPECT_FLOAT_EQ(top(r1), 114);
    EXPECT_FLOAT_EQ(top(r2), 168);
    EXPECT_FLOAT_EQ(r1->rect().height, 50);
    EXPECT_EQ(r0->anchorMin(), (eng::Vec2{0, 1}));
}

TEST(Layout, HorizontalGroupControlsAndExpandsChildren) {
    Scene s;
    eng::Node* bar = Box(s.canvas, "Bar", 360, 780, 400, 100);
    auto* h = bar->AddComponent<eng::HorizontalLayoutGroup>();
    h->spacing = 20;
    h->padding = {10, 10, 0, 0};
    eng::RectTransform* a = Row(bar, 1, 1);
    eng::RectTransform* b = Row(bar, 1, 1);
    b->node()->AddComponent<eng::LayoutElement>()->preferredWidth = 100;
    eng::UILayout::Rebuild(bar);
    // 380 inside minus 20 spacing; preferred 0 and 100, surplus 260 shared by the two flexible.
    EXPECT_FLOAT_EQ(a->rect().width, 130);
    EXPECT_FLOAT_EQ(b->rect().width, 230);
    EXPECT_FLOAT_EQ(a->rect().height, 100);
    // The bar is 400 wide around its centre, so its left edge is at -200 and b starts at -40.
    EXPECT_FLOAT_EQ(b->node()->localPosition().x + b->rect().x, -200 + 10 + 130 + 20);
}
