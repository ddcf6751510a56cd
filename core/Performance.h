#pragma once
// The one-off draw-speed probe: a component on a camera that, after the camera has drawn each
// frame, draws its test mesh far behind the far plane for up to 16 ms, 11 frames long, and
// keeps the draws per millisecond in AppSet.Score. A host without pixels skips it.
#include <memory>

#include "engine/gfx/renderer.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

class Performance : public eng::Component {
public:
    // Unset: the built-in cube and a plain unlit white material.
    std::shared_ptr<const eng::Mesh> mesh;
    std::shared_ptr<const eng::Material> mat;
    float TestScore = 0;

    float _TotalDrawTimes = 0;
    float _TotalDrawMilliseconds = 0;
    int _State = 0;  // 0 not started, 1 measuring, 2 done
    int _FrameCount = 0;

    static constexpr double kFrameBudgetMs = 16;
    static constexpr int kMaxDrawsPerFrame = 100000;
    static constexpr int kFrames = 10;  // done once more frames than this were measured

    void Start() override;
    void OnDestroy() override;
    // One frame's probing, after the renderer drew it. False once the probe is over (and the
    // component removed).
    bool OnPostRender(eng::gfx::Renderer& renderer);

private:
    void Skip(const char* why);
    std::shared_ptr<bool> alive_;
};
