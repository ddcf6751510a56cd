/*
 * Plays a finger drag by queueing touch events over successive frames, and converts a node's rect
 * to top-left pixels.
 */
#include "screens/common/ListDrag.h"

#include "engine/input.h"
#include "engine/screen.h"
#include "engine/ui/layout.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"

namespace list_drag {

bool TopLeftRect(const eng::RectTransform* rt, eng::Rect* out) {
    eng::UILayout::RebuildAll();
    eng::Rect r;
    if (!rt || !eng::UIRaycast::ScreenRectOf(rt, &r)) return false;
    *out = {r.x, static_cast<float>(eng::Screen::height) - r.y - r.height, r.width, r.height};
    return true;
}

namespace {
eng::Task<bool> Frames(int n) {
    for (int i = 0; i < n; ++i)
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return false;
    co_return true;
}
}  // namespace

eng::Task<bool> Drag(eng::Rect view, bool up, float reach) {
    const float cx = view.x + view.width * 0.5f;
    // A 400-high view at y 100, with up and reach 0.5, is dragged from 400 to 200.
    const float from = view.y + view.height * (up ? 0.75f : 0.25f);
    const float to = from + view.height * (up ? -reach : reach);
    eng::Input::QueueTouchDown({cx, from});
    if (const bool ok = co_await eng::NextFrame{}; !ok) co_return false;
    for (int step = 1; step <= 10; ++step) {
        eng::Input::QueueTouchMove({cx, from + (to - from) * static_cast<float>(step) / 10});
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return false;
    }
    // The finger rests before release so that a speed measured from its movement can fade.
    if (const bool ok = co_await Frames(30); !ok) co_return false;
    eng::Input::QueueTouchUp();
    co_return true;
}

}  // namespace list_drag
