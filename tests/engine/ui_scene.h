#pragma once
// A bare UI scene for toolkit tests: an orthographic camera showing the 720 x 1560 design
// screen, a canvas on it and an event system, stepped by a headless frame loop.
#include <memory>
#include <string>

#include "engine/backend/headless/headless_host.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/widgets.h"

namespace ui_test {

struct Scene {
    eng::HeadlessHost host{60};
    eng::Node* camera = nullptr;
    eng::Node* canvas = nullptr;

    Scene() {
        eng::FrameLoop::Get().SetHost(&host);
        camera = eng::Node::Create("UICamera");
        auto* cam = camera->AddComponent<eng::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 780;
        canvas = eng::Node::Create("Canvas", camera);
        canvas->AddComponent<eng::RectTransform>()->SetSize(720, 1560);
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::GraphicRaycaster>();
        eng::Node::Create("EventSystem")->AddComponent<eng::EventSystem>();
    }
    ~Scene() { eng::FrameLoop::Get().SetHost(nullptr); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng::FrameLoop::Get().Frame();
    }
    // Positions are top-left design pixels, as in scripts.
    void Tap(eng::Vec2 p) {
        eng::Input::QueueTouchDown(p);
        Frames();
        eng::Input::QueueTouchUp();
        Frames();
    }
};

// A node with a rect of w x h whose centre sits at (x, y) in top-left design pixels.
inline eng::Node* Box(eng::Node* parent, const std::string& name, float x, float y, float w, float h) {
    eng::Node* n = eng::Node::Create(name, parent);
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetSize(w, h);
    rt->set_anchoredPosition({x - 360, 780 - y});
    return n;
}

inline eng::Button* ButtonAt(eng::Node* parent, const std::string& name, float x, float y, float w = 100, float h = 60,
                             int* clicks = nullptr) {
    eng::Node* n = Box(parent, name, x, y, w, h);
    n->AddComponent<eng::Image>();
    auto* b = n->AddComponent<eng::Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

}  // namespace ui_test
