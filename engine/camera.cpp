/*
 * Converts points between world, viewport and screen by way of the camera node's local space; the
 * two directions mirror each other, so a change to one needs its inverse in the other.
 */
#include "engine/camera.h"

#include <cmath>

#include "engine/screen.h"

namespace eng {

Camera* Camera::main() { return main_; }

// Keeps main() from returning a destroyed camera; another camera made main since then stays.
void Camera::OnDestroy() {
    if (main_ == this) main_ = nullptr;
}

float Camera::aspect() const { return static_cast<float>(Screen::width) / static_cast<float>(Screen::height); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec3 local = node()->InverseTransformPoint(world);
    // Undo the camera node's scale: only its position and rotation matter.
    const Vec3 s = node()->lossyScale();
    const Vec3 p{local.x * s.x, local.y * s.y, local.z * s.z};
    float halfH = orthographicSize;
    // Half height grows with depth: 60 degrees at z = 10 gives tan(30) * 10, about 5.77. Zero
    // depth becomes 1e-6 to keep the divisions below finite; negative depth mirrors x and y.
    if (!orthographic) halfH = std::tan(fieldOfView * 0.5f * kDeg2Rad) * (p.z != 0 ? p.z : 1e-6f);
    const float halfW = halfH * aspect();
    return {0.5f + p.x / (2 * halfW), 0.5f + p.y / (2 * halfH), p.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    float halfH = orthographicSize;
    // With v.z = 0 in perspective, x and y collapse onto the camera's position.
    if (!orthographic) halfH = std::tan(fieldOfView * 0.5f * kDeg2Rad) * v.z;
    const float halfW = halfH * aspect();
    const Vec3 local{(v.x - 0.5f) * 2 * halfW, (v.y - 0.5f) * 2 * halfH, v.z};
    const Vec3 s = node()->lossyScale();
    // TransformPoint applies the scale again, so it is divided out first, except on a zero axis.
    const Vec3 unscaled{s.x != 0 ? local.x / s.x : local.x, s.y != 0 ? local.y / s.y : local.y,
                        s.z != 0 ? local.z / s.z : local.z};
    return node()->TransformPoint(unscaled);
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const { return {v.x * Screen::width, v.y * Screen::height, v.z}; }

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const { return {s.x / Screen::width, s.y / Screen::height, s.z}; }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

}  // namespace eng
