// What a player sees: frames drawn by the window host's OpenGL renderer (Mesa's software
// rasteriser on SDL's offscreen driver), read back and checked at the pixels the rect
// transforms and the camera place things at. Each frame is also written under the build
// tree (render-shots/) for a person to look at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/backend/sdl/gl_renderer.h"
#include "engine/backend/sdl/sdl_host.h"
#include "engine/camera.h"
#include "engine/factory.h"
#include "engine/gfx/picture.h"
#include "engine/gfx/renderer.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/platform.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/res/assets.h"
#include "engine/res/template.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/world.h"
#include "tests/engine/ui_scene.h"
#include "tests/support/game_fixture.h"

// Mesa's drivers keep their allocations until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using eng::Color;
using eng::Vec3;
using eng::gfx::Picture;

std::shared_ptr<eng::Material> MaterialOf(eng::ShaderKind kind, float emission = 0) {
    auto m = std::make_shared<eng::Material>();
    m->kind = kind;
    m->emission = emission;
    m->renderQueue = kind == eng::ShaderKind::Lit || kind == eng::ShaderKind::Unlit ? 2000 : 3000;
    return m;
}

// A unit cube on a new node.
eng::MeshRenderer* Cube(const std::string& name, Vec3 at, Color c, std::shared_ptr<const eng::Material> m) {
    eng::Node* n = eng::Node::Create(name);
    n->set_position(at);
    auto* r = n->AddComponent<eng::MeshRenderer>();
    r->mesh = eng::Meshes::Builtin("Cube");
    r->sharedMaterial = std::move(m);
    r->color = c;
    return r;
}

std::filesystem::path ShotDir() {
    const auto d = std::filesystem::path(LANESHOT_TEST_ASSETS).parent_path() / "render-shots";
    std::filesystem::create_directories(d);
    return d;
}

bool Near(Color a, Color b, float tol = 0.12f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

// The window host on the offscreen driver, with the frame loop on it.
class Render : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::EngineConfig c;
        engine_ = eng::StartEngine(c);
        ASSERT_TRUE(engine_.host) << engine_.error;
        ASSERT_FALSE(engine_.host->headless()) << (engine_.notes.empty() ? "" : engine_.notes[0]);
        eng::FrameLoop::Get().SetHost(engine_.host.get());
        eng::World::Get().DefineLayer(0, "Default");
        eng::World::Get().DefineLayer(5, "UI");
        eng::World::Get().DefineLayer(8, "HideUI");
        eng::World::Get().DefineLayer(9, "3DEffect");
    }
    void TearDown() override {
        eng::FrameLoop::Get().SetHost(nullptr);
        eng::StopEngine(engine_);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }
    // Runs a frame and captures it at the design resolution.
    Picture Shot(const std::string& name) {
        eng::FrameLoop::Get().Frame();
        Picture p;
        std::string err;
        EXPECT_TRUE(engine_.host->CaptureFrame(p, &err)) << err;
        EXPECT_EQ(p.width, eng::Screen::kDesignWidth);
        EXPECT_EQ(p.height, eng::Screen::kDesignHeight);
        eng::gfx::WritePng(p, (ShotDir() / (name + ".png")).string(), &err);
        return p;
    }
    const eng::gfx::DrawList& lastFrame() { return engine_.host->renderer()->lastFrame(); }

    eng::Engine engine_;
};

// A UI camera and canvas like the game's (camera on the UI layer, ortho half height 780).
eng::Node* Canvas() {
    eng::Node* cam = eng::Node::Create("UICamera");
    cam->set_layer(5);
    auto* c = cam->AddComponent<eng::Camera>();
    c->orthographic = true;
    c->orthographicSize = 780;
    c->cullingMask = 1u << 5;
    c->depth = 2;
    eng::Node* canvas = eng::Node::Create("Canvas", cam);
    canvas->set_layer(5);
    canvas->AddComponent<eng::RectTransform>()->SetSize(720, 1560);
    canvas->AddComponent<eng::Canvas>();
    return canvas;
}

eng::Image* ImageAt(eng::Node* parent, const std::string& name, float x, float y, float w, float h, Color c) {
    eng::Node* n = ui_test::Box(parent, name, x, y, w, h);
    n->set_layer(5);
    auto* img = n->AddComponent<eng::Image>();
    img->color = c;
    return img;
}

// Every pixel of a box (top-left design pixels) that is brighter than the ground.
int BrightIn(const Picture& p, int x0, int y0, int x1, int y1, float over = 0.35f) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Brightness(p.At(x, y)) > over;
    return n;
}

// A resource root with one atlas: a picture whose quarters are red, green, blue and yellow,
// and a frame (white border of 32 texels, black middle) for nine slices. Sprites are large
// against the filtering blur at their edges.
std::filesystem::path TestAtlas(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "Resources/Atlas");
    constexpr int kW = 224, kH = 96;
    Picture p;
    p.width = kW;
    p.height = kH;
    p.rgba.assign(kW * kH * 4, 255);
    auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* q = &p.rgba[(y * kW + x) * 4];
        q[0] = r, q[1] = g, q[2] = b, q[3] = 255;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (x < 64) {
                const bool left = x < 32, top = y < 32;
                if (y >= 64)
                    set(x, y, 0, 0, 0);
                else if (top)
                    set(x, y, left ? 255 : 0, left ? 0 : 255, 0);
                else
                    set(x, y, left ? 0 : 255, left ? 0 : 255, left ? 255 : 0);
            } else if (x >= 128) {
                const int fx = x - 128;
                const bool border = fx < 32 || fx >= 64 || y < 32 || y >= 64;
                border ? set(x, y, 255, 255, 255) : set(x, y, 0, 0, 0);
            } else {
                set(x, y, 0, 0, 0);
            }
        }
    std::string err;
    EXPECT_TRUE(eng::gfx::WritePng(p, (dir / "Resources/Atlas/Test.png").string(), &err)) << err;
    std::ofstream(dir / "Resources/Atlas/Test.json")
        << R"({"texture": "Test.png", "sprites": {"quarters": [0, 0, 64, 64], "frame": [128, 0, 96, 96, 32, 32, 32, 32]}})";
    return dir;
}

}  // namespace

