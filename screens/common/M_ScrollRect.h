#pragma once
// The stores' and results screen's scroll view: the standard one, which can be paused, reports
// when a released horizontal fling comes to rest, and can re-base a drag after code moved the
// content.
#include <functional>

#include "engine/ui/scroll_rect.h"

class M_ScrollRect : public eng::ScrollRect {
public:
    bool OpenLateUpdate = true;
    std::function<void()> InertiaStop;

    // Pausing also stops any movement.
    void SetLateUpdateState(bool _state);
    // The drag in progress continues from where the pointer and the content are now.
    void SetPostionUpdate();

protected:
    void LateStep(float dt) override;
    float InertiaStopSpeed(int axis) const override { return axis == 0 ? 50.0f : 1.0f; }
    void OnInertiaStopped(int axis) override;
};
