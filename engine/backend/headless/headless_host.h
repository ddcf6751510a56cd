#pragma once
// Headless host: a virtual clock with a fixed step, injectable long frames, scripted input,
// no pixels. The same frame loop runs on it as on the window.
#include "engine/host.h"

namespace eng {

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(int fps = 60);
    HostEvents BeginFrame() override;
    void EndFrame() override {}
    // The headless step is fixed by --fps; a game's frame-rate wish is only recorded.
    void SetTargetFrameRate(int fps) override { target_ = fps; }
    int targetFrameRate() const override { return target_; }
    bool headless() const override { return true; }

    double stepMs() const { return stepMs_; }
    void SetStep(int fps) { stepMs_ = 1000.0 / (fps > 0 ? fps : 60); }
    // The next frame lasts ms instead of one step (a hitch, or time away).
    void InjectLongFrame(double ms) override { longFrameMs_ = ms; }
    void RestartClock(double sec) override;

private:
    double stepMs_;
    double longFrameMs_ = 0;
    double clockMs_ = 0;
    int target_ = 60;
};

}  // namespace eng
