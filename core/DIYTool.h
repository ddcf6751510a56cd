#pragma once
// Screen animation tools.
#include <functional>

#include "engine/math.h"

namespace eng {
class Node;
class RectTransform;
}  // namespace eng

class DIYTool {
public:
    // Sets the node's scale to start and tweens it to end, then calls cb.
    static void UIScale(eng::Node* trans, eng::Vec3 start, eng::Vec3 end, float seconds,
                        std::function<void()> cb = nullptr);
    static void UIScale(eng::Node* trans, float start, float end, float seconds, std::function<void()> cb = nullptr);
    // Finishes the rect's running animations, puts its anchored x at startX, waits index x
    // 0.05 s and slides it to endX over 0.28 s.
    static void ScrollItemAction(eng::RectTransform* tf, float startX, float endX, int index);
    // Where curTrans sits in rectParent's local coordinates, through the UI camera.
    static eng::Vec2 GetRectPosToOtherRect(eng::RectTransform* rectParent, eng::RectTransform* curTrans);
};
