#pragma once
// The scroll view: drag the content inside a viewport, with elastic ends (the content springs
// back when released past an edge, and resists while dragged past it), clamped ends, and
// inertia that keeps a released drag going and slows it down.
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace eng {

struct Bounds2 {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    constexpr bool operator==(const Bounds2&) const = default;
};

class ScrollRect : public Component,
                   public Updatable,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // null: the scroll view's own rect
    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    UIEvent<Vec2> onValueChanged;  // the normalized position

    Vec2 velocity() const { return velocity_; }
    void set_velocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }
    Vec2 normalizedPosition();
    void set_normalizedPosition(Vec2 p);
    RectTransform* viewRect() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    // The release physics, after the frame's updates.
    void EngineUpdate(float dt) override { LateStep(dt); }

protected:
    virtual void LateStep(float dt);
    // Below this speed (per axis) the inertia stops; called when it does.
    virtual float InertiaStopSpeed(int /*axis*/) const { return 1; }
    virtual void OnInertiaStopped(int /*axis*/) {}
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 p);
    void UpdatePrevData();

    Vec2 velocity_;
    bool dragging_ = false;
    Vec2 pointerStartLocalCursor_, contentStartPosition_, prevPosition_;
    Bounds2 viewBounds_, contentBounds_, prevViewBounds_, prevContentBounds_;
};

// The scroll maths shared with the recycling list.
namespace ScrollMath {
// The content's bounds in the view rect's space, grown to the view's size where smaller.
Bounds2 ContentBounds(const RectTransform* view, const RectTransform* content, const Bounds2& viewBounds);
Bounds2 ViewBounds(const RectTransform* view);
float RubberDelta(float overStretching, float viewSize);
}  // namespace ScrollMath

}  // namespace eng

namespace eng {
class PropReader;
// The scroll view's template properties, shared with scroll views derived from it.
void ScrollRectProps(ScrollRect& s, PropReader& r);
}  // namespace eng
