#pragma once
// The frame-rate counter the test panel switches on: a component on the log-viewer object
// "Reporter", disabled until then. While enabled it counts frames against the wall clock and
// shows "FPS: N" in red at the top of the screen, from its middle rightwards; beneath it, in
// small print, where a frame's drawing time went, part by part, when the renderer times its
// parts (the window's renderer does; the headless host draws nothing).
#include <memory>
#include <string>

#include "engine/gfx/renderer.h"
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
    // Frames between two timed ones: timing on a software rasteriser finishes the driver after
    // each part and so slows the frame it times.
    static constexpr int kTimeEvery = 30;

    // One frame (the Share lane, while enabled).
    void Tick();
    std::string text() const;
    // The last timed frame's parts ("world 2.1 bloom 1.3 ... ms"); empty before the first.
    std::string passLine() const;
    // What the label shows: text(), and passLine() beneath it in small print when there is one.
    std::string shown() const;

private:
    void SampleRenderer();
    void StopTiming();

    eng::NodeRef label_;
    eng::gfx::Renderer* timed_ = nullptr;  // the renderer timing a frame for us, if any
    int sinceTimed_ = 0;
    eng::gfx::PassTimes passes_;
    std::shared_ptr<bool> alive_;
    bool started_ = false;
};