TEST_F(Render, ImagesAndTextSitWhereTheirRectsPlaceThem) {
    eng::Node* canvas = Canvas();
    ImageAt(canvas, "Red", 160, 380, 200, 100, {1, 0, 0, 1});
    ImageAt(canvas, "Later", 250, 380, 100, 100, {0, 0, 1, 1});  // a later sibling covers an earlier one
    eng::Node* label = ui_test::Box(canvas, "Label", 360, 900, 400, 120);
    label->set_layer(5);
    auto* text = label->AddComponent<eng::Text>();
    text->text = "SCORE <color=#FFD000>1234</color>";
    text->fontSize = 56;
    text->alignment = eng::TextAnchor::MiddleCenter;

    const Picture p = Shot("canvas_basic");
    EXPECT_TRUE(Near(p.At(100, 380), {1, 0, 0}));  // red's own part
    EXPECT_TRUE(Near(p.At(230, 380), {0, 0, 1}));  // where blue covers red
    EXPECT_TRUE(Near(p.At(290, 380), {0, 0, 1}));
    EXPECT_FALSE(Near(p.At(160, 440), {1, 0, 0}));  // below red's rect
    EXPECT_FALSE(Near(p.At(50, 380), {1, 0, 0}));   // left of it
    // The text is inside its rect, centred: ink on both halves, none outside.
    EXPECT_GT(BrightIn(p, 160, 840, 360, 960), 200);
    EXPECT_GT(BrightIn(p, 360, 840, 560, 960), 200);
    EXPECT_EQ(BrightIn(p, 0, 700, 720, 830), 0);
    EXPECT_EQ(BrightIn(p, 0, 970, 720, 1100), 0);
    // The coloured run is yellow, the rest white.
    int yellow = 0, white = 0;
    for (int y = 840; y < 960; ++y)
        for (int x = 160; x < 560; ++x) {
            const Color c = p.At(x, y);
            yellow += c.r > 0.8f && c.g > 0.6f && c.b < 0.3f;
            white += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
        }
    EXPECT_GT(yellow, 100);
    EXPECT_GT(white, 100);
    // Three rects and one text: images of one texture batch together, the text is one more.
    EXPECT_LE(lastFrame().drawCalls(), 3u);
}

TEST_F(Render, SpritesSlicesFillsMasksAndFades) {
    testing_support::TempDir t;
    eng::Resources::SetRoots(TestAtlas(t.path()));
    eng::Node* canvas = Canvas();
    // The sprite's quarters land in the rect's quarters (the picture's top row at the top).
    auto* q = ImageAt(canvas, "Quarters", 150, 200, 200, 200, {1, 1, 1, 1});
    q->sprite = eng::Assets::LoadSprite("Atlas/Test:quarters");
    ASSERT_TRUE(q->sprite);
    // Nine slices: a 32-texel white border stays 32 units wide on a 300 x 200 rect.
    auto* f = ImageAt(canvas, "Frame", 500, 200, 300, 200, {1, 1, 1, 1});
    f->sprite = eng::Assets::LoadSprite("Atlas/Test:frame");
    f->type = eng::Image::Type::Sliced;
    // A quarter of a radial fill from the top, clockwise: the top-right quarter only.
    auto* r = ImageAt(canvas, "Radial", 150, 600, 200, 200, {0, 1, 0, 1});
    r->type = eng::Image::Type::Filled;
    r->fillMethod = eng::Image::FillMethod::Radial360;
    r->fillOrigin = 2;
    r->fillAmount = 0.25f;
    // A mask clips its child to its rect.
    eng::Node* mask = ui_test::Box(canvas, "Mask", 500, 600, 100, 100);
    mask->set_layer(5);
    mask->AddComponent<eng::RectMask>();
    ImageAt(mask, "Big", 360, 780, 300, 300, {1, 1, 0, 1})
        ->node()
        ->GetComponent<eng::RectTransform>()
        ->set_anchoredPosition({0, 0});
    // Half alpha through a canvas group over black.
    eng::Node* group = ui_test::Box(canvas, "Group", 150, 1000, 200, 200);
    group->set_layer(5);
    group->AddComponent<eng::CanvasGroup>()->alpha = 0.5f;
    ImageAt(group, "Faded", 360, 780, 200, 200, {1, 1, 1, 1})
        ->node()
        ->GetComponent<eng::RectTransform>()
        ->set_anchoredPosition({0, 0});
    // A sprite that does not exist shows magenta.
    eng::Node* miss = ui_test::Box(canvas, "Missing", 500, 1000, 100, 100);
    miss->set_layer(5);
    auto* missing = miss->AddComponent<eng::Image>();
    auto placeholder = std::make_shared<eng::Sprite>();
    placeholder->name = "Atlas/Test:nothing";
    placeholder->missing = true;
    missing->sprite = placeholder;

    const Picture p = Shot("canvas_sprites");
    EXPECT_TRUE(Near(p.At(100, 150), {1, 0, 0}));
    EXPECT_TRUE(Near(p.At(200, 150), {0, 1, 0}));
    EXPECT_TRUE(Near(p.At(100, 250), {0, 0, 1}));
    EXPECT_TRUE(Near(p.At(200, 250), {1, 1, 0}));
    // Frame: rect spans x 350..650, y 100..300.
    EXPECT_TRUE(Near(p.At(365, 200), {1, 1, 1}));  // left border
    EXPECT_TRUE(Near(p.At(500, 112), {1, 1, 1}));  // top border
    EXPECT_TRUE(Near(p.At(500, 200), {0, 0, 0}));  // middle stays black
    EXPECT_TRUE(Near(p.At(400, 200), {0, 0, 0}));  // the border did not stretch
    // Radial: rect x 50..250, y 500..700, centre (150, 600).
    EXPECT_TRUE(Near(p.At(200, 550), {0, 1, 0}));
    EXPECT_FALSE(Near(p.At(100, 550), {0, 1, 0}));
    EXPECT_FALSE(Near(p.At(200, 650), {0, 1, 0}));
    EXPECT_FALSE(Near(p.At(100, 650), {0, 1, 0}));
    // Mask: rect x 450..550, y 550..650.
    EXPECT_TRUE(Near(p.At(500, 600), {1, 1, 0}));
    EXPECT_FALSE(Near(p.At(420, 600), {1, 1, 0}));
    EXPECT_FALSE(Near(p.At(500, 680), {1, 1, 0}));
    // Half white over the black ground.
    EXPECT_NEAR(p.At(150, 1000).r, 0.5f, 0.06f);
    EXPECT_TRUE(Near(p.At(500, 1000), {1, 0, 1}));
}

