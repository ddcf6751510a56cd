/*
 * Checks scene loading against three small files in a temporary root: a direct load, a load spread
 * over frames, and loads that fail. A test creates a SceneFiles first, since its constructor sets
 * the resource root. Asynchronous loads move on only when the test calls Frame, so their progress
 * can be checked frame by frame.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "engine/res/scene.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {
struct SceneFiles {
    testing_support::TempDir base;
    SceneFiles() {
        eng::Resources::SetRoots(base.path());
        eng::Log::SetEnabled(true);
        eng::Log::SetSink(nullptr);
        Write("A",
              R"({"roots": [{"name": "ColorChange", "children": [{"name": "ScriptMove"}]}, {"name": "pandingxian"}]})");
        Write("B", R"({"roots": [{"name": "Other"}]})");
        // Valid JSON with an unknown component, so the failure comes from building the nodes and
        // its message can name X/Y.
        Write("Bad", R"({"roots": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Nope"}]}]}]})");
    }
    void Write(const std::string& name, const std::string& text) {
        const fs::path f = base.path() / "Resources" / "Scenes" / (name + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
};

bool LastErrorMentions(const std::string& what) {
    const auto& h = eng::Log::history();
    return !h.empty() && h.back().level == eng::LogLevel::Error && h.back().text.find(what) != std::string::npos;
}

// One frame of the engine's per-frame work, as the frame loop runs it.
void Frame() {
    // Updatables run before destroyed nodes are flushed, so a node destroyed during an update is
    // cleared in the same frame.
    eng::World::Get().RunUpdatables(0.016f);
    eng::World::Get().FlushDestroyed();
}
}  // namespace

TEST(Scenes, LoadingAnotherReplacesOnlyTheScenesRoots) {
    SceneFiles f;
    eng::Node* keep = eng::Node::Create("MainScript");
    ASSERT_TRUE(eng::Scenes::Load("A"));
    EXPECT_EQ(eng::Scenes::ActiveName(), "A");
    EXPECT_EQ(eng::Scenes::ActiveRoots().size(), 2u);
    // ScriptMove is a child of ColorChange, so the search has to go below the scene's roots.
    ASSERT_NE(eng::Scenes::FindInActive("ScriptMove"), nullptr);
    ASSERT_TRUE(eng::Scenes::Load("B"));
    // No frame has run since the load, so the old roots must be out of reach at once.
    EXPECT_EQ(eng::World::Get().Find("ColorChange"), nullptr);
    EXPECT_EQ(eng::World::Get().Find("MainScript"), keep);
    ASSERT_EQ(eng::Scenes::ActiveRoots().size(), 1u);
    EXPECT_EQ(eng::Scenes::ActiveRoots()[0]->name(), "Other");
}

TEST(Scenes, AsyncLoadReportsProgressAndSwapsOnALaterFrame) {
    SceneFiles f;
    ASSERT_TRUE(eng::Scenes::Load("B"));
    auto op = eng::Scenes::LoadAsync("A");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    Frame();
    EXPECT_FALSE(op->isDone());
    // The first frame brings the load to 0.9 and leaves B active; the swap to A and the finished
    // state come together on the second.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(eng::Scenes::ActiveName(), "B");
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(eng::Scenes::ActiveName(), "A");
    EXPECT_NE(eng::World::Get().Find("pandingxian"), nullptr);
    EXPECT_EQ(eng::World::Get().Find("Other"), nullptr);
}

TEST(Scenes, AMissingOrBadFileKeepsTheActiveSceneAndNamesTheFile) {
    struct Case {
        const char* name;
        const char* mentions;
    };
    for (const Case c : {Case{"Missing", "Scenes/Missing"}, Case{"Bad", "X/Y"}}) {
        SCOPED_TRACE(c.name);
        SceneFiles f;
        ASSERT_TRUE(eng::Scenes::Load("B"));
        // Exists looks only for the file, so it is true for Bad even though that scene cannot be
        // loaded.
        EXPECT_EQ(eng::Scenes::Exists(c.name), std::string(c.name) == "Bad");
        std::string error;
        EXPECT_FALSE(eng::Scenes::Load(c.name, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_TRUE(LastErrorMentions(c.mentions));
        auto op = eng::Scenes::LoadAsync(c.name);
        // A failed load is done after one frame, where a good one takes two.
        Frame();
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->failed());
        EXPECT_EQ(eng::Scenes::ActiveName(), "B");
        EXPECT_NE(eng::World::Get().Find("Other"), nullptr);
        eng::World::Get().Clear();
    }
}
