/*
 * Checks the frame-rate text and the line of per-part times beneath it. A stub renderer supplies
 * fixed times while timing is on, and the one test runs first under a host built on that renderer,
 * then under a headless host that must show the rate alone. Each round ticks the counter and then
 * renders a frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/FPSMono.h"
#include "engine/backend/headless/headless_host.h"
#include "engine/loop.h"
#include "tests/support/drawing_host.h"

namespace {
using testing_support::DrawingHost;

// Reports two parts for every frame drawn while timing is on, as the window's renderer does
// once the frame is presented.
class TimingRenderer : public eng::gfx::Renderer {
public:
    bool timing = false;
    int timedFrames = 0;
    eng::gfx::GlyphSource* glyphs() override { return nullptr; }
    void Draw(const eng::gfx::DrawList&) override {
        if (!timing) return;
        ++timedFrames;
        times_.passes = {{"world", 2.34}, {"text", 0.5}};
    }
    void SetPassTiming(bool on) override {
        timing = on;
        // Switching timing off empties the object that passTimes() refers to, so a reader has to
        // take the figures first.
        if (!on) times_ = {};
    }
    const eng::gfx::PassTimes& passTimes() const override { return times_; }

private:
    eng::gfx::PassTimes times_;
};

}  // namespace

TEST(FPSMono, ShowsTheRenderersPartsBeneathTheRateWhenItTimesThem) {
    TimingRenderer r;
    DrawingHost drawing(&r);
    eng::HeadlessHost headless;
    struct Case {
        eng::Host* host;
        bool parts;
    };
    for (const Case c : {Case{&drawing, true}, Case{&headless, false}}) {
        SCOPED_TRACE(c.parts);
        eng::FrameLoop::Get().SetHost(c.host);
        FPSMono fps;
        // Spans three stretches of kTimeEvery ticks. Tick comes before RenderFrame, so a frame's
        // times reach the text at the next tick at the earliest.
        for (int i = 0; i < 3 * FPSMono::kTimeEvery; ++i) {
            fps.Tick();
            r.RenderFrame();
        }
        const std::string shown = fps.shown();
        EXPECT_EQ(shown.substr(0, shown.find('\n')), fps.text());
        if (c.parts) {
            EXPECT_EQ(fps.passLine(), "world 2.3 text 0.5 ms cpu");
            EXPECT_EQ(shown, fps.text() + "\n<size=20>world 2.3 text 0.5 ms cpu</size>");
            // One frame timed in each stretch, not all of them: timing slows what it times.
            EXPECT_GE(r.timedFrames, 2);
            EXPECT_LE(r.timedFrames, 3);
        } else {
            EXPECT_EQ(shown, fps.text());
        }
        fps.OnDisable();
        EXPECT_FALSE(r.timing);
    }
    eng::FrameLoop::Get().SetHost(nullptr);
}
