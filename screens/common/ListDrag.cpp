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

bool Drag(const eng::Rect& view, bool up, float reach, const std::function<bool(int)>& frames) {
    const float cx = view.x + view.width * 0.5f;
    const float from = view.y + view.height * (up ? 0.75f : 0.25f);
    const float to = from + view.height * (up ? -reach : reach);
    eng::Input::QueueTouchDown({cx, from});
    if (!frames(1)) return false;
    for (int step = 1; step <= 10; ++step) {
        eng::Input::QueueTouchMove({cx, from + (to - from) * static_cast<float>(step) / 10});
        if (!frames(1)) return false;
    }
    if (!frames(30)) return false;
    eng::Input::QueueTouchUp();
    return true;
}

}  // namespace list_drag
