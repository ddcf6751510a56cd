// The game's own screens as a player sees them: the start-up scene on the window host (SDL's
// offscreen driver, Mesa's software OpenGL), a screen template opened on the canvas root,
// the frame read back and checked where the rect transforms place its parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/replay/ReplayWatch.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/Performance.h"
#include "core/ScriptSupport.h"
#include "engine/camera.h"
#include "engine/gfx/picture.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/res/assets.h"
#include "engine/screen.h"
#include "engine/ui/raycast.h"
#include "gameplay/Equip.h"
#include "gameplay/PreviewEquip.h"
#include "screens/Equip/EquipView.h"
#include "tests/support/frame_probe.h"
#include "tests/support/game_fixture.h"

// Mesa's drivers keep their allocations until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using testing_support::Ink;
using testing_support::TopLeftRect;

TEST(ScreenFrames, TheSongLoadingDialogShowsItsTextAndPanelWhereTheirRectsAre) {
    testing_support::Game game({.window = true});
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    game.Frames(2);
    eng::gfx::Picture before;
    std::string err;
    ASSERT_TRUE(game.frameHost().CaptureFrame(before, &err)) << err;
    eng::Node* dialog = eng::Assets::Instantiate("Prefabs/UI/Tips/LoadingMp3", CommonComs::CanvasRoot);
    ASSERT_TRUE(dialog);
    game.Frames(1);
    eng::gfx::Picture p;
    ASSERT_TRUE(game.frameHost().CaptureFrame(p, &err)) << err;
    const auto shots = std::filesystem::path(LANESHOT_TEST_ASSETS).parent_path() / "render-shots";
    std::filesystem::create_directories(shots);
    eng::gfx::WritePng(p, (shots / "loading_dialog.png").string(), &err);

    const eng::Rect text = TopLeftRect(dialog->Find("bg_black/bg/loadingText"));
    const eng::Rect panel = TopLeftRect(dialog->Find("bg_black/bg"));
    // The white text inside its rect, on both halves; nothing white above the panel.
    EXPECT_GT(Ink(p, {text.x, text.y, text.width / 2, text.height}), 100);
    EXPECT_GT(Ink(p, {text.x + text.width / 2, text.y, text.width / 2, text.height}), 100);
    EXPECT_EQ(Ink(p, {0, 0, 720, panel.y - 2}), 0);
    // The panel's colour between the text and its edge, and the dimmed ground outside it.
    const eng::Color c = p.At(static_cast<int>(panel.x + 10), static_cast<int>(panel.y + panel.height / 2));
    EXPECT_NEAR(c.r, 0.13f, 0.05f);
    EXPECT_NEAR(c.b, 0.27f, 0.05f);
    // Outside it, the screen below shows through the 65 % black ground.
    const int ox = static_cast<int>(panel.x) / 2, oy = static_cast<int>(panel.y + panel.height / 2);
    const auto sum = [](eng::Color k) { return k.r + k.g + k.b; };
    EXPECT_NEAR(sum(p.At(ox, oy)), 0.35f * sum(before.At(ox, oy)), 0.06f);
}

TEST(ScreenFrames, TheDrawSpeedProbeMeasuresElevenFramesAndShowsNothing) {
    testing_support::Game game({.window = true});
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    game.Frames(2);
    std::string err;
    eng::Camera* cam = eng::Camera::main();
    ASSERT_TRUE(cam);
    AppSet::Score = 0;
    cam->node()->AddComponent<Performance>();
    game.Frames(10);
    ASSERT_TRUE(cam->node()->GetComponent<Performance>());
    EXPECT_EQ(AppSet::Score, 0);
    // The mesh lies far behind the far plane: the frame it was drawn over is the same as the
    // scene drawn again without it.
    eng::gfx::Picture during, before;
    ASSERT_TRUE(game.frameHost().LastFrame(during, &err)) << err;
    ASSERT_TRUE(game.frameHost().CaptureFrame(before, &err)) << err;
    ASSERT_EQ(during.width, before.width);
    int differing = 0;
    for (int y = 0; y < during.height; y += 8)
        for (int x = 0; x < during.width; x += 8) {
            const eng::Color a = during.At(x, y), b = before.At(x, y);
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f;
        }
    EXPECT_EQ(differing, 0);
    game.Frames(1);
    EXPECT_FALSE(cam->node()->GetComponent<Performance>());
    EXPECT_GT(AppSet::Score, 0);
    RecordProperty("drawsPerMs", std::to_string(AppSet::Score));
}

