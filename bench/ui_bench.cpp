// UI budgets: a recycling list of 10,000 rows swiped from top to bottom and flung back (rows
// made, live rows, heap allocations per frame once the first screenful exists), and hit
// testing one touch against a screen of 300 controls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "app/GameComponents.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/res/template.h"
#include "engine/reset.h"
#include "engine/time.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/raycast.h"
#include "screens/common/M_VerticalScrollRect.h"
#include "tests/support/heap_count.h"

namespace {

// A host that feeds the touch the way a windowed host does (no scripted queue).
class BenchHost : public eng::Host {
public:
    // The touch kind for one frame only: the frame lambda sets it, and BeginFrame hands it to the
    // input and puts it back to None, so a press or release is never delivered twice.
    enum class Touch { None, Down, Move, Up };
    Touch next = Touch::None;
    eng::Vec2 at;
    // Time moves by a fixed 1/60 s a frame however long the frame really took, so the list's
    // motion does not depend on the machine's speed. The touch goes in after the input has begun
    // its frame, and so belongs to this one.
    eng::HostEvents BeginFrame() override {
        eng::Time::deltaTime = 1.0f / 60;
        eng::Time::time += 1.0 / 60;
        ++eng::Time::frameCount;
        eng::Input::BeginFrame();
        if (next == Touch::Down) eng::Input::HostTouchDown(at);
        if (next == Touch::Move) eng::Input::HostTouchMove(at);
        if (next == Touch::Up) eng::Input::HostTouchUp(at);
        next = Touch::None;
        return {};
    }
    void EndFrame() override {}
    void SetTargetFrameRate(int) override {}
    int targetFrameRate() const override { return 60; }
    bool headless() const override { return true; }
    void InjectLongFrame(double) override {}
};

// An orthographic size of 780 is half the view's height, which matches the 1560 units of the
// canvas. The nodes stay in the engine's scene, and both benchmarks clear them with ResetAll.
eng::Node* UiRoot() {
    eng::Node* camNode = eng::Node::Create("UICamera");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 780;
    eng::Node* canvas = eng::Node::Create("Canvas", camNode);
    canvas->AddComponent<eng::RectTransform>()->SetSize(720, 1560);
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::GraphicRaycaster>();
    eng::Node::Create("EventSystem")->AddComponent<eng::EventSystem>();
    return canvas;
}

// A template that cannot be built ends the process at once, since no measurement would mean
// anything without it.
std::shared_ptr<const eng::Template> Tmpl(const char* name, const char* json) {
    std::string err;
    auto t = eng::Template::FromJson(name, nlohmann::json::parse(json), &err);
    if (!t) std::abort();
    return t;
}

void RecyclingList(benchmark::State& state) {
    RegisterGameComponents();
    constexpr int kRows = 10000;
    constexpr float kViewport = 1200, kPitch = 164;
    long long frames = 0, steadyFrames = 0, steadyAllocs = 0;
    int maxLive = 0, created = 0, bottomReached = 0;
    for (auto _ : state) {
        BenchHost host;
        eng::FrameLoop::Get().SetHost(&host);
        eng::Node* canvas = UiRoot();
        auto row =
            Tmpl("BenchRow", R"({"name": "Row", "components": [{"type": "RectTransform", "sizeDelta": [680, 164]},
            {"type": "Image"}], "children": [{"name": "Label", "components": [{"type": "RectTransform"},
            {"type": "Text", "text": "0"}]}]})");
        // The content is anchored to the viewport's top edge with its pivot there too, and starts
        // with no height of its own.
        auto list =
            Tmpl("BenchList", R"({"name": "List", "components": [{"type": "RectTransform", "sizeDelta": [680, 1200]},
            {"type": "Image"}, {"type": "RectMask"}, {"type": "M_VerticalScrollRect", "m_Content": "Content"}],
            "children": [{"name": "Content", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
              "pivot": [0.5, 1], "sizeDelta": [0, 0]}]}]})");
        auto* scroll = list->Instantiate(canvas)->GetComponent<M_VerticalScrollRect>();
        // Template and binding are both set before the count, so they are in place for whatever
        // rows the count calls for.
        scroll->Item = row;
        // child(0) is the row template's Label, so the order of the children there matters. The
        // index has at most four digits (9999).
        scroll->OnDataChanged([](VerticalItem* it) {
            it->Item->node()->child(0)->GetComponent<eng::Text>()->text = std::to_string(it->dataIndex);
        });
        scroll->SetItemCount(kRows);

        // The position is ignored when the touch is None. Live rows are sampled after every frame,
        // so the maximum also covers the first swipe.
        auto frame = [&](BenchHost::Touch t, eng::Vec2 p) {
            host.next = t;
            host.at = p;
            eng::FrameLoop::Get().Frame();
            ++frames;
            maxLive = std::max(maxLive, scroll->liveRows());
        };
        // One swipe: press, move 600 px over 4 frames (150 px a frame), release, coast a little.
        auto swipe = [&](float dir) {
            // y grows upwards. Direction -1 drags from 1100 up to 1700, towards later rows;
            // direction 1 drags from 500 down to -100, towards earlier ones. The release repeats
            // the last move's position, and a swipe takes 26 frames.
            const float y0 = dir < 0 ? 1100 : 500;
            frame(BenchHost::Touch::Down, {360, y0});
            for (int i = 1; i <= 4; ++i) frame(BenchHost::Touch::Move, {360, y0 - dir * 150 * static_cast<float>(i)});
            frame(BenchHost::Touch::Up, {360, y0 - dir * 600});
            for (int i = 0; i < 20; ++i) frame(BenchHost::Touch::None, {});
        };
        swipe(-1);  // the first screenful is made here
        // Both baselines are read together, after the first swipe, so building the scene and its
        // first rows stays out of the steady figures.
        const long long allocsBefore = testing_support::HeapAllocations(), framesBefore = frames;
        // Top to bottom: swipe until the last data row is live.
        while (scroll->EndItem() && scroll->EndItem()->dataIndex < kRows - 1) swipe(-1);
        // The loop above stops at the last row or when there is no end item, so this is 9999 or
        // -1.
        bottomReached = scroll->EndItem() ? scroll->EndItem()->dataIndex : -1;
        // Flung back towards the top, then left to settle.
        for (int i = 0; i < 40; ++i) swipe(1);
        for (int i = 0; i < 300; ++i) frame(BenchHost::Touch::None, {});
        steadyAllocs += testing_support::HeapAllocations() - allocsBefore;
        steadyFrames += frames - framesBefore;
        // Read before the reset, while the list still exists.
        created = scroll->rowsCreated();
        // The host is a local of this iteration, so the loop must let go of its pointer before it
        // is destroyed.
        eng::FrameLoop::Get().SetHost(nullptr);
        eng::ResetAll();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["rows_created"] = created;
    state.counters["max_live_rows"] = maxLive;
    // 1200 / 164 is 7.3, cut to 7, plus 4 gives 11. It is reported beside max_live_rows for
    // comparison; nothing here enforces it.
    state.counters["live_row_cap"] = static_cast<int>(kViewport / kPitch) + 4;
    state.counters["last_row_reached"] = bottomReached;
    state.counters["allocs_after_first_screen"] = static_cast<double>(steadyAllocs);
    state.counters["allocs_per_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : 0;
    // Rate and invert together give seconds per frame: 3000 frames in 0.3 s would be 0.0001, or
    // 100 us. The time includes building the scene.
    state.counters["frame_us"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(RecyclingList)->Iterations(1)->Unit(benchmark::kMillisecond);

// 300 buttons in a 15 x 20 grid, each an image with a text label.
void HitTest(benchmark::State& state) {
    eng::Node* canvas = UiRoot();
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 15; ++c) {
            eng::Node* n = eng::Node::Create("B", canvas);
            auto* rt = n->AddComponent<eng::RectTransform>();
            rt->SetSize(44, 70);
            // Offsets from the canvas centre: x runs from -336 to 336 and y from 741 to -741,
            // which on screen is 24 to 696 and 1521 to 39. Buttons of 44 x 70 in cells of 48 x 78
            // leave gaps of 4 and 8.
            rt->set_anchoredPosition({-336 + 48.0f * static_cast<float>(c), 741 - 78.0f * static_cast<float>(r)});
            n->AddComponent<eng::Image>();
            n->AddComponent<eng::Button>();
            eng::Node* label = eng::Node::Create("Label", n);
            label->AddComponent<eng::RectTransform>()->SetSize(40, 30);
            // With the text out of hit testing, a touch on a label counts for the button's image
            // beneath it.
            label->AddComponent<eng::Text>()->raycastTarget = false;
        }
    // 0: the last-drawn control (found first), 1: the first-drawn one (found last), 2: a miss.
    const eng::Vec2 points[] = {{24 + 48 * 14, 1560 - 741 - 78 * 19 + 780 - 780}, {24, 1560 - 39}, {710, 2}};
    // The argument is used as an index, so it must be 0, 1 or 2. The miss at (710, 2) passes just
    // under the bottom row, whose lower edge is at 39 - 35 = 4.
    eng::Vec2 p = points[state.range(0)];
    // This gives (696, 39), the centre of row 19, column 14, the last button made.
    if (state.range(0) == 0) p = {24 + 48 * 14, 39 + 1560 - 78 * 20};
    eng::UIRaycastHit hit;
    bool found = false;
    for (auto _ : state) {
        found = eng::UIRaycast::Raycast(p, &hit);
        benchmark::DoNotOptimize(hit);
    }
    // The last call's result stands for all, as the point never changes: 1 for a hit, 0 for a
    // miss.
    state.counters["hit"] = found;
    state.SetLabel(state.range(0) == 0   ? "topmost control"
                   : state.range(0) == 1 ? "bottom-most control"
                                         : "no control");
    // Each argument builds its own 300 buttons, so the engine is reset before the next one runs.
    eng::ResetAll();
}
BENCHMARK(HitTest)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
