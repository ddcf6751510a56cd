/*
 * Small interface helpers: two start tweens on a node or rectangle, one converts positions between
 * rectangles.
 */
#include "core/DIYTool.h"

#include "core/CommonComs.h"
#include "engine/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

void DIYTool::UIScale(eng::Node* trans, eng::Vec3 start, eng::Vec3 end, float seconds, std::function<void()> cb) {
    // A null node returns without running cb, so callers cannot rely on it for cleanup.
    if (!trans) return;
    trans->set_localScale(start);
    auto t = eng::Tweens::Scale(trans, end, seconds);
    if (cb) t.OnComplete(std::move(cb));
}

void DIYTool::UIScale(eng::Node* trans, float start, float end, float seconds, std::function<void()> cb) {
    UIScale(trans, eng::Vec3{start, start, start}, eng::Vec3{end, end, end}, seconds, std::move(cb));
}

void DIYTool::ScrollItemAction(eng::RectTransform* tf, float startX, float endX, int index) {
    if (!tf) return;
    // Finish running tweens before placing the item, or they could overwrite startX.
    eng::Tweens::Complete(tf);
    tf->set_anchoredPosition({startX, tf->anchoredPosition().y});
    // Items start 0.05 s apart: index 3 waits 0.15 s and arrives at 0.43 s.
    eng::Tweens::AnchorPosX(tf, endX, 0.28f).SetDelay(static_cast<float>(index) * 0.05f);
}

eng::Vec2 DIYTool::GetRectPosToOtherRect(eng::RectTransform* rectParent, eng::RectTransform* curTrans) {
    if (!rectParent || !curTrans) return {};
    const eng::Camera* cam = CommonComs::UICamera;
    const eng::Vec3 world = curTrans->node()->position();
    // Goes from world to screen to rectParent's local space; without a UI camera the world
    // position serves as the screen point.
    const eng::Vec3 screen = cam ? cam->WorldToScreenPoint(world) : world;
    eng::Vec2 local;
    eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectParent, {screen.x, screen.y}, cam, &local);
    return local;
}
