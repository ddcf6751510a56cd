/*
 * Stores the line's points with bounds checks on access by index, and works out world positions
 * and blended colours from them.
 */
#include "engine/render/line_renderer.h"

#include "engine/log.h"

namespace eng {

void LineRenderer::set_positionCount(int n) { points_.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer: SetPosition index " + std::to_string(index) + " out of bounds (positionCount " +
                   std::to_string(positionCount()) + ")");
        return;
    }
    points_[index] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // A bad index gives a zero vector without logging, unlike SetPosition.
    return index >= 0 && index < positionCount() ? points_[index] : Vec3{};
}

void LineRenderer::SetPositions(const Vec3* points, int n) {
    if (n < 0) n = 0;
    // The caller must supply at least n readable points, and they must not lie inside points_
    // itself, which assign does not allow.
    points_.assign(points, points + n);
}

Vec3 LineRenderer::WorldPosition(int index) const {
    const Vec3 p = GetPosition(index);
    return useWorldSpace || !node() ? p : node()->TransformPoint(p);
}

Color LineRenderer::ColorAt(float t) const {
    return {Lerp(colorStart.r, colorEnd.r, t), Lerp(colorStart.g, colorEnd.g, t), Lerp(colorStart.b, colorEnd.b, t),
            Lerp(colorStart.a, colorEnd.a, t)};
}

}  // namespace eng