TEST_F(Render, HiddenUiIsNeverDrawn) {
    eng::Node* canvas = Canvas();
    auto* img = ImageAt(canvas, "Shown", 360, 780, 200, 200, {1, 1, 1, 1});
    EXPECT_TRUE(Near(Shot("hide_before").At(360, 780), {1, 1, 1}));
    // A closed view: its canvas goes to the hidden layer, even on a canvas drawn without camera.
    img->node()->AddComponent<eng::Canvas>();
    img->node()->set_layer(8);
    EXPECT_TRUE(Near(Shot("hide_after").At(360, 780), {0, 0, 0}));
}

TEST_F(Render, ACubeSitsAtThePixelItsPositionProjectsTo) {
    // The game's camera: rig at (25, 4, 0.5), camera pitched 30.5 degrees, 91.492 degrees field.
    eng::Node* rig = eng::Node::Create("CameraParent");
    rig->set_position({25, 4, 0.5f});
    eng::Node* camNode = eng::Node::Create("MainCamera", rig);
    camNode->set_localEulerAngles({30.5f, 0, 0});
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 91.492f;
    cam->cullingMask = 1u << 0;
    eng::Camera::SetMain(cam);
    eng::Node* fxNode = eng::Node::Create("Camera", camNode);
    auto* fx = fxNode->AddComponent<eng::Camera>();
    fx->fieldOfView = 91.492f;
    fx->cullingMask = 1u << 9;
    fx->depth = 1;

    const auto lit = MaterialOf(eng::ShaderKind::Lit);
    Cube("Block", {24.2f, 0.5f, 9}, {0.1f, 0.9f, 0.2f, 1}, lit);
    // Behind the block, but on the effect layer: drawn over it.
    eng::MeshRenderer* e = Cube("Effect", {25.8f, 0.5f, 14}, {1, 0.2f, 0.9f, 1}, lit);
    e->node()->set_layer(9);
    e->node()->set_localScale({0.6f, 0.6f, 0.6f});
    Cube("Blocker", {25.48f, 1.9f, 8.6f}, {0.2f, 0.3f, 1, 1}, lit);  // between the camera and the effect
    // On the hidden layer: never drawn.
    Cube("Hidden", {25, 0.5f, 20}, {1, 1, 1, 1}, lit)->node()->set_layer(8);

    const Picture p = Shot("world_cube");
    auto pixel = [&](Vec3 w) {
        const Vec3 s = cam->WorldToScreenPoint(w);
        return p.At(static_cast<int>(s.x), eng::Screen::kDesignHeight - 1 - static_cast<int>(s.y));
    };
    const Color atBlock = pixel({24.2f, 0.5f, 9});
    EXPECT_GT(atBlock.g, 0.3f);
    EXPECT_LT(atBlock.r, 0.3f);
    const Color atEffect = pixel({25.8f, 0.5f, 14});
    EXPECT_GT(atEffect.r, 0.4f) << "the effect camera draws its layer over the world";
    EXPECT_GT(atEffect.b, 0.4f);
    EXPECT_LT(atEffect.g, 0.4f);
    EXPECT_LT(Brightness(pixel({25, 0.5f, 20})), 0.05f) << "hidden layer drawn";
    EXPECT_LT(Brightness(pixel({20, 0.5f, 9})), 0.05f);  // beside the track: ground
    // Three opaque cubes of one surface: one draw call per camera.
    EXPECT_EQ(lastFrame().drawCalls(), 2u);
}

// What the camera cannot see is left out of the list; what crosses its view with every corner
// outside it (a bar wider than the view) still draws.
TEST_F(Render, MeshesOutOfViewAreLeftOutAndOnesCrossingItDraw) {
    eng::Node* camNode = eng::Node::Create("MainCamera");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 60;
    eng::Camera::SetMain(cam);
    const auto unlit = MaterialOf(eng::ShaderKind::Unlit);
    Cube("Seen", {0, 1, 10}, {0.1f, 0.9f, 0.2f, 1}, unlit);
    Cube("Behind", {0, 0, -10}, {1, 1, 1, 1}, unlit);
    Cube("Aside", {40, 0, 10}, {1, 1, 1, 1}, unlit);
    Cube("Beyond", {0, 0, 2000}, {1, 1, 1, 1}, unlit);
    Cube("Bar", {0, -1, 10}, {0.9f, 0.1f, 0.1f, 1}, unlit)->node()->set_localScale({60, 0.5f, 0.5f});

    const Picture p = Shot("world_culled");
    EXPECT_EQ(lastFrame().culledMeshes, 3u);
    EXPECT_EQ(lastFrame().indices.size(), 2 * eng::Meshes::Builtin("Cube")->indices.size());
    auto pixel = [&](Vec3 w) {
        const Vec3 s = cam->WorldToScreenPoint(w);
        return p.At(static_cast<int>(s.x), eng::Screen::kDesignHeight - 1 - static_cast<int>(s.y));
    };
    EXPECT_GT(pixel({0, 1, 10}).g, 0.5f);
    EXPECT_GT(pixel({0, -1, 10}).r, 0.5f) << "a bar across the view was culled";
}

