// A run and its mode picker as a player sees them: the game on the window host (SDL's offscreen
// driver, Mesa's software OpenGL, silent), the frame read back and checked where the camera
// projects the track, a block and the gun, and where the rect transforms place the HUD's score
// and the picker's buttons. Each frame is also written under the build tree (render-shots/).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/bot/Autoplay.h"
#include "core/CommonComs.h"
#include "data/SceneData.h"
#include "engine/camera.h"
#include "engine/gfx/picture.h"
#include "engine/loop.h"
#include "engine/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/res/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui/raycast.h"
#include "engine/world.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/entities/BlockBase.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/GameRun/PatternView.h"
#include "tests/support/game_fixture.h"

// Mesa's drivers keep their allocations until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using eng::Color;
using eng::Vec3;
using eng::gfx::Picture;

constexpr float kRoadY = -1.1f;  // the scenes' road surface

float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

// A picture's pixel where a world point is seen by the main camera.
Color Seen(const Picture& p, Vec3 world) {
    const Vec3 s = CommonComs::MainCamera->WorldToScreenPoint(world);
    return p.At(static_cast<int>(s.x), eng::Screen::kDesignHeight - 1 - static_cast<int>(s.y));
}

eng::Rect TopLeftRect(const eng::Node* n) {
    eng::Rect r;
    EXPECT_TRUE(eng::UIRaycast::ScreenRectOf(eng::RectTransform::Of(n), &r));
    return {r.x, static_cast<float>(eng::Screen::kDesignHeight) - r.y - r.height, r.width, r.height};
}

// Near-white pixels (texts) inside a rect.
int Ink(const Picture& p, const eng::Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Color c = p.At(x, y);
            n += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
        }
    return n;
}

// Whether a colour is the given block colour's hue: its strongest channels.
bool LooksLike(Color c, BlockColor want) {
    switch (want) {
        case BlockColor::Blue: return c.b > c.r + 0.1f && c.b > 0.3f;
        case BlockColor::Green: return c.g > c.r + 0.1f && c.g > c.b && c.g > 0.3f;
        case BlockColor::Pink: return c.r > c.g + 0.15f && c.b > c.g && c.r > 0.3f;
        case BlockColor::Red: return c.r > c.g + 0.2f && c.r > c.b + 0.1f;
        case BlockColor::Yellow: return c.r > c.b + 0.2f && c.g > c.b + 0.2f;
    }
    return false;
}

Picture Capture(testing_support::Game& game, const char* name) {
    Picture p;
    std::string err;
    EXPECT_TRUE(game.frameHost().CaptureFrame(p, &err)) << err;
    const auto shots = std::filesystem::path(LANESHOT_TEST_ASSETS).parent_path() / "render-shots";
    std::filesystem::create_directories(shots);
    eng::gfx::WritePng(p, (shots / name).string(), &err);
    return p;
}

// The game on the window host, silent (SDL's dummy audio driver).
testing_support::GameOptions Window() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return {.window = true};
}

// The song prepared straight to its run, as `laneshot --song` does.
bool StartRun(testing_support::Game& game, int song) {
    AutoplayOptions o;
    o.song = song;
    std::string err;
    auto start = Autoplay::StartRun(o, eng::FrameLoop::Get().clock(), &err);
    const int status = eng::DriveTask(start, [&] {
        game.Frames(1);
        return true;
    });
    EXPECT_EQ(status, 0) << err;
    return status == 0 && GameLogic::Instance().State() == GameState::RunWait;
}

// The largest visible mesh under a node (the gun's body).
const eng::MeshRenderer* LargestPart(const eng::Node* root) {
    const eng::MeshRenderer* part = nullptr;
    float size = 0;
    std::function<void(const eng::Node*)> find = [&](const eng::Node* n) {
        if (const auto* m = n->GetComponent<eng::MeshRenderer>(); m && m->visible()) {
            const Vec3 s = n->lossyScale();
            if (s.x * s.y * s.z > size) size = s.x * s.y * s.z, part = m;
        }
        for (std::size_t i = 0; i < n->childCount(); ++i) find(n->child(i));
    };
    find(root);
    return part;
}

bool Running(GameState s) { return s == GameState::BlockRun || s == GameState::GoldRun; }

}  // namespace

