/*
 * Aims one coin image and moves it a step per frame by the rules of its State, which this code
 * reads but does not advance.
 */
#include "gameplay/entities/UIGold.h"

#include <algorithm>

#include "engine/ui/widgets.h"

void UIGold::SetNormalTarget(eng::Vec2 target) {
    TargetPos = target;
    const eng::Vec2 d = target - RectPos();
    const float len = d.Length();
    // A coin already on its target gets a zero direction instead of a division by zero.
    normal = len > 0 ? d * (1.0f / len) : eng::Vec2{};
}

void UIGold::SetAlpha(float a) {
    if (image) image->color.a = a;
}

void UIGold::_Update(int, float t2) {
    if (!IsActive()) return;
    float v = 0;
    switch (State) {
        case MoveState::First:
            // From the initial 0.5 the coin is opaque after 200 ms.
            alpha = std::min(alpha + t2 / 400.0f, 1.0f);
            SetAlpha(alpha);
            v = firstSpeed;
            break;
        case MoveState::Sencond:
            // Depends on the frame time by design: 250 at 60 frames a second, 0 at 30 or fewer.
            v = std::max(firstSpeed - aSpeed * t2 / 1000.0f, 0.0f);
            break;
        case MoveState::Third:
            v = thirdSpeed;
            // Landing looks at y alone, so the flight has to go upwards. The return keeps the move
            // below from shifting a coin already given back.
            if (RectPos().y >= TargetPos.y) {
                PoolMgr::Reset(this);  // landed
                return;
            }
            break;
        case MoveState::None: break;
    }
    MoveRecPostion(normal * (v * t2 / 1000.0f));
}