// A 3-D model shown inside a screen: the UI camera's world lies under all its canvases, unless
// a world slot in the canvas puts it among them, over what comes before the slot and under
// what comes after; a slot in a closed screen leaves the world where it was.
TEST_F(Render, AWorldSlotDrawsTheCamerasWorldAmongItsCanvasGraphics) {
    eng::Node* canvas = Canvas();
    auto* uiCam = canvas->parent()->GetComponent<eng::Camera>();
    uiCam->cullingMask |= 1u << 10;
    ImageAt(canvas, "Background", 360, 780, 720, 1560, {0.1f, 0.1f, 0.5f, 1});
    eng::Node* screen = ui_test::Box(canvas, "Screen", 360, 780, 720, 1560);
    screen->set_layer(5);
    screen->AddComponent<eng::Canvas>();
    eng::Node* slot = ui_test::Box(screen, "Slot", 360, 780, 10, 10);
    slot->set_layer(5);
    ImageAt(screen, "Cover", 360 + 100, 780, 200, 400, {0.9f, 0.9f, 0.1f, 1});  // right half of the model
    // The model: 300 design pixels wide, a little ahead of the canvas, at the design centre.
    eng::MeshRenderer* model = Cube("Model", uiCam->node()->position() + Vec3{0, 0, 500}, {0.1f, 0.9f, 0.2f, 1},
                                    MaterialOf(eng::ShaderKind::Unlit));
    model->node()->set_layer(10);
    model->node()->set_localScale({300, 300, 300});

    const auto at = [](const Picture& p, int dx) { return p.At(360 + dx, 1560 - 1 - 780); };
    const Color ground{0.1f, 0.1f, 0.5f}, green{0.1f, 0.9f, 0.2f}, cover{0.9f, 0.9f, 0.1f};
    const Picture under = Shot("world_slot_none");
    EXPECT_TRUE(Near(at(under, -80), ground)) << "without a slot the background covers the model";

    slot->AddComponent<eng::WorldSlot>();
    const Picture among = Shot("world_slot");
    EXPECT_TRUE(Near(at(among, -80), green)) << "over the background";
    EXPECT_TRUE(Near(at(among, 80), cover)) << "under what comes after the slot";
    EXPECT_TRUE(Near(at(among, -250), ground)) << "beside the model";

    screen->set_layer(8);  // the screen closes
    EXPECT_TRUE(Near(at(Shot("world_slot_closed"), -80), ground));
}

// Where a frame's time went, part by part in the order drawn, for the frame-rate display:
// only when asked for, a frame after it was drawn, and gone again once switched off.
TEST_F(Render, PassTimingNamesEachPartOfAFrame) {
    eng::Node* camNode = eng::Node::Create("Cam");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 60;
    eng::Camera::SetMain(cam);
    Cube("Glow", {0, 0, 5}, {1, 0.5f, 0.2f, 1}, MaterialOf(eng::ShaderKind::Additive, 1));
    eng::Node* canvas = Canvas();
    ImageAt(canvas, "Panel", 360, 200, 300, 100, {0, 0, 1, 1});
    eng::Node* label = ui_test::Box(canvas, "Label", 360, 900, 400, 120);
    label->set_layer(5);
    label->AddComponent<eng::Text>()->text = "12345";

    eng::gfx::Renderer* r = engine_.host->renderer();
    eng::FrameLoop::Get().Frame();
    EXPECT_TRUE(r->passTimes().passes.empty()) << "timed without being asked";
    r->SetPassTiming(true);
    for (int i = 0; i < 3; ++i) eng::FrameLoop::Get().Frame();
    std::vector<std::string> names;
    for (const auto& part : r->passTimes().passes) {
        names.push_back(part.name);
        EXPECT_GE(part.ms, 0) << part.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"clear", "world", "bloom", "compose", "canvas 1", "text", "present"}));
    EXPECT_GT(r->passTimes().totalMs(), 0);
    r->SetPassTiming(false);
    EXPECT_TRUE(r->passTimes().passes.empty());
}