TEST(RunFrames, TheTrackABlockTheGunAndTheScoreAreWhereTheyAre) {
    testing_support::Game game(Window());
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    ASSERT_TRUE(StartRun(game, 2016));
    // The bot plays from the start area on, through the real input path.
    Autoplay::HandOver(BotLevel::Perfect, 1, eng::FrameLoop::Get().clock());
    const BlockBase* block = nullptr;
    for (int i = 0; i < 2000 && !block; ++i) {
        Autoplay::BeforeFrame();
        game.Frames(1);
        if (GameRunData::Instance().sorce <= 0) continue;
        // A block well inside the view, not yet at the gun.
        for (const BlockBase* b : BlockLogic::Instance().Blocks)
            if (b->entity_Type() == Entity_Type::Block && b->_Pos().z > 6 && b->_Pos().z < 14) block = b;
    }
    ASSERT_NE(block, nullptr) << "no block came down the track after the first hit";
    eng::FrameLoop::Get().Frame();
    const Vec3 at = block->_Pos();
    const Picture p = Capture(game, "run_frame.png");

    // The track: the lane lines across the road at a depth ahead of the gun are bright, the
    // lanes between them dark, and the road is not the cleared background.
    const float lane = Brightness(Seen(p, {24.7f, kRoadY, 10}));
    EXPECT_LT(lane, 0.3f) << "a lane between the lines";
    int lines = 0;
    bool lit = false;
    for (float x = 23.4f; x <= 26.6f; x += 0.01f) {
        const bool bright = Brightness(Seen(p, {x, kRoadY, 10})) > std::max(0.25f, lane * 2);
        lines += bright && !lit;
        lit = bright;
    }
    EXPECT_GE(lines, 4) << "lane lines across the road";

    // The block, at the pixel its world position projects to, in its own colour; the road
    // beside it is not.
    const Color onBlock = Seen(p, at);
    EXPECT_TRUE(LooksLike(onBlock, block->blockColor())) << "block colour " << static_cast<int>(block->blockColor())
                                                         << ": " << onBlock.r << " " << onBlock.g << " " << onBlock.b;
    const float side = at.x < 25 ? 0.9f : -0.9f;
    EXPECT_FALSE(LooksLike(Seen(p, {at.x + side, kRoadY, at.z}), block->blockColor()) &&
                 Brightness(Seen(p, {at.x + side, kRoadY, at.z})) > Brightness(onBlock) * 0.9f);

    // The gun: its largest part is drawn where it is, lighter than the road around it.
    const Bullet* gun = PlayerLogic::Instance().bullet();
    ASSERT_TRUE(gun && gun->_GamObj);
    const eng::MeshRenderer* part = LargestPart(gun->_GamObj);
    ASSERT_NE(part, nullptr);
    const Vec3 g = part->node()->position();
    EXPECT_GT(Brightness(Seen(p, g)), Brightness(Seen(p, {g.x + 0.45f, kRoadY, g.z})) + 0.08f)
        << "gun at " << g.x << " " << g.y << " " << g.z;

    // The HUD's score, in the middle of its rect.
    GameRunView* hud = GameRunViewCtrl::Instance().view();
    ASSERT_TRUE(hud && hud->scoreMesh);
    const eng::Rect score = TopLeftRect(hud->scoreMesh->node());
    EXPECT_GT(Ink(p, {score.x + score.width / 3, score.y, score.width / 3, score.height}), 150);
}

TEST(RunFrames, TheModePickersButtonsAreWhereTheirRectsPlaceThem) {
    testing_support::Game game(Window());
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    ASSERT_TRUE(StartRun(game, 2016));
    const auto* picker = PatternViewCtrl::Instance().ViewAs<PatternView>();
    ASSERT_TRUE(picker && picker->isOpen());
    game.Frames(2);
    const Picture p = Capture(game, "mode_picker.png");

    // The chosen short run and the full run's button: each button's picture fills its rect
    // (its lit edge just inside the left and right sides, dark glass outside them) and carries
    // its label.
    for (const eng::Node* button : {picker->Simpled, picker->Full}) {
        SCOPED_TRACE(button->Path());
        const eng::Rect r = TopLeftRect(button);
        const int midY = static_cast<int>(r.y + r.height / 2);
        auto edgeLight = [&](int x) {
            float best = 0;
            for (int dx = 0; dx < 6; ++dx) best = std::max(best, Brightness(p.At(x + dx, midY)));
            return best;
        };
        EXPECT_GT(edgeLight(static_cast<int>(r.x) + 4), 0.45f) << "left edge";
        EXPECT_GT(edgeLight(static_cast<int>(r.x + r.width) - 12), 0.45f) << "right edge";
        EXPECT_GT(Ink(p, TopLeftRect(button->Find("Text"))), 150) << "label";
    }
}

