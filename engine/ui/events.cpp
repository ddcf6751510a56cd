/*
 * Drives one touch through press, move and release, keeping its state in data_ between frames.
 * Press picks the nodes that take the press and the drag, Move starts and feeds the drag, and
 * Release sends up, then click, then end drag. The nodes are held in press_ and drag_, and Refresh
 * copies them into data_ around handler calls, because a handler may destroy a node.
 */
#include "engine/ui/events.h"

#include "engine/input.h"
#include "engine/ui/layout.h"
#include "engine/ui/raycast.h"

namespace eng {

void EventSystem::Awake() {
    // The first system to wake becomes current; others are registered too but stay idle in
    // EngineUpdate.
    if (!current_) current_ = this;
    World::Get().AddUpdatable(this);
}

void EventSystem::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

void EventSystem::EngineUpdate(float) {
    if (current_ != this || !enabled()) return;
    if (Input::touchDown()) Press(Input::touchPosition());
    // Moving before releasing delivers the last stretch of a drag before its end. A touch that
    // starts and ends within one frame can run all three steps.
    if (pressed_ && (Input::touchHeld() || Input::touchUp())) Move(Input::touchPosition());
    if (pressed_ && Input::touchUp()) Release(Input::touchPosition());
}

void EventSystem::Refresh() {
    data_.pointerPress = press_.get();
    data_.pointerDrag = drag_.get();
}

static Node* HitTest(Vec2 pos, PointerEventData& d) {
    // Layout must be up to date first, or the raycast would test old rects.
    UILayout::RebuildAll();
    UIRaycastHit hit;
    if (!UIRaycast::Raycast(pos, &hit)) {
        d.pointerCurrentRaycast = nullptr;
        return nullptr;
    }
    d.pointerCurrentRaycast = hit.node;
    d.worldPosition = hit.world;
    d.enterEventCamera = hit.camera;
    return hit.node;
}

void EventSystem::Press(Vec2 pos) {
    data_ = PointerEventData{};
    data_.position = data_.pressPosition = last_ = pos;
    data_.eligibleForClick = true;
    pressed_ = true;
    Node* hit = HitTest(pos, data_);
    // Kept from the press, as later hit tests overwrite enterEventCamera.
    data_.pressEventCamera = data_.enterEventCamera;

    // A node that only handles clicks can still become the press node, through the fallback below.
    Node* down = FindHandler<IPointerDownHandler>(hit);
    if (down)
        Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    else
        down = FindHandler<IPointerClickHandler>(hit);
    press_.reset(down);
    drag_.reset(FindHandler<IDragHandler>(hit));
    Refresh();
    if (data_.pointerDrag)
        Execute<IInitializePotentialDragHandler>(
            data_.pointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
}

void EventSystem::Move(Vec2 pos) {
    Refresh();
    data_.delta = pos - last_;
    data_.position = pos;
    last_ = pos;
    if (data_.delta.x == 0 && data_.delta.y == 0) return;
    if (!data_.pointerDrag) return;
    // Distance counts from the press point, not the last frame: with a threshold of 10, a total
    // move of (6, 8) is exactly enough.
    if (!data_.dragging && (!data_.useDragThreshold || (pos - data_.pressPosition).Length() >= dragThreshold)) {
        Execute<IBeginDragHandler>(data_.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        data_.dragging = true;
        Refresh();
    }
    // The begin handler may have destroyed the drag node, so it is checked again.
    if (!data_.dragging || !data_.pointerDrag) return;
    // When one node takes both, as a slider does, it keeps its press and gets its up event on
    // release.
    if (data_.pointerPress && data_.pointerPress != data_.pointerDrag) {
        // A drag takes over the gesture: the pressed control is let go without a click.
        Execute<IPointerUpHandler>(data_.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
        data_.eligibleForClick = false;
        press_.reset();
        Refresh();
    }
    if (data_.pointerDrag) Execute<IDragHandler>(data_.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(Vec2 pos) {
    Refresh();
    data_.position = pos;
    pressed_ = false;
    if (data_.pointerPress)
        Execute<IPointerUpHandler>(data_.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    Refresh();
    if (data_.pointerPress && data_.eligibleForClick) {
        Node* target = FindHandler<IPointerClickHandler>(HitTest(pos, data_));
        // The release is hit-tested afresh, and the click handler found there must be the press
        // node itself, so sliding off before letting go gives no click.
        if (target && target == data_.pointerPress) {
            ++data_.clickCount;
            Execute<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
        }
    }
    Refresh();
    if (data_.pointerDrag && data_.dragging)
        Execute<IEndDragHandler>(data_.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    data_.dragging = false;
    press_.reset();
    drag_.reset();
    Refresh();
}

}  // namespace eng
