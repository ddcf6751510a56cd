#pragma once
// The frame-rate counter the test panel switches on: a component on the log-viewer object
// "Reporter", disabled until then. While enabled it counts frames against the wall clock and
// shows "FPS: N" in red at the top of the screen, from its middle rightwards.
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/node_ref.h"

class FPSMono : public eng::Component {
public:
    float m_LastUpdateShowTime = 0;
    float m_UpdateShowDeltaTime = 0.01f;
    int m_FrameUpdate = 0;
    float m_FPS = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // One frame (the Share lane, while enabled).
    void Tick();
    std::string text() const;

private:
    eng::NodeRef label_;
    std::shared_ptr<bool> alive_;
    bool started_ = false;
};