// The window's frames are composed straight in its framebuffer, a capture's whole in the
// offscreen target: the same scene shows the same picture both ways, with a glowing world under
// clipped canvas graphics and text, and with a world slot that puts the world among canvases.
TEST_F(Render, TheWindowShowsWhatACaptureOfTheSameFrameShows) {
    eng::Node* camNode = eng::Node::Create("Cam");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 60;
    cam->cullingMask = 1u;
    eng::Camera::SetMain(cam);
    Cube("Lit", {-0.8f, 0, 5}, {0.2f, 0.8f, 0.3f, 1}, MaterialOf(eng::ShaderKind::Lit, 0.5f));
    Cube("Glow", {0.8f, 0, 5}, {1, 0.5f, 0.2f, 1}, MaterialOf(eng::ShaderKind::Additive, 1));
    eng::Node* canvas = Canvas();
    ImageAt(canvas, "Panel", 360, 200, 300, 100, {0, 0, 1, 0.6f});
    eng::Node* mask = ui_test::Box(canvas, "Mask", 500, 600, 100, 100);
    mask->set_layer(5);
    mask->AddComponent<eng::RectMask>();
    ImageAt(mask, "Big", 360, 780, 300, 300, {1, 1, 0, 1})
        ->node()
        ->GetComponent<eng::RectTransform>()
        ->set_anchoredPosition({0, 0});
    eng::Node* label = ui_test::Box(canvas, "Label", 360, 900, 400, 120);
    label->set_layer(5);
    label->AddComponent<eng::Text>()->text = "12345";
    // The UI camera's own world: a glowing model, 200 design pixels wide, that the slot puts
    // among the canvases.
    auto* uiCam = canvas->parent()->GetComponent<eng::Camera>();
    uiCam->cullingMask |= 1u << 10;
    eng::MeshRenderer* model = Cube("Model", uiCam->node()->position() + Vec3{0, 450, 500}, {0.1f, 0.9f, 0.9f, 1},
                                    MaterialOf(eng::ShaderKind::Unlit, 1));
    model->node()->set_layer(10);
    model->node()->set_localScale({200, 200, 200});
    eng::Node* slotted = ui_test::Box(canvas, "Slot", 360, 1200, 10, 10);
    slotted->set_layer(5);
    slotted->SetActive(false);
    slotted->AddComponent<eng::WorldSlot>();
    ImageAt(canvas, "Over", 200, 780, 200, 400, {0.9f, 0.9f, 0.1f, 0.8f});

    for (const bool slot : {false, true}) {
        SCOPED_TRACE(slot ? "world slot" : "world under the canvases");
        slotted->SetActive(slot);
        // With the slot the UI camera's world is the only one, first drawn after a canvas.
        cam->cullingMask = slot ? 0u : 1u;
        for (int i = 0; i < 2; ++i) eng::FrameLoop::Get().Frame();
        Picture window, capture;
        std::string err;
        ASSERT_TRUE(engine_.host->LastFrame(window, &err)) << err;
        ASSERT_TRUE(engine_.host->CaptureFrame(capture, &err)) << err;
        ASSERT_EQ(window.width, capture.width);
        ASSERT_EQ(window.height, capture.height);
        int worst = 0;
        for (std::size_t k = 0; k < window.rgba.size(); ++k)
            worst = std::max(worst, std::abs(int{window.rgba[k]} - int{capture.rgba[k]}));
        EXPECT_LE(worst, 2) << "out of 255";
        eng::gfx::WritePng(window, (ShotDir() / (slot ? "window_slot.png" : "window_world.png")).string(), &err);
        // Top-left design pixels from here: the mask's rect is x 450..550, y 550..650, the
        // model's 260..460 and 230..430.
        EXPECT_GT(BrightIn(window, 460, 560, 540, 640), 5000) << "the clipped picture is there";
        // The model's glow spreads past its edge (a world after a canvas glows too).
        const Color halo = window.At(360, 445), far = window.At(360, 60);
        EXPECT_GT(halo.g, far.g + 0.05f) << "no glow around the model";
    }
}

TEST_F(Render, AdditiveGeometryAddsUpAndGlows) {
    eng::Node* camNode = eng::Node::Create("Cam");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 60;
    eng::Camera::SetMain(cam);
    const auto glow = MaterialOf(eng::ShaderKind::Additive, 1);
    for (float x : {-0.3f, 0.3f}) Cube("Glow", {x, 0, 5}, {0.12f, 0.02f, 0.02f, 1}, glow);
    const Picture p = Shot("world_additive");
    const Vec3 both = cam->WorldToScreenPoint({0, 0, 4.5f});
    const Vec3 one = cam->WorldToScreenPoint({-0.7f, 0, 4.5f});
    const Vec3 outside = cam->WorldToScreenPoint({-0.86f, 0, 4.5f});
    const auto at = [&](Vec3 s) {
        return p.At(static_cast<int>(s.x), eng::Screen::kDesignHeight - 1 - static_cast<int>(s.y));
    };
    EXPECT_GT(at(both).r, at(one).r + 0.1f);
    EXPECT_GT(at(outside).r, 0.02f) << "no glow around the lit shapes";
}

TEST_F(Render, ParticlesLinesAndTextureOverrides) {
    testing_support::TempDir t;
    eng::Resources::SetRoots(TestAtlas(t.path()));
    eng::Node* camNode = eng::Node::Create("Cam");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 60;
    eng::Camera::SetMain(cam);
    // A burst of additive sparks at the top of the view.
    eng::Node* fx = eng::Node::Create("Sparks");
    fx->set_position({0, 1.5f, 5});
    auto* ps = fx->AddComponent<eng::ParticleSystem>();
    ps->startSpeed = 0;
    ps->startSize = 0.8f;
    ps->startColor = eng::MinMaxColor(Color{1, 0.8f, 0.2f, 1});
    ps->shape.type = eng::ParticleShape::Point;
    ps->additive = true;
    ps->rate = 0;
    ps->playOnAwake = false;
    ps->Emit(20);
    // A line across the middle, cyan.
    eng::Node* ln = eng::Node::Create("Line");
    auto* line = ln->AddComponent<eng::LineRenderer>();
    line->SetPositions(std::vector<Vec3>{{-2, 0, 5}, {2, 0, 5}});
    line->widthStart = line->widthEnd = 0.1f;
    line->colorStart = line->colorEnd = {0, 1, 1, 1};
    // Two cubes of one material; the second shows another texture through its block.
    const auto unlit = MaterialOf(eng::ShaderKind::Unlit);
    Cube("Plain", {-1, -1.5f, 6}, {1, 1, 1, 1}, unlit);
    eng::MeshRenderer* recoloured = Cube("Recoloured", {1, -1.5f, 6}, {1, 1, 1, 1}, unlit);
    eng::MaterialPropertyBlock block;
    block.SetTexture("_MainTex", eng::Assets::LoadTexture("Atlas/Test"));
    recoloured->SetPropertyBlock(block);

    const Picture p = Shot("world_fx");
    const auto at = [&](Vec3 w) {
        const Vec3 s = cam->WorldToScreenPoint(w);
        return p.At(static_cast<int>(s.x), eng::Screen::kDesignHeight - 1 - static_cast<int>(s.y));
    };
    const Color spark = at({0, 1.5f, 5});
    EXPECT_GT(spark.r, 0.6f);
    EXPECT_GT(spark.g, 0.4f);
    const Color onLine = at({1.2f, 0, 5});
    EXPECT_GT(onLine.g, 0.6f);
    EXPECT_GT(onLine.b, 0.6f);
    EXPECT_LT(Brightness(at({1.2f, 0.4f, 5})), 0.1f);
    EXPECT_TRUE(Near(at({-1, -1.5f, 5.5f}), {1, 1, 1}));
    EXPECT_FALSE(Near(at({1, -1.5f, 5.5f}), {1, 1, 1})) << "the property block's texture is drawn";
}

