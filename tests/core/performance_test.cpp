/*
 * Runs the drawing benchmark against a stub renderer that counts requests and can be slowed down
 * or made unable to draw. The component is put on a camera node, started, and then driven by
 * rendered frames until it stores a score in AppSet and removes itself. The tests cover both ways
 * a frame's work can end, the hosts on which the benchmark is skipped, and removal halfway
 * through. The host and the log are shared state, so the tests set them up and put the host back
 * to null.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/AppSet.h"
#include "core/Performance.h"
#include "engine/backend/headless/headless_host.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/world.h"
#include "tests/support/drawing_host.h"

namespace {
using testing_support::DrawingHost;

// Draws nothing and counts what it is asked to draw; sleepMs per request stands in for a slow
// device.
class CountingRenderer : public eng::gfx::Renderer {
public:
    int draws = 0, requests = 0;
    int sleepMs = 0;
    bool canDraw = true;
    eng::Vec3 lastPosition;

    eng::gfx::GlyphSource* glyphs() override { return nullptr; }
    void Draw(const eng::gfx::DrawList&) override {}
    int DrawMeshNow(const eng::Mesh&, const eng::Material&, const eng::Mat4& model, const eng::Camera&,
                    int times) override {
        // Zero tells the caller that nothing was drawn. The request is not counted either, so both
        // totals stay at 0.
        if (!canDraw) return 0;
        ++requests;
        // Transforming the origin gives the translation of the matrix, which is where the mesh was
        // placed.
        lastPosition = model.MultiplyPoint({});
        if (sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        // One request can stand for many draws: draws adds up the repeats, while requests counts
        // calls.
        draws += times;
        return times;
    }
};

int Count(const std::string& text, eng::LogLevel level) {
    int n = 0;
    // rfind with position 0 matches only at the start of the line, so the text is a prefix; the
    // comparison adds 1 or 0.
    for (const eng::LogLine& l : eng::Log::history()) n += l.text.rfind(text, 0) == 0 && l.level == level;
    return n;
}

Performance* OnCamera() {
    eng::Log::SetSink({});
    eng::Log::SetEnabled(true);
    eng::Node* n = eng::Node::Create("Camera");
    n->AddComponent<eng::Camera>();
    return n->AddComponent<Performance>();
}

// Frames as the loop runs them: starts, then the drawing and its listeners.
void Frame(eng::gfx::Renderer& r) {
    // Starts go first so that a component added since the last frame is set up before this one is
    // drawn.
    eng::World::Get().RunPendingStarts();
    r.RenderFrame();
}

}  // namespace

TEST(Performance, MeasuresElevenFramesThenStoresTheScoreAndLeaves) {
    struct Case {
        int sleepMs;
        bool capped;  // every frame stops at 100000 draws (else at 16 ms)
    };
    // Without a sleep the requests cost next to nothing and the draw cap ends the frame. With 6 ms
    // each, time runs out first: 6, 12, then 18 ms, which is past 16.
    for (const Case c : {Case{0, true}, Case{6, false}}) {
        SCOPED_TRACE(c.sleepMs);
        CountingRenderer r;
        r.sleepMs = c.sleepMs;
        DrawingHost host(&r);
        eng::FrameLoop::Get().SetHost(&host);
        AppSet::Score = 0;
        eng::Node* cam = OnCamera()->node();

        Frame(r);
        EXPECT_EQ(Count("Performance test begin----------------", eng::LogLevel::Log), 1);
        // Nine more frames make ten. The component is still measuring and the score is still 0;
        // the eleventh frame below finishes the run.
        for (int i = 1; i < 10; ++i) Frame(r);
        Performance* p = cam->GetComponent<Performance>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->_FrameCount, 10);
        EXPECT_EQ(p->_State, 1);
        EXPECT_EQ(AppSet::Score, 0);
        // A slow device spends more than its 16 ms in every frame.
        if (!c.capped) {
            EXPECT_GT(p->_TotalDrawMilliseconds, 10 * Performance::kFrameBudgetMs);
        }

        Frame(r);
        // The component has left its node by now, so p must not be used from here on. The renderer
        // must have lost its listener too, or later frames would still call it.
        EXPECT_FALSE(cam->GetComponent<Performance>());
        EXPECT_EQ(r.postRenderCount(), 0u);
        EXPECT_EQ(r.lastPosition.z, -10000);
        if (c.capped) {
            EXPECT_EQ(r.draws, 11 * Performance::kMaxDrawsPerFrame);
        } else {
            // Each frame stops at the first run past 16 ms: at most three runs of 6 ms.
            EXPECT_LE(r.requests, 11 * 3);
            EXPECT_LT(r.draws, 11 * Performance::kMaxDrawsPerFrame);
        }
        EXPECT_GT(AppSet::Score, 0);
        ASSERT_EQ(Count("Performance test draw mesh time(MS): ", eng::LogLevel::Error), 1);
        // This refers to a line inside the log's history, so it has to be read before Log::Reset
        // at the end of the round.
        const std::string& line = eng::Log::history().back().text;
        EXPECT_NE(line.find(", draw times: " + std::to_string(r.draws) + ", score: "), std::string::npos) << line;
        // Nothing more is drawn or logged afterwards.
        const int drawn = r.draws;
        Frame(r);
        EXPECT_EQ(r.draws, drawn);
        EXPECT_EQ(Count("Performance test begin", eng::LogLevel::Log), 1);
        cam->Destroy();
        eng::World::Get().FlushDestroyed();
        eng::Log::Reset();
    }
    eng::FrameLoop::Get().SetHost(nullptr);
}

TEST(Performance, HostsThatCannotDrawSkipItWithALine) {
    // No renderer at all (the headless host), then one that cannot draw on demand.
    eng::HeadlessHost headless;
    eng::FrameLoop::Get().SetHost(&headless);
    AppSet::Score = 0;
    eng::Node* cam = OnCamera()->node();
    // No frame is rendered here: a host without a renderer is recognised at start. The second host
    // does have one, so its refusal shows only once a frame asks for a draw.
    eng::World::Get().RunPendingStarts();
    EXPECT_FALSE(cam->GetComponent<Performance>());
    EXPECT_EQ(Count("Performance test skipped: this host draws no pixels", eng::LogLevel::Log), 1);

    CountingRenderer r;
    r.canDraw = false;
    DrawingHost host(&r);
    eng::FrameLoop::Get().SetHost(&host);
    cam = OnCamera()->node();
    Frame(r);
    EXPECT_FALSE(cam->GetComponent<Performance>());
    EXPECT_EQ(Count("Performance test skipped: this renderer cannot draw on demand", eng::LogLevel::Log), 1);
    EXPECT_EQ(r.postRenderCount(), 0u);
    EXPECT_EQ(AppSet::Score, 0);
    eng::FrameLoop::Get().SetHost(nullptr);
}

TEST(Performance, RemovedBeforeItEndsItStopsDrawing) {
    CountingRenderer r;
    DrawingHost host(&r);
    eng::FrameLoop::Get().SetHost(&host);
    eng::Node* cam = OnCamera()->node();
    Frame(r);
    ASSERT_GT(r.draws, 0);
    // FlushDestroyed is not called before the next frame, so Destroy by itself has to be enough to
    // end the drawing.
    cam->Destroy();
    const int drawn = r.draws;
    Frame(r);
    EXPECT_EQ(r.draws, drawn);
    EXPECT_EQ(r.postRenderCount(), 0u);
    eng::FrameLoop::Get().SetHost(nullptr);
}