// The outer-space scenes' sky ends in its horizon, a glowing line, where the deep-space plane
// below meets it; a sky that hangs lower has the plane cut it above its horizon, and what is
// left behind the score is a flat band of its glow above a hard edge.
TEST(RunFrames, TheOuterSpaceSkyEndsInItsHorizonWhereTheVoidMeetsIt) {
    std::vector<std::string> seen;
    for (std::uint64_t seed = 1; seed <= 6 && seen.size() < 2; ++seed) {
        testing_support::Game game(Window());
        ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
        eng::Random::Seed(seed);
        SceneDataCtrl::Instance().data().sceneID = 0;  // the new scenes, one of the two by the seed
        ASSERT_TRUE(StartRun(game, 2016));
        const std::string scene = eng::Scenes::ActiveName();
        if (std::find(seen.begin(), seen.end(), scene) != seen.end()) continue;
        seen.push_back(scene);
        SCOPED_TRACE(scene);
        // Seen as a player sees it: the run under way, the camera at its place behind the gun.
        Autoplay::HandOver(BotLevel::Perfect, 1, eng::FrameLoop::Get().clock());
        for (int i = 0; i < 600 && !Running(GameLogic::Instance().State()); ++i) {
            Autoplay::BeforeFrame();
            game.Frames(1);
        }
        ASSERT_TRUE(Running(GameLogic::Instance().State()));
        // Four seconds on: the camera has come down behind the gun.
        for (int i = 0; i < 240; ++i) {
            Autoplay::BeforeFrame();
            game.Frames(1);
        }
        const Picture p = Capture(game, (scene + "_sky.png").c_str());
        // Down a column beside the track: the void's top edge is the sharpest fall in
        // brightness; the sky's rows just above it hold its horizon's glowing line.
        for (int x : {40, 680}) {
            SCOPED_TRACE(x);
            int edge = 0;
            float fall = 0;
            for (int y = 200; y < 1300; ++y) {
                const float f = Brightness(p.At(x, y - 3)) - Brightness(p.At(x, y + 3));
                if (f > fall) fall = f, edge = y;
            }
            ASSERT_GT(fall, 0.1f) << "no edge between sky and void";
            float horizon = 0, higher = 0;
            for (int y = edge - 14; y < edge; ++y) horizon = std::max(horizon, Brightness(p.At(x, y)));
            for (int y = edge - 100; y < edge - 80; ++y) higher = std::max(higher, Brightness(p.At(x, y)));
            EXPECT_GT(horizon, higher * 1.3f) << "a flat sky down to the void's edge at row " << edge;
        }
    }
    EXPECT_EQ(seen.size(), 2u) << "both outer-space scenes";
}

// A drag that reaches the window before a frame starts moves the gun in that frame's picture:
// the host polls its events, the game moves the gun, and only then is the frame drawn. Real
// mouse events through SDL's queue, on the window host's fixed step.
TEST(RunFrames, ADragQueuedBeforeAFrameMovesTheGunInThatFramesPicture) {
    testing_support::Game game(Window());
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    ASSERT_TRUE(StartRun(game, 2016));
    auto mouse = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    // The offscreen window shows the design resolution one to one.
    const int y = 1300;
    mouse(SDL_MOUSEBUTTONDOWN, 300, y);
    for (int i = 0; i < 600 && !Running(GameLogic::Instance().State()); ++i) game.Frames(1);
    ASSERT_TRUE(Running(GameLogic::Instance().State())) << "the held touch did not start the run";
    game.Frames(30);
    const Bullet* gun = PlayerLogic::Instance().bullet();
    ASSERT_TRUE(gun && gun->_GamObj);
    const float before = gun->_Pos().x;

    mouse(SDL_MOUSEMOTION, 420, y);
    eng::FrameLoop::Get().Frame();
    const Vec3 at = gun->_Pos();
    ASSERT_GT(at.x - before, 0.3f) << "the drag did not move the gun in the frame it arrived before";
    Picture p;
    std::string err;
    ASSERT_TRUE(game.frameHost().LastFrame(p, &err)) << err;
    // The gun's body at its new place is lit, the road it left is not.
    const eng::MeshRenderer* part = LargestPart(gun->_GamObj);
    ASSERT_NE(part, nullptr);
    const Vec3 body = part->node()->position(), left{body.x - (at.x - before), kRoadY, body.z};
    EXPECT_GT(Brightness(Seen(p, body)), Brightness(Seen(p, left)) + 0.08f)
        << "gun drawn at " << at.x << ", moved from " << before;
    mouse(SDL_MOUSEBUTTONUP, 420, y);
    game.Frames(1);
}