TEST_F(Render, MissingFontsPicturesAndMeshesShowMagentaAndAreLoggedOnce) {
    eng::Log::SetEnabled(true);
    eng::Log::SetSink(nullptr);
    eng::Node* canvas = Canvas();
    eng::Node* label = ui_test::Box(canvas, "Label", 360, 300, 400, 120);
    label->set_layer(5);
    auto* text = label->AddComponent<eng::Text>();
    text->text = "ABC";
    text->font = "NoSuchFont";
    text->fontSize = 60;
    text->alignment = eng::TextAnchor::MiddleCenter;
    auto* img = ImageAt(canvas, "Pic", 360, 900, 200, 200, {1, 1, 1, 1});
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = "gone";
    sprite->texturePath = "/nonexistent/Gone.png";
    sprite->width = sprite->height = 16;
    img->sprite = sprite;

    // A mesh that does not exist: a magenta cube where the object stands.
    eng::Node* camNode = eng::Node::Create("Cam");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->fieldOfView = 60;
    cam->cullingMask = 1u;
    eng::Camera::SetMain(cam);
    eng::Node* thing = eng::Node::Create("Thing");
    thing->set_position({-0.4f, -1.6f, 6});
    auto* mesh = thing->AddComponent<eng::MeshRenderer>();
    mesh->color = {0, 1, 0, 1};
    EXPECT_FALSE(mesh->SetMesh("Meshes/NoSuchMesh"));
    mesh->mesh = eng::Meshes::Builtin("Cube");
    mesh->placeholder = true;

    Shot("missing_1");
    Shot("missing_2");
    const Picture p = Shot("missing_3");
    EXPECT_TRUE(Near(p.At(360, 900), {1, 0, 1}));
    const Vec3 s = cam->WorldToScreenPoint({-0.4f, -1.6f, 5.5f});
    EXPECT_TRUE(Near(p.At(static_cast<int>(s.x), eng::Screen::kDesignHeight - 1 - static_cast<int>(s.y)), {1, 0, 1}));
    int magenta = 0;
    for (int y = 240; y < 360; ++y)
        for (int x = 160; x < 560; ++x) magenta += Near(p.At(x, y), {1, 0, 1});
    EXPECT_GT(magenta, 300) << "placeholder boxes for the text";
    int fontLines = 0, pictureLines = 0, meshLines = 0;
    for (const auto& l : eng::Log::history()) {
        fontLines += l.level == eng::LogLevel::Error && l.text.find("NoSuchFont") != std::string::npos;
        pictureLines += l.level == eng::LogLevel::Error && l.text.find("Gone.png") != std::string::npos;
        meshLines += l.level == eng::LogLevel::Error && l.text.find("Meshes/NoSuchMesh") != std::string::npos;
    }
    EXPECT_EQ(meshLines, 1);
    EXPECT_EQ(fontLines, 1);
    EXPECT_EQ(pictureLines, 1);
}

TEST_F(Render, AShaderThatDoesNotCompileGivesItsLog) {
    std::string err;
    EXPECT_EQ(eng::GlRenderer::BuildProgram("void main() { gl_Position = vec4(0.0); }",
                                            "out vec4 o; void main() { o = undefinedThing; }", "\"broken\"", &err),
              0u);
    EXPECT_NE(err.find("\"broken\" does not compile"), std::string::npos) << err;
    EXPECT_NE(err.find("undefinedThing"), std::string::npos) << err;
}

TEST_F(Render, MouseBackKeyAndFocusArriveThroughTheLetterboxedWindow) {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_TRUE(w);
    // A wide window: the 720 x 1560 picture is scaled to 1000 high, 462 wide, centred.
    SDL_SetWindowSize(w, 720, 1000);
    eng::FrameLoop::Get().Frame();
    bool focused = true;
    int focusChanges = 0;
    eng::FrameLoop::Get().onFocus = [&](bool f) {
        focused = f;
        ++focusChanges;
    };
    auto push = [&](SDL_Event e) {
        e.button.windowID = SDL_GetWindowID(w);
        SDL_PushEvent(&e);
    };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.x = 129 + 231;  // the picture's centre
    down.button.y = 500;
    push(down);
    eng::FrameLoop::Get().Frame();
    EXPECT_TRUE(eng::Input::touchDown());
    EXPECT_NEAR(eng::Input::touchPosition().x, 360, 2);
    EXPECT_NEAR(eng::Input::touchPosition().y, 780, 2);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    up.button.x = 129;  // the picture's left edge, at the top
    up.button.y = 0;
    push(up);
    eng::FrameLoop::Get().Frame();
    EXPECT_TRUE(eng::Input::touchUp());
    EXPECT_NEAR(eng::Input::touchPosition().x, 0, 2);
    EXPECT_NEAR(eng::Input::touchPosition().y, 1560, 3);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    eng::FrameLoop::Get().Frame();
    EXPECT_TRUE(eng::Input::backPressed());

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&lost);
    SDL_PushEvent(&lost);  // told twice, lost once
    eng::FrameLoop::Get().Frame();
    EXPECT_FALSE(focused);
    SDL_Event gained = lost;
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&gained);
    eng::FrameLoop::Get().Frame();
    EXPECT_TRUE(focused);
    EXPECT_EQ(focusChanges, 2);
}

