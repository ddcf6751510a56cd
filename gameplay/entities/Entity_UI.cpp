/*
 * Places screen-space entities through their rectangle's anchored position instead of the world
 * position. Awake must have found the rectangle first; without one, moves do nothing and the size
 * and position read as zero.
 */
#include "gameplay/entities/Entity_UI.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

void Entity_UI::Awake() {
    Rect = eng::RectTransform::Of(node());
    image = node()->GetComponent<eng::Image>();
}

void Entity_UI::SetRectPosition(eng::Vec2 pos) {
    if (Rect) Rect->set_anchoredPosition(pos);
}

void Entity_UI::MoveRecPostion(eng::Vec2 dis) {
    if (Rect) Rect->set_anchoredPosition(Rect->anchoredPosition() + dis);
}

void Entity_UI::SetParent(eng::Node* parent) { node()->SetParent(parent, false); }

void Entity_UI::SetScale(float scale) { node()->set_localScale({scale, scale, scale}); }

eng::Vec2 Entity_UI::RecSize() const { return Rect ? Rect->sizeDelta() : eng::Vec2{}; }

eng::Vec2 Entity_UI::RectPos() const { return Rect ? Rect->anchoredPosition() : eng::Vec2{}; }

// Parks by anchored position, using only x and y of ParkPos, where the base class would move the
// node in world space.
void Entity_UI::Reset() { SetRectPosition({ParkPos.x, ParkPos.y}); }
