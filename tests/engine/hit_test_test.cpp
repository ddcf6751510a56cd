/*
 * Checks which UI node a touch lands on and in what order graphics are drawn. Each test builds its
 * own Scene, adds overlapping boxes or buttons under its canvas, then probes points through HitAt
 * or gathers the draw list. Both views rest on sibling order: a later sibling is drawn after an
 * earlier one and takes the touch first. Positions are box centres measured from the top left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/reset.h"
#include "engine/ui/raycast.h"
#include "tests/engine/ui_scene.h"

using namespace ui_test;

namespace {
// Returns nullptr on a miss, so hit.node is read only after Raycast reports success.
eng::Node* HitAt(eng::Vec2 topLeft) {
    eng::UIRaycastHit hit;
    if (!eng::UIRaycast::Raycast(eng::Input::FromTopLeft(topLeft), &hit)) return nullptr;
    return hit.node;
}
}  // namespace

TEST(HitTest, LaterSiblingCoversEarlierOne) {
    Scene s;
    eng::Node* a = ButtonAt(s.canvas, "A", 300, 300)->node();
    eng::Node* b = ButtonAt(s.canvas, "B", 320, 300)->node();
    EXPECT_EQ(HitAt({320, 300}), b);
    EXPECT_EQ(HitAt({260, 300}), a);  // only A reaches there
    EXPECT_EQ(HitAt({600, 1000}), nullptr);
    // Puts b before a in sibling order. The point x=320 lies inside both buttons, so the winner
    // flips to a.
    b->SetAsFirstSibling();
    EXPECT_EQ(HitAt({320, 300}), a);
}

TEST(HitTest, WhatDoesNotTakeTouches) {
    struct Case {
        const char* name;
        void (*cover)(eng::Node* top);
    } cases[] = {
        {"not a hit-test target", [](eng::Node* t) { t->GetComponent<eng::Image>()->raycastTarget = false; }},
        {"graphic disabled", [](eng::Node* t) { t->GetComponent<eng::Image>()->set_enabled(false); }},
        {"node inactive", [](eng::Node* t) { t->SetActive(false); }},
        {"canvas group lets touches through",
         [](eng::Node* t) { t->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false; }},
        {"scaled to nothing",
         [](eng::Node* t) {
             t->set_localScale({0, 0, 0});
         }},
        {"own canvas without a hit tester", [](eng::Node* t) { t->AddComponent<eng::Canvas>(); }},
        {"own canvas with a disabled hit tester",
         [](eng::Node* t) {
             t->AddComponent<eng::Canvas>();
             t->AddComponent<eng::GraphicRaycaster>()->set_enabled(false);
         }},
    };
    for (const auto& c : cases) {
        Scene s;
        eng::Node* under = ButtonAt(s.canvas, "Under", 360, 780)->node();
        eng::Node* top = ButtonAt(s.canvas, "Top", 360, 780)->node();
        // Baseline: top must win before the change, or a later hit on under would prove nothing. A
        // failed ASSERT leaves the whole test, skipping the remaining cases.
        ASSERT_EQ(HitAt({360, 780}), top);
        c.cover(top);
        EXPECT_EQ(HitAt({360, 780}), under) << c.name;
        // Runs before s is destroyed at the closing brace, so each case starts after a reset.
        eng::ResetAll();
    }
}

TEST(HitTest, NestedCanvasWithItsOwnHitTesterIsReached) {
    Scene s;
    ButtonAt(s.canvas, "Under", 360, 780);
    eng::Node* panel = Box(s.canvas, "Panel", 360, 780, 720, 1560);
    panel->AddComponent<eng::Canvas>();
    // Needed for inner to be hit: a nested canvas without its own enabled raycaster lets the touch
    // fall through to what lies beneath.
    panel->AddComponent<eng::GraphicRaycaster>();
    eng::Node* inner = ButtonAt(panel, "Inner", 360, 780)->node();
    EXPECT_EQ(HitAt({360, 780}), inner);
}

TEST(HitTest, RectMaskClipsTouches) {
    Scene s;
    eng::Node* view = Box(s.canvas, "View", 360, 200, 200, 100);  // y 150..250
    view->AddComponent<eng::RectMask>();
    eng::Node* row = ButtonAt(view, "Row", 0, 0, 200, 300)->node();
    // Centres the row on the view, so y=300 is inside the row (50..350) but outside the mask
    // (150..250).
    row->GetComponent<eng::RectTransform>()->set_anchoredPosition({0, 0});  // y 50..350
    EXPECT_EQ(HitAt({360, 200}), row);
    EXPECT_EQ(HitAt({360, 300}), nullptr);
    row->GetComponent<eng::Image>()->maskable = false;
    EXPECT_EQ(HitAt({360, 300}), row);
}

TEST(HitTest, DrawListFollowsSiblingOrderAndCameraLayers) {
    Scene s;
    eng::World::Get().DefineLayer(8, "HideUI");
    // Only layer 0 stays visible, so moving panel to layer 8 later hides it.
    s.camera->GetComponent<eng::Camera>()->cullingMask = 1u << 0;
    eng::Node* a = Box(s.canvas, "A", 100, 100, 10, 10);
    a->AddComponent<eng::Image>();
    eng::Node* panel = Box(s.canvas, "Panel", 100, 100, 10, 10);
    panel->AddComponent<eng::Canvas>();
    panel->AddComponent<eng::Image>();
    eng::Node* child = Box(panel, "Child", 100, 100, 10, 10);
    child->AddComponent<eng::Image>();
    eng::Node* b = Box(s.canvas, "B", 100, 100, 10, 10);
    b->AddComponent<eng::Text>();

    std::vector<eng::UIDrawItem> items;
    eng::UIRaycast::CollectDrawList(items);
    std::vector<eng::Node*> order;
    for (auto& i : items) order.push_back(i.graphic->node());
    EXPECT_EQ(order, (std::vector<eng::Node*>{a, panel, child, b}));

    panel->set_layer(8);  // a closed screen's canvas: not drawn
    // items is not cleared first; the expected result relies on the call replacing the old
    // contents. child drops out along with its panel.
    eng::UIRaycast::CollectDrawList(items);
    order.clear();
    for (auto& i : items) order.push_back(i.graphic->node());
    EXPECT_EQ(order, (std::vector<eng::Node*>{a, b}));
}