TEST_F(Render, AVibrationShakesTheWindow) {
    // The factory's vibrator reaches the window host: the picture jitters, then settles.
    ASSERT_TRUE(eng::Platform::vibrator());
    auto* window = dynamic_cast<eng::SdlHost*>(engine_.host.get());
    ASSERT_TRUE(window);
    eng::FrameLoop::Get().Frame();  // shaders and textures are made on the first frame
    float moved = 0;
    // The shake runs on the wall clock: a frame slowed by a busy machine may outlast it, so a
    // few tries are allowed.
    for (int attempt = 0; attempt < 5 && moved <= 2; ++attempt) {
        eng::Platform::vibrator()->Vibrate(400);
        const Uint64 end = SDL_GetTicks64() + 350;
        while (SDL_GetTicks64() < end) {
            eng::FrameLoop::Get().Frame();
            moved = std::max(moved, std::abs(window->lastShake().x) + std::abs(window->lastShake().y));
        }
    }
    EXPECT_GT(moved, 2);
    SDL_Delay(120);
    eng::FrameLoop::Get().Frame();
    EXPECT_EQ(window->lastShake().x, 0);
    EXPECT_EQ(window->lastShake().y, 0);
}

// The window host's frame clock runs on the wall clock: it never goes back, a frame's step is
// the time that passed since the last (a long frame counts in full), and it moves by frames.
TEST_F(Render, TheWindowsFrameClockFollowsTheWallClockForward) {
    const eng::FrameClock& clock = eng::FrameLoop::Get().clock();
    eng::FrameLoop::Get().Frame();
    double last = clock.time();
    std::int64_t frames = clock.frameCount();
    for (int i = 0; i < 12; ++i) {
        if (i == 5) engine_.host->InjectLongFrame(300);
        eng::FrameLoop::Get().Frame();
        EXPECT_GE(clock.time(), last) << "frame " << i;
        EXPECT_NEAR(clock.time() - last, clock.deltaTime(), 1e-4) << "frame " << i;
        if (i == 5) {
            EXPECT_GE(clock.deltaTime(), 0.3f - 1e-4f);
        }
        EXPECT_EQ(clock.frameCount(), ++frames);
        last = clock.time();
    }
}

// A press keeps the time SDL stamped it with, on the frame clock: a press that waited 30 ms
// for the frame that polls it happened 30 ms before that frame, never before the last one.
TEST_F(Render, APressKeepsTheTimeItHappened) {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_TRUE(w);
    const eng::FrameClock& clock = eng::FrameLoop::Get().clock();
    eng::FrameLoop::Get().Frame();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&down);
    SDL_Delay(30);
    eng::FrameLoop::Get().Frame();
    ASSERT_TRUE(eng::Input::touchDown());
    EXPECT_LT(eng::Input::touchDownTimeMs(), clock.ms() - 25);
    EXPECT_GE(eng::Input::touchDownTimeMs(), clock.ms() - clock.deltaTime() * 1000.0 - 1e-3);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    SDL_PushEvent(&up);
    eng::FrameLoop::Get().Frame();
    EXPECT_TRUE(eng::Input::touchUp());
    EXPECT_LE(eng::Input::touchUpTimeMs(), clock.ms());
    EXPECT_GT(eng::Input::touchUpTimeMs(), eng::Input::touchDownTimeMs());
}

namespace {

// A picture of w x h with its top half red and its bottom half blue, as an atlas with one
// sprite covering it all ("Atlas/<name>:all").
std::string HalvesAtlas(const std::filesystem::path& dir, const std::string& name, int w, int h) {
    std::filesystem::create_directories(dir / "Resources/Atlas");
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = &p.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            q[0] = y < h / 2 ? 255 : 0;
            q[1] = 0;
            q[2] = y < h / 2 ? 0 : 255;
        }
    std::string err;
    const std::string file = (dir / "Resources/Atlas" / (name + ".png")).string();
    EXPECT_TRUE(eng::gfx::WritePng(p, file, &err)) << err;
    std::ofstream(dir / "Resources/Atlas" / (name + ".json"))
        << R"({"texture": ")" << name << R"(.png", "sprites": {"all": [0, 0, )" << w << ", " << h << "]}}";
    return file;
}

// Frames until the renderer holds no asked-for picture that is not yet the driver's.
int FramesUntilReady(eng::gfx::Renderer& r) {
    int n = 0;
    while (r.picturesPending() > 0 && n < 300) {
        eng::FrameLoop::Get().Frame();
        ++n;
    }
    return n;
}

}  // namespace

