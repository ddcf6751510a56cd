#pragma once
// Base of the screen-space entities (the flying coin images, the ornaments): a rectangle node
// and a picture on the root of the template.
#include "gameplay/entities/EntityBase.h"

namespace eng {
class RectTransform;
class Image;
}  // namespace eng

class Entity_UI : public EntityBase {
public:
    eng::RectTransform* Rect = nullptr;
    eng::Image* image = nullptr;

    // Takes the rectangle and the picture of the object (the factory calls it after building).
    void Awake() override;

    void SetRectPosition(eng::Vec2 pos);
    void MoveRecPostion(eng::Vec2 dis);
    // Re-parents without keeping the world position.
    void SetParent(eng::Node* parent);
    void SetScale(float scale);
    eng::Vec2 RecSize() const;
    eng::Vec2 RectPos() const;
    void Reset() override;
};
