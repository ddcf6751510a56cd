#pragma once
// A polyline through a list of points, in world space or in the node's local space, with a
// width and a colour that run linearly from the first point to the last.
#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/render/material.h"

namespace eng {

class LineRenderer : public Component {
public:
    bool useWorldSpace = true;
    float widthStart = 0.1f, widthEnd = 0.1f;
    Color colorStart{1, 1, 1, 1}, colorEnd{1, 1, 1, 1};
    std::shared_ptr<const Material> material;

    int positionCount() const { return static_cast<int>(points_.size()); }
    // New points are at the origin; existing ones keep their place.
    void set_positionCount(int n);
    // Out-of-range indices are refused with an error line.
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    // Replaces every point; the count becomes n.
    void SetPositions(const Vec3* points, int n);
    void SetPositions(const std::vector<Vec3>& points) { SetPositions(points.data(), static_cast<int>(points.size())); }
    const std::vector<Vec3>& positions() const { return points_; }

    // ---- read by the draw list ----
    // A point in world space, whatever the line's space.
    Vec3 WorldPosition(int index) const;
    // Width and colour at t in 0..1 along the line.
    float WidthAt(float t) const { return widthStart + (widthEnd - widthStart) * t; }
    Color ColorAt(float t) const;
    int layer() const { return node() ? node()->layer() : 0; }
    bool visible() const { return isActiveAndEnabled() && points_.size() >= 2; }

private:
    std::vector<Vec3> points_;
};

}  // namespace eng