TEST_F(Render, PicturesAskedAheadAreReadyBeforeTheFrameThatFirstDrawsThem) {
    testing_support::TempDir t;
    eng::Resources::SetRoots(t.path());
    // Larger than one frame's hand-over: it goes to the driver in bands over several frames.
    const std::string big = HalvesAtlas(t.path(), "Big", 1024, 1536);
    eng::gfx::Renderer& r = *engine_.host->renderer();
    eng::Node* canvas = Canvas();
    eng::FrameLoop::Get().Frame();
    const std::size_t before = r.textureBytes();

    // Asked for through a template that names it in an image of a nested node.
    auto tpl = eng::Template::FromJson(
        "Prefabs/Test", nlohmann::json::parse(R"({"name": "Root", "children": [{"name": "Pic", "components": [
            {"type": "Image", "sprite": "Atlas/Big:all"}]}]})"),
        nullptr);
    ASSERT_TRUE(tpl);
    ASSERT_EQ(tpl->pictures(), std::vector<std::string>{big});
    r.Prefetch(*tpl);
    EXPECT_EQ(r.picturesPending(), 1u);
    const int frames = FramesUntilReady(r);
    EXPECT_GT(frames, 1) << "handed over in parts";
    EXPECT_LT(frames, 300);
    EXPECT_EQ(r.textureBytes() - before, 1024u * 1536u * 4u);

    auto* img = ImageAt(canvas, "Pic", 360, 780, 400, 600, {1, 1, 1, 1});
    img->sprite = eng::Assets::LoadSprite("Atlas/Big:all");
    eng::FrameLoop::Get().Frame();
    EXPECT_EQ(r.pictureWork().drawnUnready, 0) << "nothing decoded in the frame that first draws it";
    const Picture p = Shot("picture_ahead");
    // Every band in its place: red at the top, blue at the bottom, the seam in the middle.
    EXPECT_TRUE(Near(p.At(360, 500), {1, 0, 0})) << "top";
    EXPECT_TRUE(Near(p.At(360, 770), {1, 0, 0})) << "just above the middle";
    EXPECT_TRUE(Near(p.At(360, 790), {0, 0, 1})) << "just below the middle";
    EXPECT_TRUE(Near(p.At(360, 1060), {0, 0, 1})) << "bottom";

    // Drawn while only part of it is with the driver: the rest goes in that frame.
    img->node()->SetActive(false);
    HalvesAtlas(t.path(), "Second", 1024, 3072);  // four frames' worth
    const std::size_t held = r.textureBytes();
    r.PrefetchFile(eng::Assets::LoadSprite("Atlas/Second:all")->texturePath);
    for (int i = 0; i < 300 && r.textureBytes() == held; ++i) eng::FrameLoop::Get().Frame();
    ASSERT_EQ(r.picturesPending(), 1u) << "part of it handed over";
    auto* second = ImageAt(canvas, "Second", 360, 780, 400, 600, {1, 1, 1, 1});
    second->sprite = eng::Assets::LoadSprite("Atlas/Second:all");
    eng::FrameLoop::Get().Frame();
    // That frame as the window showed it.
    Picture q;
    std::string err;
    ASSERT_TRUE(engine_.host->LastFrame(q, &err)) << err;
    auto at = [&](int x, int y) { return q.At(x * q.width / 720, y * q.height / 1560); };
    EXPECT_TRUE(Near(at(360, 500), {1, 0, 0}));
    EXPECT_TRUE(Near(at(360, 1060), {0, 0, 1}));
}

TEST_F(Render, IdlePicturesAreGivenBackAndDrawnAgainWhenNextUsed) {
    testing_support::TempDir t;
    eng::Resources::SetRoots(t.path());
    HalvesAtlas(t.path(), "Pic", 64, 64);
    const std::string unused = HalvesAtlas(t.path(), "Unused", 128, 128);
    eng::gfx::Renderer& r = *engine_.host->renderer();
    r.SetPictureIdleFrames(5);
    eng::Node* canvas = Canvas();
    eng::FrameLoop::Get().Frame();
    const std::size_t base = r.textureBytes();
    auto* img = ImageAt(canvas, "Pic", 360, 780, 200, 200, {1, 1, 1, 1});
    img->sprite = eng::Assets::LoadSprite("Atlas/Pic:all");
    // Asked for and never drawn: ready, then given back like any idle picture.
    r.PrefetchFile(unused);
    eng::FrameLoop::Get().Frame();
    EXPECT_EQ(r.pictureWork().drawnUnready, 1) << "drawn without being asked: made ready in the frame";
    FramesUntilReady(r);
    EXPECT_EQ(r.textureBytes() - base, (64u * 64u + 128u * 128u) * 4u);

    img->node()->SetActive(false);
    for (int i = 0; i < 40; ++i) eng::FrameLoop::Get().Frame();
    EXPECT_EQ(r.textureBytes(), base) << "both given back";

    // Back on screen without being asked: drawn with its picture in that very frame.
    img->node()->SetActive(true);
    const Picture again = Shot("picture_released_again");
    EXPECT_TRUE(Near(again.At(360, 720), {1, 0, 0}));
    EXPECT_TRUE(Near(again.At(360, 840), {0, 0, 1}));

    // Given back once more, then asked for before it shows: ready ahead again.
    img->node()->SetActive(false);
    for (int i = 0; i < 40; ++i) eng::FrameLoop::Get().Frame();
    EXPECT_EQ(r.textureBytes(), base);
    r.PrefetchFile(img->sprite->texturePath);
    FramesUntilReady(r);
    img->node()->SetActive(true);
    eng::FrameLoop::Get().Frame();
    EXPECT_EQ(r.pictureWork().drawnUnready, 0);
    const Picture ahead = Shot("picture_ahead_again");
    EXPECT_TRUE(Near(ahead.At(360, 720), {1, 0, 0}));
    EXPECT_TRUE(Near(ahead.At(360, 840), {0, 0, 1}));
}

TEST_F(Render, AnUnreadablePictureAskedAheadIsTheMagentaPlaceholderLoggedOnce) {
    eng::Log::SetEnabled(true);
    eng::Log::SetSink(nullptr);
    testing_support::TempDir t;
    const std::string bad = (t.path() / "Bad.png").string();
    std::ofstream(bad) << "not a picture";
    eng::gfx::Renderer& r = *engine_.host->renderer();
    eng::Node* canvas = Canvas();
    r.PrefetchFile(bad);
    FramesUntilReady(r);
    auto* img = ImageAt(canvas, "Pic", 360, 900, 200, 200, {1, 1, 1, 1});
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->texturePath = bad;
    sprite->width = sprite->height = 16;
    img->sprite = sprite;
    r.PrefetchFile(bad);  // asked again: nothing more to try
    Shot("picture_bad_1");
    const Picture p = Shot("picture_bad_2");
    EXPECT_TRUE(Near(p.At(360, 900), {1, 0, 1}));
    int lines = 0;
    for (const auto& l : eng::Log::history())
        lines += l.level == eng::LogLevel::Error && l.text.find("Bad.png") != std::string::npos;
    EXPECT_EQ(lines, 1);
}
