#pragma once
// Cameras: perspective or orthographic, drawing the layers in their culling mask, with
// conversions between world, screen (design pixels, origin bottom left) and viewport (0..1).
#include "engine/math.h"
#include "engine/node.h"

namespace eng {

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half height in world units
    float nearClip = 0.3f, farClip = 1000.0f;
    unsigned cullingMask = 0xffffffffu;
    float depth = 0;
    Color clearColor{0, 0, 0, 1};

    // The first enabled camera named as main (see World setup), else nullptr.
    static Camera* main();
    static void SetMain(Camera* c) { main_ = c; }

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;  // z = distance from the camera
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    float aspect() const;
    void OnDestroy() override;

private:
    static inline Camera* main_ = nullptr;
};

}  // namespace eng
