/*
 * Plays touches into a small UI scene and checks which listeners run and with what values. The
 * Input calls only queue a touch; it takes effect when the scene runs its frames, so a test
 * queues, runs frames and then checks. How events are split between frames matters: a press, a
 * move and a release run separately make a drag, while a press and release queued together must
 * still make a click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui_scene.h"

using namespace ui_test;

TEST(Events, TapClicksTheButtonUnderIt) {
    Scene s;
    int clicks = 0, other = 0;
    ButtonAt(s.canvas, "Play", 360, 780, 200, 80, &clicks);
    ButtonAt(s.canvas, "Other", 360, 200, 200, 80, &other);
    s.Tap({360, 780});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
    // A spot outside both buttons: the count must stay at one.
    s.Tap({10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST(Events, PressAndReleaseInOneFrameStillClicks) {
    Scene s;
    int clicks = 0;
    ButtonAt(s.canvas, "B", 360, 780, 200, 80, &clicks);
    // Both events wait for the same frame, so code that looked only at whether a finger is down at
    // the frame's end would miss the press.
    eng::Input::QueueTouchDown({360, 780});
    eng::Input::QueueTouchUp();
    s.Frames();
    EXPECT_EQ(clicks, 1);
}

TEST(Events, ReleasingElsewhereOrNotInteractableDoesNotClick) {
    Scene s;
    int clicks = 0;
    eng::Button* b = ButtonAt(s.canvas, "B", 360, 780, 200, 80, &clicks);
    eng::Input::QueueTouchDown({360, 780});
    s.Frames();
    // Well outside the button, which reaches 40 units above and below y 780.
    eng::Input::QueueTouchMove({360, 300});
    s.Frames();
    eng::Input::QueueTouchUp();
    s.Frames();
    EXPECT_EQ(clicks, 0);
    b->interactable = false;
    s.Tap({360, 780});
    EXPECT_EQ(clicks, 0);
    // Switched back on so that the canvas group added next is the only thing left to block the
    // click.
    b->interactable = true;
    b->node()->AddComponent<eng::CanvasGroup>()->interactable = false;
    s.Tap({360, 780});
    EXPECT_EQ(clicks, 0);
}

TEST(Events, ClickHandlersCanBeRemovedEvenWhileRunning) {
    Scene s;
    eng::Button* b = ButtonAt(s.canvas, "B", 360, 780);
    std::vector<std::string> calls;
    // Declared ahead of the call because the listener captures it by reference and reads it when
    // clicked, after AddListener has returned the id.
    int first = 0;
    first = b->onClick.AddListener([&] {
        calls.push_back("first");
        b->onClick.RemoveListener(first);
    });
    const int second = b->onClick.AddListener([&] { calls.push_back("second"); });
    s.Tap({360, 780});
    s.Tap({360, 780});
    // The first tap runs both, although the first listener removes itself during the call; the
    // second tap finds one left.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
    b->onClick.RemoveListener(second);
    s.Tap({360, 780});
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(b->onClick.listenerCount(), 0u);
}

TEST(Events, DragStartsPastTheThresholdAndCancelsTheClick) {
    Scene s;
    eng::Node* area = Box(s.canvas, "Area", 360, 780, 720, 1560);
    area->AddComponent<eng::Image>();
    auto* l = area->AddComponent<eng::PointerListener>();
    std::vector<std::string> seen;
    l->onBeginDrag.AddListener([&](eng::PointerEventData&) { seen.push_back("begin"); });
    l->onDrag.AddListener(
        [&](eng::PointerEventData& e) { seen.push_back("drag " + std::to_string(static_cast<int>(e.delta.y))); });
    l->onEndDrag.AddListener([&](eng::PointerEventData&) { seen.push_back("end"); });
    int clicks = 0;
    // The row is centred in the area, so the press lands on the row while the drag is heard by its
    // parent. The release at y 800 is still over the row, which is 100 high, so it is the drag
    // that cancels the click and not a release elsewhere.
    ButtonAt(area, "Row", 0, 0, 300, 100, &clicks)
        ->node()
        ->GetComponent<eng::RectTransform>()
        ->set_anchoredPosition({0, 0});
    eng::Input::QueueTouchDown({360, 780});
    s.Frames();
    eng::Input::QueueTouchMove({360, 784});  // under the threshold
    s.Frames();
    eng::Input::QueueTouchMove({360, 800});  // screen y falls by 16
    s.Frames();
    eng::Input::QueueTouchUp();
    s.Frames();
    // The move to 784 reports nothing, and its 4 units are not added later: the delta runs from
    // 784 to 800, not from the press at 780.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin", "drag -16", "end"}));
    EXPECT_EQ(clicks, 0);
}

// The release neither clicks the destroyed control nor the one that was under it.
TEST(Events, ControlDestroyedWhilePressedIsForgotten) {
    Scene s;
    int under = 0, pressed = 0;
    ButtonAt(s.canvas, "Under", 360, 780, 100, 60, &under);
    // Made after Under and at the same place, so it lies on top and takes the press.
    eng::Button* b = ButtonAt(s.canvas, "B", 360, 780, 100, 60, &pressed);
    eng::Input::QueueTouchDown({360, 780});
    s.Frames();
    b->node()->Destroy();
    s.Frames();  // the node is freed at the end of this frame
    eng::Input::QueueTouchUp();
    s.Frames();
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(under, 0);
    // The pointer is free again: the next tap reaches the control now on top.
    s.Tap({360, 780});
    EXPECT_EQ(under, 1);
}

TEST(Events, SliderFollowsThePointer) {
    Scene s;
    eng::Node* n = Box(s.canvas, "Slider", 360, 780, 400, 40);
    n->AddComponent<eng::Image>();
    auto* sl = n->AddComponent<eng::Slider>();
    eng::Node* fill = eng::Node::Create("Fill", n);
    sl->fillRect = fill->AddComponent<eng::RectTransform>();
    // Outside the slider's range, so a listener that never ran would show.
    float last = -1;
    sl->onValueChanged.AddListener([&](float v) { last = v; });
    // The slider spans x 160 to 560, so 260 is 100 / 400 = 0.25.
    eng::Input::QueueTouchDown({260, 780});  // a quarter in
    s.Frames();
    EXPECT_NEAR(sl->value(), 0.25f, 1e-4);
    EXPECT_NEAR(last, 0.25f, 1e-4);
    // Unclamped this would be (700 - 160) / 400 = 1.35; the value has to stop at 1.
    eng::Input::QueueTouchMove({700, 780});  // past the end
    s.Frames();
    eng::Input::QueueTouchUp();
    s.Frames();
    EXPECT_FLOAT_EQ(sl->value(), 1);
    EXPECT_FLOAT_EQ(sl->fillRect->anchorMax().x, 1);
    sl->wholeNumbers = true;
    sl->maxValue = 10;
    // Both fields are set before the value, so 3.4 is within the new range and comes out as the
    // whole number 3.
    sl->set_value(3.4f);
    EXPECT_FLOAT_EQ(sl->value(), 3);
}
