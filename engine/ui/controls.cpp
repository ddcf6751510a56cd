/*
 * Decides whether a control may react and turns pointer positions into button clicks and slider
 * values. Pointer events arrive at the handlers, which check IsInteractable when the event comes,
 * not just at the press. Slider input runs from FromPointer through set_normalizedValue to Set,
 * the one place that writes value_, redraws the fill and handle, and notifies listeners.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the control's own node. A disabled group is skipped along with its
    // ignoreParentGroups flag; an enabled one must itself allow input before it can cut off the
    // groups above.
    for (const Node* n = node(); n; n = n->parent()) {
        auto* g = n->GetComponent<CanvasGroup>();
        if (g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

void Selectable::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }
// Clears without a check, so a control disabled during a press doesn't stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0;
    return (value_ - minValue) / (maxValue - minValue);
}

void Slider::set_normalizedValue(float t) { set_value(Lerp(minValue, maxValue, std::clamp(t, 0.0f, 1.0f))); }

void Slider::Set(float v, bool notify) {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    // An unchanged value still redraws, since the range, direction or rects may have changed, but
    // listeners aren't told.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (fillRect) {
        Vec2 mn{0, 0}, mx{1, 1};
        float& lo = axis == 0 ? mn.x : mn.y;
        float& hi = axis == 0 ? mx.x : mx.y;
        // At t = 0.25 a reversed fill spans 0.75 to 1, a normal one 0 to 0.25.
        if (reverse)
            lo = 1 - t;
        else
            hi = t;
        fillRect->set_anchors(mn, mx);
    }
    if (handleRect) {
        Vec2 mn{0, 0}, mx{1, 1};
        const float p = reverse ? 1 - t : t;
        (axis == 0 ? mn.x : mn.y) = p;
        (axis == 0 ? mx.x : mx.y) = p;
        handleRect->set_anchors(mn, mx);
    }
}

void Slider::FromPointer(const PointerEventData& e) {
    // The area the handle or fill moves in: their parent, else the slider itself.
    const RectTransform* area = handleRect && handleRect->node()->parent()
                                    ? RectTransform::Of(handleRect->node()->parent())
                                : fillRect && fillRect->node()->parent() ? RectTransform::Of(fillRect->node()->parent())
                                                                         : RectTransform::Of(node());
    if (!area) return;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera, &local)) return;
    // Subtracting the rect's origin makes t independent of where local zero lies. With x = -100,
    // width 200 and local.x = 50, t is 0.75, or 0.25 when reversed.
    const Rect r = area->rect();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float t =
        vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0) : (r.width > 0 ? (local.x - r.x) / r.width : 0);
    t = std::clamp(t, 0.0f, 1.0f);
    set_normalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) FromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) FromPointer(e);
}

}  // namespace eng
