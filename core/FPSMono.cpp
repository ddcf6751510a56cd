/*
 * Counts frames against the real-time clock and writes the rate, with a breakdown of one sampled
 * frame's drawing time, into a label built on first enabling. Enabling also registers a per-frame
 * callback, once, which drives Tick: it refreshes the rate, lets SampleRenderer switch pass timing
 * on or off, and rewrites the text. Disabling hides the label and stops timing but leaves the
 * callback registered, so the callback itself checks that the component is active.
 */
#include "core/FPSMono.h"

#include <cmath>
#include <cstdio>

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/TimeMgr.h"
#include "engine/host.h"
#include "engine/loop.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

void FPSMono::OnEnable() {
    if (!started_) {
        started_ = true;
        m_LastUpdateShowTime = static_cast<float>(TimeMgr::GameClock().realtimeSinceStartup());
        // The callback keeps its own reference to this flag, so it can still test it after the
        // component has been freed.
        alive_ = std::make_shared<bool>(true);
        // Registered once; the callback outlives nothing it touches.
        if (TimeMgr::Instance)
            TimeMgr::Instance->AddEvent(TimeState::Share, [this, alive = alive_](int, float) {
                if (*alive && isActiveAndEnabled()) Tick();
            });
    }
    if (!label_ && CommonComs::TripleUIRoot) {
        eng::Node* n = eng::Node::Create("FPS", CommonComs::TripleUIRoot);
        n->set_layer(AppLayers::UILayer);
        auto* rt = n->AddComponent<eng::RectTransform>();
        rt->set_anchorMin({0.5f, 1});
        rt->set_anchorMax({0.5f, 1});
        rt->SetSize(300, 300);
        rt->set_anchoredPosition({150, -150});  // left edge at the middle, top at the top
        n->AddComponent<eng::Canvas>();
        auto* t = n->AddComponent<eng::Text>();
        t->fontSize = 40;
        t->color = {1, 0, 0, 1};
        t->raycastTarget = false;
        t->text = text();
        label_.reset(n);
    }
    if (eng::Node* n = label_.get()) n->SetActive(true);
}

void FPSMono::OnDisable() {
    StopTiming();
    if (eng::Node* n = label_.get()) n->SetActive(false);
}

void FPSMono::OnDestroy() {
    StopTiming();
    if (alive_) *alive_ = false;
}

void FPSMono::StopTiming() {
    eng::Host* host = eng::FrameLoop::Get().host();
    // Only the renderer we switched on, and only while the host still has it.
    if (timed_ && host && host->renderer() == timed_) timed_->SetPassTiming(false);
    timed_ = nullptr;
}

// sinceTimed_ serves two waits: idle frames while timed_ is null, and calls without a result while
// timing is on. Timing starts on the 30th idle call and is given up on the fifth empty one.
void FPSMono::SampleRenderer() {
    eng::Host* host = eng::FrameLoop::Get().host();
    eng::gfx::Renderer* r = host ? host->renderer() : nullptr;
    // Only the pointer is dropped; the old renderer may no longer exist, so it must not be called.
    if (timed_ && timed_ != r) timed_ = nullptr;  // the host changed its renderer
    if (!r) return;
    if (timed_) {
        // A frame is timed once a later one has been presented (timer queries: a frame later
        // still); a renderer that never reports is given up on after a few frames.
        const bool in = !r->passTimes().passes.empty();
        // Copied before timing stops and left alone when nothing was reported, so the label keeps
        // showing the last measured frame.
        if (in) passes_ = r->passTimes();
        if (in || ++sinceTimed_ > 4) {
            StopTiming();
            sinceTimed_ = 0;
        }
        return;
    }
    if (++sinceTimed_ >= kTimeEvery) {
        sinceTimed_ = 0;
        r->SetPassTiming(true);
        timed_ = r;
    }
}

void FPSMono::Tick() {
    m_FrameUpdate += 1;
    const float now = static_cast<float>(TimeMgr::GameClock().realtimeSinceStartup());
    const float diff = now - m_LastUpdateShowTime;
    if (diff >= m_UpdateShowDeltaTime) {
        // With the default threshold of 0.01 s, frames of 4 ms are gathered in threes: 3 / 0.012
        // gives 250. At 60 frames a second each frame passes the threshold alone.
        m_FPS = static_cast<float>(m_FrameUpdate) / diff;
        m_LastUpdateShowTime = now;
        m_FrameUpdate = 0;
    }
    SampleRenderer();
    if (eng::Node* n = label_.get())
        if (auto* t = n->GetComponent<eng::Text>()) t->text = shown();
}

std::string FPSMono::shown() const {
    const std::string parts = passLine();
    return parts.empty() ? text() : text() + "\n<size=20>" + parts + "</size>";
}

std::string FPSMono::text() const { return "FPS: " + std::to_string(static_cast<int>(std::lround(m_FPS))); }

std::string FPSMono::passLine() const {
    std::string line;
    for (const eng::gfx::PassTime& p : passes_.passes) {
        char ms[32];
        std::snprintf(ms, sizeof ms, " %.1f", p.ms);
        line += (line.empty() ? "" : " ") + p.name + ms;
    }
    // The unit is added once, after the last part. No parts gives an empty string, which shown()
    // takes to mean no second line.
    return line.empty() ? line : line + (passes_.gpu ? " ms" : " ms cpu");
}
