#include "core/FPSMono.h"

#include <cmath>

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/TimeMgr.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

void FPSMono::OnEnable() {
    if (!started_) {
        started_ = true;
        m_LastUpdateShowTime = static_cast<float>(TimeMgr::GameClock().realtimeSinceStartup());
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
    if (eng::Node* n = label_.get()) n->SetActive(false);
}

void FPSMono::OnDestroy() {
    if (alive_) *alive_ = false;
}

void FPSMono::Tick() {
    m_FrameUpdate += 1;
    const float now = static_cast<float>(TimeMgr::GameClock().realtimeSinceStartup());
    const float diff = now - m_LastUpdateShowTime;
    if (diff >= m_UpdateShowDeltaTime) {
        m_FPS = static_cast<float>(m_FrameUpdate) / diff;
        m_LastUpdateShowTime = now;
        m_FrameUpdate = 0;
    }
    if (eng::Node* n = label_.get())
        if (auto* t = n->GetComponent<eng::Text>()) t->text = text();
}

std::string FPSMono::text() const { return "FPS: " + std::to_string(static_cast<int>(std::lround(m_FPS))); }
