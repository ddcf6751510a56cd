/*
 * Adds a pause switch, a drag re-base and a horizontal rest callback to the engine's scroll rect.
 */
#include "screens/common/M_ScrollRect.h"

#include "engine/ui/events.h"

void M_ScrollRect::SetLateUpdateState(bool _state) {
    OpenLateUpdate = _state;
    if (!_state) StopMovement();
}

void M_ScrollRect::SetPostionUpdate() {
    if (!content) return;
    // Without a current event system the pointer start keeps its old value, while the content
    // positions below are still re-based.
    if (const eng::EventSystem* es = eng::EventSystem::current()) {
        const eng::PointerEventData& p = es->pointer();
        eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), p.position, p.pressEventCamera,
                                                                      &pointerStartLocalCursor_);
    }
    contentStartPosition_ = content->anchoredPosition();
    prevPosition_ = content->anchoredPosition();
}

void M_ScrollRect::LateStep(float dt) {
    if (OpenLateUpdate) ScrollRect::LateStep(dt);
}

void M_ScrollRect::OnInertiaStopped(int axis) {
    if (axis == 0 && InertiaStop) InertiaStop();
}
