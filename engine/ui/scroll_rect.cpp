/*
 * Moves a content rect beneath a view rect by changing its anchored position, either from drag
 * events or from the late step. Both rects are measured in the view's local space, and the
 * correction that brings the content back over the view is worked out from those cached bounds, so
 * they have to be refreshed first. While a drag lasts, the late step samples the velocity; after
 * release it spends that velocity on gliding or springing back. The same step reports changes to
 * listeners.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/smooth_damp.h"
#include "engine/ui/layout.h"

namespace eng {

namespace ScrollMath {

Bounds2 ViewBounds(const RectTransform* view) {
    const Rect r = view->rect();
    return {r.min(), r.max()};
}

// The corners go through world space into the view's space and are reduced to their minimum and
// maximum, so rotated or scaled content still gives an upright box.
Bounds2 ContentBounds(const RectTransform* view, const RectTransform* content, const Bounds2& vb) {
    Vec3 corners[4];
    content->GetWorldCorners(corners);
    const Mat4 toView = view->node()->worldToLocal();
    Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 mx{-mn.x, -mn.y};
    for (const Vec3& c : corners) {
        const Vec3 p = toView.MultiplyPoint(c);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    // Content smaller than the view counts as view-sized, grown around its pivot.
    const Vec2 pivot = content->pivot();
    // For example, content 60 wide in a view of 100 with a pivot of 0.25 lacks 40: the low edge
    // drops by 10 and the high edge rises by 30, which makes exactly 100.
    for (int a = 0; a < 2; ++a) {
        float& lo = a == 0 ? mn.x : mn.y;
        float& hi = a == 0 ? mx.x : mx.y;
        const float excess = (a == 0 ? vb.size().x : vb.size().y) - (hi - lo);
        if (excess > 0) {
            const float pv = a == 0 ? pivot.x : pivot.y;
            lo -= excess * pv;
            hi += excess * (1 - pv);
        }
    }
    return {mn, mx};
}

// Resistance grows with the overshoot: the result keeps the sign of `over` and approaches the view
// size however far the pull goes. An overshoot of 100 in a view of 100 gives 100 * (1 - 1/1.55),
// about 35.5. A zero view size returns early because it would be divided by.
float RubberDelta(float over, float viewSize) {
    if (viewSize == 0) return 0;
    return (1 - 1 / ((std::fabs(over) * 0.55f / viewSize) + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

}  // namespace ScrollMath

RectTransform* ScrollRect::viewRect() const { return viewport ? viewport : RectTransform::Of(node()); }

void ScrollRect::OnEnable() { World::Get().AddLateUpdate(this); }
// Ends the drag as well, so later drag events of the same gesture are ignored until a new drag
// begins, and no old glide resumes on enabling.
void ScrollRect::OnDisable() {
    World::Get().RemoveLateUpdate(this);
    dragging_ = false;
    velocity_ = {};
}
void ScrollRect::OnDestroy() { World::Get().RemoveLateUpdate(this); }

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    if (!view || !content) return;
    viewBounds_ = ScrollMath::ViewBounds(view);
    contentBounds_ = ScrollMath::ContentBounds(view, content, viewBounds_);
}

// Returns how far the content, once moved by `delta`, must be shifted to cover the view again; an
// axis that needs nothing or is not scrolled stays 0. With a view of 0..100 and content of 0..300,
// a delta of 20 opens a gap at the low edge and gives -20.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vec2 mn = contentBounds_.min, mx = contentBounds_.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float minOff = viewBounds_.min.x - mn.x, maxOff = viewBounds_.max.x - mx.x;
        // The margin of 0.001 keeps rounding errors from counting as overshoot. ContentBounds
        // makes the content at least as large as the view, so only one edge can be inside it at a
        // time and one correction per axis is enough.
        if (minOff < -0.001f)
            offset.x = minOff;
        else if (maxOff > 0.001f)
            offset.x = maxOff;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOff = viewBounds_.max.y - mx.y, minOff = viewBounds_.min.y - mn.y;
        if (maxOff > 0.001f)
            offset.y = maxOff;
        else if (minOff < -0.001f)
            offset.y = minOff;
    }
    return offset;
}

// An axis that is switched off keeps its current value whatever the caller passes. The bounds are
// measured again after a move, so code that follows sees the new place.
void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
    if (!content) return;
    const Vec2 cur = content->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        content->set_anchoredPosition(p);
        UpdateBounds();
    }
}

// Saves the baseline against which LateStep detects changes and measures drag speed.
void ScrollRect::UpdatePrevData() {
    prevPosition_ = content ? content->anchoredPosition() : Vec2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

// Pressing down stops a running glide even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != 0) return;
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    pointerStartLocalCursor_ = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera,
                                                             &pointerStartLocalCursor_);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != 0 || !isActiveAndEnabled() || !content) return;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera, &local))
        return;
    UpdateBounds();
    // Computed from the positions at the drag's start rather than added up event by event, so the
    // resistance applied below never compounds.
    Vec2 pos = contentStartPosition_ + (local - pointerStartLocalCursor_);
    // The cached bounds describe where the content is now, so the delta is taken from its current
    // position and not from the drag's start.
    const Vec2 offset = CalculateOffset(pos - content->anchoredPosition());
    pos = pos + offset;
    if (movementType == MovementType::Elastic) {
        // The content has just been put on its edge; this lets it out again by the damped amount.
        // A pull of 100 past the low edge of a 100-wide view gives an offset of -100 and leaves
        // the content about 35.5 past it.
        if (offset.x != 0) pos.x -= ScrollMath::RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) pos.y -= ScrollMath::RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(pos);
}

// The velocity is kept, as it is what drives the glide after release.
void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != 0) return;
    dragging_ = false;
}

void ScrollRect::LateStep(float dt) {
    if (!content) return;
    // Layout comes before measuring, so a size change it makes counts in this frame's bounds.
    UILayout::Rebuild(content->node());
    UpdateBounds();
    const Vec2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 pos = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = axis == 0 ? velocity_.x : velocity_.y;
            float& p = axis == 0 ? pos.x : pos.y;
            const float off = axis == 0 ? offset.x : offset.y;
            // The spring aims at the edge, `off` away, and works on the scroll velocity itself, so
            // a fling that crosses the edge carries its speed into it. Speeds below 1 are dropped
            // to let it settle.
            if (movementType == MovementType::Elastic && off != 0) {
                float speed = v;
                p = SmoothDamp(p, p + off, speed, elasticity, -1, dt);
                if (std::fabs(speed) < 1) speed = 0;
                v = speed;
            } else if (inertia) {
                const bool moving = v != 0;
                // The power makes the slowdown independent of frame rate: at 0.135, a speed of
                // 1000 falls to 135 after one second, whether in one step or in many.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < InertiaStopSpeed(axis)) {
                    // `moving` limits the hook to the step in which the axis comes to rest; an
                    // axis already at rest does not call it again.
                    v = 0;
                    if (moving) OnInertiaStopped(axis);
                }
                p += v * dt;
            } else {
                v = 0;
            }
        }
        // The glide's target is corrected before it is applied, so clamped content is not placed
        // past its edge even for one frame.
        if (movementType == MovementType::Clamped) {
            const Vec2 o = CalculateOffset(pos - content->anchoredPosition());
            pos = pos + o;
        }
        SetContentAnchoredPosition(pos);
    }
    // prevPosition_ still holds the last frame's position here, because it is refreshed only
    // further down. The blend smooths jitter: a step of 0.02 s takes 0.2 of the new speed, and
    // holding still before release lets the velocity fade.
    if (dragging_ && inertia && dt > 0) {
        const Vec2 nv = (content->anchoredPosition() - prevPosition_) * (1 / dt);
        const float t = std::min(1.0f, dt * 10);
        velocity_ = {Lerp(velocity_.x, nv.x, t), Lerp(velocity_.y, nv.y, t)};
    }
    // Listeners hear of a change once per step, however many drag events caused it. The baseline
    // is saved after the call, so a position that a listener sets through set_normalizedPosition
    // is absorbed instead of being reported next frame.
    if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        content->anchoredPosition() != prevPosition_) {
        onValueChanged.Invoke(normalizedPosition());
        UpdatePrevData();
    }
}

Vec2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    Vec2 r;
    for (int a = 0; a < 2; ++a) {
        const float cs = a == 0 ? contentBounds_.size().x : contentBounds_.size().y;
        const float vs = a == 0 ? viewBounds_.size().x : viewBounds_.size().y;
        const float cmin = a == 0 ? contentBounds_.min.x : contentBounds_.min.y;
        const float vmin = a == 0 ? viewBounds_.min.x : viewBounds_.min.y;
        // 0 means the low edges meet and 1 the high edges: a view of 0..100 over content of
        // -50..250 gives 50/200 = 0.25. Content with nothing hidden would divide by zero, so it
        // reads as 0 or 1.
        const float v = cs <= vs ? (vmin > cmin ? 1.0f : 0.0f) : (vmin - cmin) / (cs - vs);
        (a == 0 ? r.x : r.y) = v;
    }
    return r;
}

// The inverse of normalizedPosition: 0.25 with 200 hidden puts the content's low edge 50 below the
// view's. Values outside 0..1 are not limited here; unless movement is unrestricted, LateStep
// brings the content back.
void ScrollRect::set_normalizedPosition(Vec2 n) {
    if (!content) return;
    UpdateBounds();
    Vec2 pos = content->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        const float cs = a == 0 ? contentBounds_.size().x : contentBounds_.size().y;
        const float vs = a == 0 ? viewBounds_.size().x : viewBounds_.size().y;
        const float hidden = cs - vs;
        const float target = (a == 0 ? viewBounds_.min.x : viewBounds_.min.y) - (a == 0 ? n.x : n.y) * hidden;
        const float cur = a == 0 ? contentBounds_.min.x : contentBounds_.min.y;
        (a == 0 ? pos.x : pos.y) += target - cur;
    }
    SetContentAnchoredPosition(pos);
    velocity_ = {};
}

}  // namespace eng
