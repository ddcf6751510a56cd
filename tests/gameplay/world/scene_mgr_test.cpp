/*
 * Boots a whole game for each test, switches scenes through SceneMgr and checks what the manager
 * has gathered from the new scene: scrollers, background parts and texture sets. Switches finish
 * on the game's own frames, so a test has to run frames before it looks at results that need a
 * start, a delay or a tween. Tests that need a scene the game lacks write it into a resources
 * overlay first and then build the game on top of it. Error lines are counted from a mark in the
 * log history, so that start-up lines don't blur a later check.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/Dump.h"
#include "core/CommonComs.h"
#include "data/CsvTables.h"
#include "engine/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/res/assets.h"
#include "engine/res/scene.h"
#include "engine/time.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/SceneMgr.h"
#include "gameplay/SceneMove.h"
#include "tests/gameplay/world/world_fixture.h"

namespace fs = std::filesystem;
using world_test::ErrorsSince;
using world_test::Options;

namespace {

// Requests a scene and runs frames until its completion ran; false on a timeout.
bool SwitchTo(testing_support::Game& g, const std::string& name, int* calls = nullptr) {
    // The completion may run inside the request itself, as it does for the scene already active;
    // the loop then runs no frame at all. Otherwise up to 30 frames are given to the load.
    bool done = false;
    SceneMgr::Instance().ChangeSceneAsyc(name, [&done, calls] {
        done = true;
        if (calls) ++*calls;
    });
    for (int i = 0; i < 30 && !done; ++i) g.Frames(1);
    return done;
}

// Opened as binary so that PNG bytes, with their zeros and line ends, reach the disk unchanged.
void WriteOverlay(const fs::path& root, const std::string& rel, const std::string& text) {
    const fs::path f = root / "Resources" / rel;
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
}

// The empty scene comes first and the square scene is added by hand at the end. The RandomScene
// row is left out, so the caller's check that the active name equals the requested one isn't
// applied to it.
std::vector<std::string> SceneNames() {
    std::vector<std::string> names{SceneMgr::EmptyScene};
    for (const SceneList& row : SceneListMgr::Instance().GetData())
        if (row.scene != "RandomScene") names.push_back(row.scene);
    names.push_back(SceneMgr::SquareSceneName);
    return names;
}

}  // namespace

TEST(Scenes, EverySceneAndEffectLoadsWithoutAnErrorLine) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    for (const std::string& name : SceneNames()) {
        SCOPED_TRACE(name);
        // A fresh mark for each scene ties an error line to the scene named in the trace.
        const std::size_t mark = eng::Log::history().size();
        ASSERT_TRUE(SwitchTo(g, name));
        EXPECT_EQ(eng::Scenes::ActiveName(), name);
        EXPECT_EQ(ErrorsSince(mark), std::vector<std::string>{});
        g.Frames(3);  // the scrollers start and step
        EXPECT_EQ(ErrorsSince(mark), std::vector<std::string>{});
        // The checks below expect a scroller and textured meshes, which the menu's empty scene
        // isn't held to.
        if (name == SceneMgr::EmptyScene) continue;
        EXPECT_EQ(SceneMgr::Instance().sceneMoves.size(), 1u);
        EXPECT_FALSE(SceneMgr::Instance().meshMaterials.empty());
        // Set numbers start at 1, and each renderer must have a texture in all three, or a repaint
        // would reach a set with nothing to show.
        for (auto& [renderer, sets] : SceneMgr::Instance().meshMaterials)
            for (int k = 1; k <= 3; ++k)
                EXPECT_NE(sets.GetTextureByIndex(k), nullptr) << renderer->node()->Path() << " set " << k;
        if (!SceneMgr::Instance().ISNewScene) {
            EXPECT_TRUE(SceneMgr::Instance().BGs);
            EXPECT_TRUE(SceneMgr::Instance().MediumShots);
            EXPECT_TRUE(SceneMgr::Instance().Pandings);
        }
    }
    const std::size_t mark = eng::Log::history().size();
    // Casting the counter covers the whole enum as long as its values run from 0 without gaps.
    for (int t = 0; t < kEffectTypeCount; ++t) {
        const auto type = static_cast<EffectType>(t);
        const auto dim = type == EffectType::KX_Effect_ScreenMask_001 || type == EffectType::KX_UIEffect_DailyReward_001
                             ? EffectDimensionality::_2D
                             : EffectDimensionality::_3D;
        EffectMgr::Instance().PlayEffect(type, dim, {25, 0, 10}, {0, 0, 0}, 0.5f, false, false, false);
        // One instance is expected because each type is played once here; a second would mean that
        // something had already played it.
        ASSERT_EQ(EffectMgr::Instance().allEffects.at(type)->Parteicles.size(), 1u) << EffectTypeName(type);
        EXPECT_NE(EffectMgr::Instance().allEffects.at(type)->Parteicles[0]->particle, nullptr) << EffectTypeName(type);
    }
    // Frames after the last effect let errors show that come from running the effects and not from
    // loading them.
    g.Frames(60);
    EXPECT_EQ(ErrorsSince(mark), std::vector<std::string>{});
}

TEST(Scenes, ASwitchFindsThePartsAndTellsTheFamily) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    struct Case {
        const char* name;
        SceneType type;
        float width;
    };
    // One scene of each family. Old scenes keep segments 100 wide, while both new families use 40.
    for (const Case c : {Case{"OldScene_Dunes", SceneType::OldScene, 100},
                         Case{SceneMgr::TrilateralSceneName, SceneType::TrilateralScene, 40},
                         Case{SceneMgr::SquareSceneName, SceneType::SquareScene, 40}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SwitchTo(g, c.name));
        SceneMgr& m = SceneMgr::Instance();
        EXPECT_EQ(m.SceneType, c.type);
        EXPECT_EQ(m.ISNewScene, c.type != SceneType::OldScene);
        // Each switch puts the repaint counter back to 1, whatever the scene before had reached.
        EXPECT_EQ(m.aphlaChangTimes, 1);
        // The scroller's start runs on this frame, and that is where a new scene's Width becomes
        // 40. The frame also lets the previous scene's scroller leave the list.
        g.Frames(1);
        ASSERT_EQ(m.sceneMoves.size(), 1u);
        EXPECT_EQ(m.sceneMoves[0]->Width, c.width);
        if (c.type == SceneType::OldScene) {
            EXPECT_EQ(m.BGs.get()->localScale(), (eng::Vec3{10.5f, 10.5f, 10.5f}));
        }
    }
    // Back to the menu's scene: the parts are forgotten.
    ASSERT_TRUE(SwitchTo(g, SceneMgr::EmptyScene));
    EXPECT_TRUE(SceneMgr::Instance().sceneMoves.empty());
    EXPECT_FALSE(SceneMgr::Instance().Pandings);
}

// The position belongs to the rig, the camera's parent node, while the tilt is the camera's own.
// The effect camera has to share the main camera's field of view, or 3D effects would be drawn in
// another perspective than the scene behind them.
TEST(Scenes, TheRigAndCamerasTakeTheirPlaceWhenTheManagerIsMade) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    SceneMgr::Instance();
    EXPECT_EQ(CommonComs::MainCamera->node()->parent()->position(), (eng::Vec3{25, 4, 0.5f}));
    const eng::Vec3 a = CommonComs::MainCamera->node()->localEulerAngles();
    // Compared with a tolerance, since an angle may pick up rounding on its way through a
    // rotation.
    EXPECT_NEAR(a.x, 30.5f, 1e-3f);
    EXPECT_FLOAT_EQ(CommonComs::MainCamera->fieldOfView, 91.492f);
    EXPECT_FLOAT_EQ(CommonComs::Effect3DCamera->fieldOfView, 91.492f);
}

TEST(Scenes, RequestingTheActiveSceneCompletesAtOnceAndGathersTheScrollerAgain) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    ASSERT_TRUE(SwitchTo(g, "OldScene_Neon"));
    int calls = 0;
    // The scene is already active, so nothing is loaded and the completion runs before the call
    // returns. A caller must therefore have its state ready before making the request.
    SceneMgr::Instance().ChangeSceneAsyc("OldScene_Neon", [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);  // no frame ran
    // Gathering again adds the same scroller a second time, as the old entry is still alive and
    // nothing clears the list. Code that walks the list has to bear duplicates.
    ASSERT_EQ(SceneMgr::Instance().sceneMoves.size(), 2u);
    EXPECT_EQ(SceneMgr::Instance().sceneMoves[0], SceneMgr::Instance().sceneMoves[1]);
    SceneMgr::Instance().ChangeSceneMove(25);
    // The speed is set and not added up, so a scroller listed twice still ends at 25.
    EXPECT_EQ(SceneMgr::Instance().sceneMoves[0]->moveSpeed, 25);
}

TEST(Scenes, ASceneThatCannotBeHadFallsBackToTheFirstOldStyleScene) {
    testing_support::TempDir overlay;
    WriteOverlay(overlay.path(), "Scenes/Broken.json",
                 R"({"roots": [{"name": "ColorChange", "components": [{"type": "Nope"}]}]})");
    testing_support::Game g(Options(overlay.path()));
    world_test::Boot(g);
    EXPECT_EQ(SceneMgr::FallbackSceneName(), "OldScene_Harbor");
    // Two ways to fail: a name with no scene file, and a file whose component type is unknown.
    // Both must end in the same fallback.
    for (const char* name : {"NoSuchScene", "Broken"}) {
        SCOPED_TRACE(name);
        // Leaving the fallback scene first makes the second pass a real switch; otherwise Harbor
        // would still be active from the first.
        ASSERT_TRUE(SwitchTo(g, SceneMgr::EmptyScene));
        const std::size_t mark = eng::Log::history().size();
        int calls = 0;
        ASSERT_TRUE(SwitchTo(g, name, &calls));
        // The failed load and the fallback together still complete the request just once.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(eng::Scenes::ActiveName(), "OldScene_Harbor");
        EXPECT_EQ(SceneMgr::Instance().SceneType, SceneType::OldScene);
        EXPECT_EQ(SceneMgr::Instance().sceneMoves.size(), 1u);
        const auto errors = ErrorsSince(mark);
        ASSERT_FALSE(errors.empty());
        // Every error line has to carry the requested name, so the log tells which scene was at
        // fault and not just which one replaced it.
        for (const auto& e : errors) EXPECT_NE(e.find(name), std::string::npos) << e;
    }
}

TEST(Scenes, AScrollerOfADestroyedSceneLeavesTheList) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    ASSERT_TRUE(SwitchTo(g, "OldScene_Harbor"));
    ASSERT_EQ(SceneMgr::Instance().sceneMoves.size(), 1u);
    // Straight into another scene, with no menu in between.
    ASSERT_TRUE(SwitchTo(g, "OldScene_Glacier"));
    // The old scroller is only required to be gone after a frame has run, so the count is read
    // after one.
    g.Frames(1);
    ASSERT_EQ(SceneMgr::Instance().sceneMoves.size(), 1u);
    EXPECT_EQ(SceneMgr::Instance().sceneMoves[0]->node()->Path(), "ColorChange/ScriptMove");
    // Reaches every listed scroller; an entry left from the destroyed scene would be touched here.
    SceneMgr::Instance().ChangeSceneMove(25);
}

TEST(Scenes, BackgroundScalesWithTheCameraDepthInOldScenesOnly) {
    testing_support::TempDir overlay;
    // A new scene that happens to carry a background: it must be left alone.
    WriteOverlay(overlay.path(), std::string("Scenes/") + SceneMgr::SquareSceneName + ".json",
                 R"({"roots": [{"name": "ColorChange", "children": [
                       {"name": "ScriptMove", "components": [{"type": "SceneMove"}]},
                       {"name": "BG", "scale": [2, 2, 2]}, {"name": "MediumShot", "scale": [3, 3, 3]}]}]})");
    testing_support::Game g(Options(overlay.path()));
    world_test::Boot(g);
    ASSERT_TRUE(SwitchTo(g, "OldScene_Harbor"));
    SceneMgr& m = SceneMgr::Instance();
    // Read before any scaling, as the expected sizes below are all offsets from these starting
    // values.
    const float bg0 = m.StartBGScale.x, mid0 = m.StartMediumScale.x;
    struct Case {
        float cameraZ, bg, mid;
    };
    // Depth 0.5 keeps the starting sizes. Moving to 0 takes 0.75 off the background and 0.5 off
    // the middle layer. Going on to -1 takes off only 0.5 and 0.25 more, for totals of 1.25 and
    // 0.75, so the shrinking slows below zero.
    for (const Case c : {Case{0.5f, bg0, mid0}, Case{0.0f, bg0 - 0.75f, mid0 - 0.5f},
                         Case{-1.0f, bg0 - (0.5f + 0.75f), mid0 - (0.5f + 0.25f)}}) {
        m.ChangeSceneScale(c.cameraZ);
        EXPECT_NEAR(m.BGs.get()->localScale().x, c.bg, 1e-4f) << c.cameraZ;
        EXPECT_NEAR(m.MediumShots.get()->localScale().z, c.mid, 1e-4f) << c.cameraZ;
    }
    // The background drops to a world height of -7 at once and then rises; after 2100 ms it must
    // rest at a local height of 0.7.
    m.ChangSceneBG();
    EXPECT_FLOAT_EQ(m.BGs.get()->position().y, -7);
    g.RunMs(2100);
    EXPECT_NEAR(m.BGs.get()->localPosition().y, 0.7f, 1e-4f);

    ASSERT_TRUE(SwitchTo(g, SceneMgr::SquareSceneName));
    // Looked up in the scene directly, so the check doesn't depend on whether the manager keeps
    // its parts for a new scene.
    eng::Node* bg = eng::Scenes::FindInActive("BG");
    m.ChangeSceneScale(-1.0f);
    m.ChangSceneBG();
    EXPECT_EQ(bg->localScale(), (eng::Vec3{2, 2, 2}));
    EXPECT_EQ(bg->position().y, 0);
    EXPECT_EQ(eng::Scenes::FindInActive("MediumShot")->localScale(), (eng::Vec3{3, 3, 3}));
}

TEST(Scenes, RepaintCyclesTheSetsAfterTheDelayAndLeavesARendererWithoutSetsAlone) {
    testing_support::TempDir overlay;
    WriteOverlay(overlay.path(), "Scenes/OldScene_Test.json",
                 R"({"roots": [{"name": "ColorChange", "children": [
                       {"name": "ScriptMove", "components": [{"type": "SceneMove"}]},
                       {"name": "BG"}, {"name": "MediumShot"},
                       {"name": "Wall", "components": [{"type": "MeshRenderer", "mesh": "Cube"}]},
                       {"name": "Bare", "components": [{"type": "MeshRenderer", "mesh": "Cube"}]}]},
                     {"name": "pandingxian"}]})");
    // A tiny valid PNG header is all a texture needs headless.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01", 24);
    // The renderer's name and the number after _T tie each file to a set: Wall gets three, while
    // Bare gets none.
    for (int k = 1; k <= 3; ++k)
        WriteOverlay(overlay.path(), "Textures/OldScene_Test/Wall_T" + std::to_string(k) + ".png", png);
    testing_support::Game g(Options(overlay.path()));
    world_test::Boot(g);
    ASSERT_TRUE(SwitchTo(g, "OldScene_Test"));
    SceneMgr& m = SceneMgr::Instance();
    // Bare is listed too, though it has no sets, so a repaint does come across it and has to skip
    // it.
    ASSERT_EQ(m.meshMaterials.size(), 2u);
    auto* wall = eng::Scenes::FindInActive("Wall")->GetComponent<eng::MeshRenderer>();
    auto* bare = eng::Scenes::FindInActive("Bare")->GetComponent<eng::MeshRenderer>();
    // The switch left the counter at 1, so repaints give 2, then 3, then wrap round to 1 and go on
    // to 2.
    for (int expected : {2, 3, 1, 2}) {
        SCOPED_TRACE(expected);
        m.ChangeSceneColor();
        // The counter moves at once, but the texture follows later: not yet after 150 ms, and in
        // place after 250.
        EXPECT_EQ(m.aphlaChangTimes, expected);
        g.RunMs(150);
        auto before = wall->propertyBlock().GetTexture("_MainTex");
        // Before the first repaint has landed there may be no texture set at all, which is fine
        // here.
        if (before) {
            EXPECT_NE(before->path, "Textures/OldScene_Test/Wall_T" + std::to_string(expected));
        }
        g.RunMs(100);
        auto tex = wall->propertyBlock().GetTexture("_MainTex");
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->path, "Textures/OldScene_Test/Wall_T" + std::to_string(expected));
        // Even an empty property block would count as touching the renderer.
        EXPECT_FALSE(bare->HasPropertyBlock());
    }
    // The flash plays on its one reused instance.
    EXPECT_EQ(EffectMgr::Instance().allEffects.at(EffectType::KX_Effect_ScreenMask_001)->Parteicles.size(), 1u);
}

TEST(Scenes, TheJudgementLineWobblesAroundItsRest) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    ASSERT_TRUE(SwitchTo(g, "OldScene_Orchard"));
    eng::Node* line = SceneMgr::Instance().Pandings.get();
    ASSERT_NE(line, nullptr);
    bool movedX = false, movedZ = false;
    // Long enough for both the x and the z leg to be seen.
    for (int i = 0; i < 600; ++i) {
        g.Frames(1);
        const eng::Vec3 p = line->localPosition();
        // The x leg's return also carries z, so z may stray a little beyond one amplitude.
        EXPECT_NEAR(p.x, 25, 0.2f);
        EXPECT_NEAR(p.z, 1.37f, 0.45f);
        // A line that never moved would pass the range checks above, so a visible shift is
        // required on each axis at some point.
        movedX |= std::fabs(p.x - 25) > 0.01f;
        movedZ |= std::fabs(p.z - 1.37f) > 0.01f;
    }
    EXPECT_TRUE(movedX);
    EXPECT_TRUE(movedZ);
}

TEST(Scenes, TheDumpReportsTheSceneAndWhereTheCameraStands) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    // Until a scene has been switched to, the dump gives null and not an empty name.
    EXPECT_TRUE(BuildDump()["scene"].is_null());
    ASSERT_TRUE(SwitchTo(g, "OldScene_Harbor"));
    const nlohmann::json d = BuildDump();
    EXPECT_EQ(d["scene"], "OldScene_Harbor");
    EXPECT_EQ(d["cameraRigPos"], nlohmann::json::array({25, 4, 0.5}));
    // With no offset of its own, the camera stands exactly where the rig does, so the last two
    // positions agree with the first.
    EXPECT_EQ(d["cameraLocalPos"], nlohmann::json::array({0, 0, 0}));
    EXPECT_EQ(d["cameraPos"], nlohmann::json::array({25, 4, 0.5}));
}
