// Drawing a busy run frame at 720 x 1560 on the window host (SDL's offscreen driver, Mesa's
// software OpenGL): 60 blocks, 60 tail pieces, bombs, coins, the track, six particle effects,
// weapon lines and a HUD of images and changing texts. Figures: the CPU time to build the draw
// list, to build and submit it, a whole frame read back (llvmpipe's own time; set
// LP_NUM_THREADS=2 for a two-core figure), draw calls and state changes per frame, and the
// time from nothing to the first drawn frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/StartupScene.h"
#include "engine/camera.h"
#include "engine/factory.h"
#include "engine/gfx/frame_builder.h"
#include "engine/gfx/picture.h"
#include "engine/gfx/renderer.h"
#include "engine/loop.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/res/assets.h"
#include "engine/reset.h"
#include "engine/resources.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"

namespace {

std::shared_ptr<eng::Material> Mat(eng::ShaderKind k, float emission) {
    auto m = std::make_shared<eng::Material>();
    m->kind = k;
    m->emission = emission;
    // Lit materials go in queue 2000 and the blended kinds in 3000, so the scene fills two
    // separate queues.
    m->renderQueue = k == eng::ShaderKind::Lit ? 2000 : 3000;
    return m;
}

// The shape string serves as both node name and built-in mesh name, so it must name a built-in
// mesh. The material is shared by pointer and the colour is set per renderer, which lets
// differently coloured blocks use a single material.
void Mesh(const char* shape, eng::Vec3 at, eng::Vec3 scale, eng::Color c, const std::shared_ptr<eng::Material>& m) {
    eng::Node* n = eng::Node::Create(shape);
    n->set_position(at);
    n->set_localScale(scale);
    auto* r = n->AddComponent<eng::MeshRenderer>();
    r->mesh = eng::Meshes::Builtin(shape);
    r->sharedMaterial = m;
    r->color = c;
}

std::vector<eng::Text*> BusyScene() {
    eng::World::Get().DefineLayer(5, "UI");
    eng::World::Get().DefineLayer(8, "HideUI");
    eng::Node* rig = eng::Node::Create("CameraParent");
    rig->set_position({25, 4, 0.5f});
    eng::Node* camNode = eng::Node::Create("MainCamera", rig);
    camNode->set_localEulerAngles({30.5f, 0, 0});
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 91.492f;
    cam->cullingMask = 1u;
    eng::Camera::SetMain(cam);

    const auto block = Mat(eng::ShaderKind::Lit, 0.6f), tail = Mat(eng::ShaderKind::Transparent, 0.8f),
               glow = Mat(eng::ShaderKind::Additive, 1), track = Mat(eng::ShaderKind::Lit, 0.1f);
    const eng::Color colours[3] = {{1, 0.2f, 0.4f, 1}, {0.2f, 0.8f, 1, 1}, {1, 0.85f, 0.2f, 1}};
    Mesh("Plane", {25, 0, 40}, {3, 1, 80}, {0.1f, 0.1f, 0.2f, 1}, track);
    for (int i = 0; i < 60; ++i) {
        const float x = 23.6f + 0.7f * static_cast<float>(i % 5), z = 3 + static_cast<float>(i) * 0.8f;
        Mesh("Cube", {x, 0.3f, z}, {0.5f, 0.3f, 0.5f}, colours[i % 3], block);
        Mesh("Cylinder", {x, 0.1f, z + 0.4f}, {0.2f, 0.05f, 0.8f}, colours[i % 3], tail);
    }
    for (int i = 0; i < 5; ++i)
        Mesh("Sphere", {24 + static_cast<float>(i), 0.4f, 20 + 5.0f * static_cast<float>(i)}, {0.5f, 0.5f, 0.5f},
             {0.3f, 0.3f, 0.3f, 1}, block);
    for (int i = 0; i < 12; ++i)
        Mesh("Torus", {23.6f + 0.7f * static_cast<float>(i % 5), 0.5f, 10 + 2.0f * static_cast<float>(i)},
             {0.3f, 0.3f, 0.3f}, {1, 0.8f, 0.1f, 1}, glow);
    for (int i = 0; i < 6; ++i) {
        eng::Node* n = eng::Node::Create("Effect");
        n->set_position({23.8f + 0.5f * static_cast<float>(i), 0.5f, 4});
        auto* ps = n->AddComponent<eng::ParticleSystem>();
        ps->additive = true;
        ps->startLifetime = 10;
        ps->startSpeed = 0.5f;
        ps->startSize = 0.2f;
        ps->rate = 0;
        ps->playOnAwake = false;
        ps->Emit(100);
    }
    for (int i = 0; i < 4; ++i) {
        auto* l = eng::Node::Create("Line")->AddComponent<eng::LineRenderer>();
        std::vector<eng::Vec3> pts;
        for (int k = 0; k < 16; ++k)
            pts.push_back({23 + 0.3f * static_cast<float>(i), 0.2f + 0.1f * static_cast<float>(k),
                           2 + 0.2f * static_cast<float>(k)});
        l->SetPositions(pts);
        l->material = glow;
    }

    eng::Node* uiCam = eng::Node::Create("UICamera");
    uiCam->set_layer(5);
    auto* uc = uiCam->AddComponent<eng::Camera>();
    uc->orthographic = true;
    uc->orthographicSize = 780;
    uc->cullingMask = 1u << 5;
    uc->depth = 2;
    eng::Node* canvas = eng::Node::Create("Canvas", uiCam);
    canvas->set_layer(5);
    canvas->AddComponent<eng::RectTransform>()->SetSize(720, 1560);
    canvas->AddComponent<eng::Canvas>();
    const char* sprites[] = {"Atlas/Common:white", "Atlas/Common:button3", "Atlas/Common:x"};
    for (int i = 0; i < 20; ++i) {
        eng::Node* n = eng::Node::Create("Img", canvas);
        n->set_layer(5);
        auto* rt = n->AddComponent<eng::RectTransform>();
        rt->SetSize(80, 80);
        rt->set_anchoredPosition({-300 + 30.0f * static_cast<float>(i), 700 - 10.0f * static_cast<float>(i % 4)});
        n->AddComponent<eng::Image>()->sprite = eng::Assets::LoadSprite(sprites[i % 3]);
    }
    std::vector<eng::Text*> texts;
    for (int i = 0; i < 8; ++i) {
        eng::Node* n = eng::Node::Create("Txt", canvas);
        n->set_layer(5);
        auto* rt = n->AddComponent<eng::RectTransform>();
        rt->SetSize(300, 60);
        rt->set_anchoredPosition({-150 + 300.0f * static_cast<float>(i % 2), 600 - 60.0f * static_cast<float>(i / 2)});
        auto* t = n->AddComponent<eng::Text>();
        t->fontSize = 36;
        texts.push_back(t);
    }
    return texts;
}

struct Window {
    eng::Engine engine;
    std::vector<eng::Text*> texts;
    Window() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::Resources::SetRoots(LANESHOT_BENCH_ASSETS);
        engine = eng::StartEngine({});
        eng::FrameLoop::Get().SetHost(engine.host.get());
        texts = BusyScene();
    }
    ~Window() {
        eng::FrameLoop::Get().SetHost(nullptr);
        eng::ResetAll();
        eng::StopEngine(engine);
    }
    eng::gfx::Renderer* renderer() { return engine.host->renderer(); }
    void Tick(int frame) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i]->text = "Score " + std::to_string(frame * 7 + static_cast<int>(i));
    }
};