// The store's weapon preview: the weapon on its stand over the menu's background, where the UI
// camera projects them, with its quality title above.
TEST(ScreenFrames, TheStoreShowsTheWeaponOnItsStandWithItsQualityTitle) {
    testing_support::Game game({.window = true});
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    game.RunMs(800);
    std::string why;
    const auto tab = ScriptSupport::TapTarget("MainView:Bottom/Equip", &why);
    ASSERT_TRUE(tab) << why;
    eng::Input::QueueTouchDown(*tab);
    game.Frames(1);
    eng::Input::QueueTouchUp();
    game.RunMs(1500);
    PreviewEquip& preview = PreviewEquip::Instance();
    ASSERT_NE(preview.NowEquip, nullptr);
    ASSERT_NE(preview.showStand, nullptr);

    std::string err;
    const auto capture = [&](const char* name) {
        eng::gfx::Picture p;
        EXPECT_TRUE(game.frameHost().CaptureFrame(p, &err)) << err;
        const auto shots = std::filesystem::path(LANESHOT_TEST_ASSETS).parent_path() / "render-shots";
        std::filesystem::create_directories(shots);
        eng::gfx::WritePng(p, (shots / name).string(), &err);
        return p;
    };
    const auto projected = [](eng::Vec3 world) {
        const eng::Vec3 s = CommonComs::UICamera->WorldToScreenPoint(world);
        return eng::Vec2{s.x, static_cast<float>(eng::Screen::kDesignHeight) - 1 - s.y};
    };
    const eng::gfx::Picture shown = capture("store_preview.png");
    game.Frames(20);  // the rows and the title have settled
    const eng::gfx::Picture later = capture("store_preview_later.png");
    const eng::Vec2 stand = projected(preview.showStand->position());
    const eng::Vec2 weapon = projected(preview.NowEquip->GameObj->position());
    // The same frame with the stand and the weapon away: what lies under them.
    preview.HideEquip();
    game.Frames(1);
    const eng::gfx::Picture bare = capture("store_preview_bare.png");

    // Pixels that differ between two pictures in a box around a top-left design point.
    const auto differing = [](const eng::gfx::Picture& a, const eng::gfx::Picture& b, eng::Vec2 c, int half) {
        int n = 0;
        for (int y = static_cast<int>(c.y) - half; y < static_cast<int>(c.y) + half; ++y)
            for (int x = static_cast<int>(c.x) - half; x < static_cast<int>(c.x) + half; ++x) {
                const eng::Color p = a.At(x, y), q = b.At(x, y);
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15f;
            }
        return n;
    };
    ASSERT_GT(stand.y, 0);
    ASSERT_LT(stand.y, eng::Screen::kDesignHeight);
    EXPECT_GT(differing(later, bare, stand, 40), 800) << "no stand over the background";
    EXPECT_GT(differing(later, bare, weapon, 60), 1500) << "no weapon over the background";
    EXPECT_GT(Ink(shown, TopLeftRect(EquipViewCtrl::Instance().view()->titleText->node())), 50) << "no quality title";
}

// The replay watch's strip where its rects are: the buttons drawn at the bottom, the chosen
// speed lit, and a click at a button's drawn place choosing it.
TEST(ScreenFrames, TheReplayWatchStripShowsItsButtonsWhereTheyAreClicked) {
    testing_support::Game game({.window = true});
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    double now = 0;
    ReplayWatch watch(
        60, [&] { return now += 1.0 / 60; }, [&](double t) { now = std::max(now, t); });
    auto step = [&] { return watch.BeforeFrame() && eng::FrameLoop::Get().Frame(); };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(step());
    eng::Node* strip = nullptr;
    for (std::size_t i = 0; i < CommonComs::TripleUIRoot->childCount(); ++i)
        if (CommonComs::TripleUIRoot->child(i)->name() == "ReplayWatch") strip = CommonComs::TripleUIRoot->child(i);
    ASSERT_TRUE(strip);
    const eng::Rect pause = TopLeftRect(strip->Find("strip/Pause/Text"));
    const eng::Rect twice = TopLeftRect(strip->Find("strip/Double"));
    EXPECT_GT(pause.y, 1560 - 100 - 1);  // in the strip at the bottom
    // A click at the drawn 2x button (top-left design pixels to the screen's).
    watch.Touch(eng::Input::TouchEdge::Down,
                eng::Input::FromTopLeft({twice.x + twice.width / 2, twice.y + twice.height / 2}));
    EXPECT_EQ(watch.speed(), 2);
    ASSERT_TRUE(step());
    eng::gfx::Picture p;
    std::string err;
    ASSERT_TRUE(game.frameHost().CaptureFrame(p, &err)) << err;
    EXPECT_GT(Ink(p, pause), 50);  // "Pause" written on its button
    const eng::Color lit = p.At(static_cast<int>(twice.x + 6), static_cast<int>(twice.y + 6));
    EXPECT_GT(lit.r, 0.8f);  // the chosen speed in orange
    EXPECT_LT(lit.b, 0.4f);
}
