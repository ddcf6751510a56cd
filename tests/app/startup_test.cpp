/*
 * Builds the game through the Game fixture and checks the global state that start-up leaves in
 * CommonComs, AppSet, AppLayers and AppConstant. Constructing a Game runs the first phase at once,
 * while the second runs only when a frame is stepped, so what a test may expect depends on whether
 * it has called Frames. Options have to be filled in before construction because the first phase
 * already reads them. The state is shared by the whole process, so a test that builds two games in
 * a row resets the engine between them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/AppConstant.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/TimeMgr.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/reset.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "music/IEnumeratorMgr.h"
#include "tests/support/game_fixture.h"

using testing_support::Game;
using testing_support::GameOptions;

namespace {
// Matches a substring of any line in the history, but the level must be equal: a more severe line
// with the same text doesn't count.
bool LogHas(const std::string& text, eng::LogLevel level) {
    for (const auto& l : eng::Log::history())
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(StartUp, PhaseOneRunsWhenTheRootIsCreated) {
    GameOptions o;
    o.settings = {{"logEnabled", true}, {"Invincible", true}, {"BulletTest", false}};
    // 2048 MB falls in the middle memory class, which gives LessThree and the 45 frames a second
    // expected below.
    o.memoryMB = 2048;
    Game g(o);
    // Phase 1 only: task host and scheduler attached after the scene-survival marker, layers known.
    ASSERT_NE(CommonComs::MainObj, nullptr);
    const auto& comps = CommonComs::MainObj->components();
    // The count has to be asserted before the indexed look-ups, which would otherwise read past
    // the end. The indexes are the order of attachment, so adding or reordering a component on the
    // root changes this test.
    ASSERT_EQ(comps.size(), 4u);
    EXPECT_NE(dynamic_cast<MainScript*>(comps[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<DontDestoryOnLoadScript*>(comps[1].get()), nullptr);
    EXPECT_EQ(dynamic_cast<IEnumeratorMgr*>(comps[2].get()), IEnumeratorMgr::Instance);
    EXPECT_EQ(dynamic_cast<TimeMgr*>(comps[3].get()), TimeMgr::Instance);
    EXPECT_EQ(AppSet::memorySize, MemorySize::LessThree);
    EXPECT_EQ(g.host().targetFrameRate(), 45);
    // This line reaches the history only because logEnabled is set above; with the default options
    // the history stays empty.
    EXPECT_TRUE(LogHas(" 内存 LessThree", eng::LogLevel::Warning));
    // These are bit masks, not layer indexes: layer 5 is 1 << 5 = 32 and layer 0 is 1. The three
    // layers between these two checks are only required to exist, not to have a fixed bit.
    EXPECT_EQ(AppLayers::UI, 1u << 5);
    EXPECT_NE(AppLayers::HideUI, 0u);
    EXPECT_NE(AppLayers::Effect3D, 0u);
    EXPECT_NE(AppLayers::Effect2D, 0u);
    EXPECT_EQ(AppLayers::Default, 1u);
    auto* ms = CommonComs::MainObj->GetComponent<MainScript>();
    // Invincible and BulletTest come from the settings passed in, one true and one false, so
    // neither a constant nor a swapped pair would pass. FireBaseLog isn't in those settings and
    // must be on without them.
    EXPECT_TRUE(ms->Invincible);
    EXPECT_FALSE(ms->BulletTest);
    EXPECT_TRUE(ms->FireBaseLog);
    // Phase 2 waits for the scene to start.
    EXPECT_EQ(CommonComs::MainUIRoot, nullptr);
}

TEST(StartUp, PhaseTwoFillsReferencesAndStacksTheRoots) {
    Game g;
    // One frame starts the scene, and with it the second phase; before it the UI references are
    // still null.
    g.Frames(1);
    ASSERT_NE(CommonComs::CanvasRoot, nullptr);
    EXPECT_EQ(CommonComs::MainScript, CommonComs::MainObj->GetComponent<MainScript>());
    EXPECT_NE(CommonComs::MainCamera, nullptr);
    EXPECT_NE(CommonComs::AudioSour, nullptr);
    EXPECT_NE(CommonComs::AudioShot, nullptr);
    EXPECT_NE(CommonComs::AudioSour, CommonComs::AudioShot);
    EXPECT_NE(CommonComs::Effect3DCamera, nullptr);
    EXPECT_NE(CommonComs::Effect3DCamera, CommonComs::MainCamera);
    EXPECT_NE(CommonComs::UICamera, nullptr);
    EXPECT_NE(CommonComs::CanvasRectTran, nullptr);
    ASSERT_NE(CommonComs::Reporter, nullptr);
    EXPECT_FALSE(CommonComs::Reporter->activeSelf());
    EXPECT_FLOAT_EQ(AppConstant::CanvasWidth, 720);
    EXPECT_FLOAT_EQ(AppConstant::CanvasHeight, 1560);

    // Later siblings draw over earlier ones: full screens, dialogs, top-most, flying coins.
    eng::Node* canvas = CommonComs::CanvasRoot;
    ASSERT_EQ(canvas->childCount(), 4u);
    EXPECT_EQ(canvas->child(0), CommonComs::MainUIRoot);
    EXPECT_EQ(canvas->child(1), CommonComs::SecondUIRoot);
    EXPECT_EQ(canvas->child(2), CommonComs::TripleUIRoot);
    EXPECT_EQ(canvas->child(3), CommonComs::UICanMoveRoot);
    EXPECT_EQ(CommonComs::SecondUIRoot->name(), "TipsUIRoot");
    // Here the layer is the index 5, the bit position in the AppLayers::UI mask.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(canvas->child(i)->layer(), 5);

    // Images: both menu images first under the full-screen root (the menu's screens follow),
    // the second with its own canvas.
    ASSERT_GE(CommonComs::MainUIRoot->childCount(), 2u);
    EXPECT_EQ(CommonComs::MainImage1->node(), CommonComs::MainUIRoot->child(0));
    EXPECT_EQ(CommonComs::MainImage2->node(), CommonComs::MainUIRoot->child(1));
    EXPECT_FALSE(CommonComs::MainImage1->raycastTarget);
    EXPECT_NE(CommonComs::MainImage2->node()->GetComponent<eng::Canvas>(), nullptr);
    EXPECT_EQ(CommonComs::TipsImage->node()->parent(), CommonComs::SecondUIRoot);
    EXPECT_FALSE(CommonComs::TipsImage->enabled());
    ASSERT_TRUE(CommonComs::TipsImage->sprite);
    EXPECT_EQ(CommonComs::TipsImage->sprite->name, "zhezhao");
    EXPECT_EQ(CommonComs::TipsImage->sprite->atlasPath, "Atlas/Common");
    // Fully transparent yet still a raycast target: the image draws nothing but can still be hit
    // by touches.
    EXPECT_EQ(CommonComs::CanMoveImage->color.a, 0.0f);
    EXPECT_TRUE(CommonComs::CanMoveImage->raycastTarget);
    EXPECT_NE(CommonComs::UICanMoveRoot->GetComponent<eng::GraphicRaycaster>(), nullptr);

    EXPECT_EQ(CommonComs::EffectRoot3D->parent(), CommonComs::MainObj);
    EXPECT_EQ(CommonComs::EffectRoot2D->name(), "EffectRoot2D");
}

TEST(StartUp, ExcludedDeviceFlagComesFromThePlatform) {
    for (bool excluded : {false, true}) {
        {
            // The inner scope destroys the game before ResetAll runs, so the reset never pulls
            // state from under a live game. Running false and then true shows that the flag
            // follows the setting rather than keeping its first value.
            GameOptions o;
            o.settings = {{"excludedDevice", excluded}};
            Game g(o);
            // Checked before any frame, since the flag must already be set by the first phase.
            EXPECT_EQ(AppSet::IsExcludedDevice, excluded);
            g.Frames(1);
        }
        eng::ResetAll();
    }
}

TEST(StartUp, LogSwitchOffKeepsTheLogEmpty) {
    Game g;
    g.Frames(3);
    EXPECT_TRUE(eng::Log::history().empty());
}
