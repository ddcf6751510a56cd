/*
 * Refuses raycasts while the node's position is outside the viewport, keeping the answer until the
 * position changes. Without an event camera the position is read as pixels, so x = 540 on a
 * 1080-wide screen becomes 0.5.
 */
#include "core/M_GraphicRaycaster.h"

#include "engine/camera.h"
#include "engine/screen.h"

bool M_GraphicRaycaster::AcceptsRaycasts() {
    // Recomputed only when the node moved.
    const eng::Vec3 p = node()->position();
    if (!(p == mLastCheckPostion)) {
        mLastCheckPostion = p;
        const eng::Camera* cam = eventCamera();
        const eng::Vec3 v = cam ? cam->WorldToViewportPoint(p)
                                : eng::Vec3{p.x / static_cast<float>(eng::Screen::width),
                                            p.y / static_cast<float>(eng::Screen::height), 0};
        _IsOutScreen = v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1;
    }
    return !_IsOutScreen;
}