// Called after the loop, so the figures describe the last frame drawn and are not averages.
void Counters(benchmark::State& state, const eng::gfx::DrawList& list) {
    state.counters["drawCalls"] = static_cast<double>(list.drawCalls());
    state.counters["stateChanges"] = static_cast<double>(list.stateChanges());
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
}

void BuildBusyFrame(benchmark::State& state) {
    Window w;
    if (!w.renderer()) return state.SkipWithError("no offscreen OpenGL");
    // One builder and one list serve all iterations, so storage they keep from earlier frames need
    // not be charged to later ones.
    eng::gfx::FrameBuilder builder;
    eng::gfx::DrawList list;
    int frame = 0;
    for (auto _ : state) {
        w.Tick(++frame);
        builder.Build(list, w.renderer()->textures(), w.renderer()->glyphs());
        // Keeps the optimiser from treating the built vertices as unused.
        benchmark::DoNotOptimize(list.vertices.data());
    }
    Counters(state, list);
}
BENCHMARK(BuildBusyFrame)->Unit(benchmark::kMillisecond);

void BuildAndSubmitBusyFrame(benchmark::State& state) {
    Window w;
    if (!w.renderer()) return state.SkipWithError("no offscreen OpenGL");
    int frame = 0;
    for (auto _ : state) {
        w.Tick(++frame);
        // No pixels are read back here, so rasterising still pending when the call returns need
        // not be in the time; SoftwareFrameTime covers that part.
        w.renderer()->RenderFrame();
    }
    // This benchmark has no list of its own, so the counts come from the one the renderer kept.
    Counters(state, w.renderer()->lastFrame());
}
BENCHMARK(BuildAndSubmitBusyFrame)->Unit(benchmark::kMillisecond);

// The software rasteriser finishing the frame: drawn at the design size and read back.
void SoftwareFrameTime(benchmark::State& state) {
    Window w;
    if (!w.renderer()) return state.SkipWithError("no offscreen OpenGL");
    eng::gfx::Picture p;
    int frame = 0;
    for (auto _ : state) {
        w.Tick(++frame);
        // The pixels cannot be read back until the drawing is done, which brings the rasteriser's
        // work inside the measured time.
        w.engine.host->CaptureFrame(p, nullptr);
    }
    Counters(state, w.renderer()->lastFrame());
}
BENCHMARK(SoftwareFrameTime)->Unit(benchmark::kMillisecond);

// From no window to the game's start-up scene drawn and presented once.
void StartupToFirstFrame(benchmark::State& state) {
    // Window is not used here because starting the engine is itself part of what is timed.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Resources::SetRoots(LANESHOT_BENCH_ASSETS);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        eng::Engine e = eng::StartEngine({});
        eng::FrameLoop::Get().SetHost(e.host.get());
        BuildStartupScene();
        eng::FrameLoop::Get().Frame();
        // The time ends with the first frame, so the teardown below is left out of the result.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // A headless host means no window was drawn, so the result is marked as skipped; the
        // teardown still runs for this pass.
        if (e.host->headless()) state.SkipWithError("no offscreen OpenGL");
        eng::FrameLoop::Get().SetHost(nullptr);
        eng::ResetAll();
        eng::StopEngine(e);
    }
}
// UseManualTime makes the benchmark report the spans passed to SetIterationTime; each of the five
// iterations is a complete start and stop.
BENCHMARK(StartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
