// The game context: it builds its parts in one declared order and tears them down in reverse,
// and tearing it down and building it again leaves nothing of the game before.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Launcher.h"
#include "core/MessageCtrl.h"
#include "core/Singleton.h"
#include "engine/context.h"
#include "engine/node.h"
#include "engine/reset.h"
#include "engine/world.h"
#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::vector<std::string> destroyed;

struct First : Singleton<First> {
    ~First() override { destroyed.push_back("first"); }
};
struct Second : Singleton<Second> {
    int generation = 0;
    ~Second() override { destroyed.push_back("second " + std::to_string(generation)); }
};

}  // namespace

TEST(GameContext, TeardownUndoesTheBuildInReverse) {
    const std::vector<std::string> built = eng::Context::Current().BuildOrder();
    // The foundation first, then the game's parts with the single instances last of them,
    // then the session's engine caches, the world last.
    auto at = [&](const std::string& name) { return std::find(built.begin(), built.end(), name) - built.begin(); };
    ASSERT_LT(at("world"), static_cast<long>(built.size()));
    EXPECT_LT(at("storage"), at("frame loop"));
    EXPECT_LT(at("frame loop"), at("game"));
    EXPECT_LT(at("game"), at("game/common components"));
    EXPECT_LT(at("game/scene loader"), at("game/single instances"));
    EXPECT_LT(at("game/single instances"), at("audio"));
    EXPECT_LT(at("workers"), at("world"));

    eng::Context::Teardown();
    const std::vector<std::string> undone = eng::Context::LastTeardownOrder();
    EXPECT_EQ(undone, std::vector<std::string>(built.rbegin(), built.rend()));
}

TEST(GameContext, InstancesGoNewestFirstAndRetiredOnesLiveUntilTeardown) {
    destroyed.clear();
    First::Instance();
    Second::Instance().generation = 1;
    Second::SetInstanceNull();
    EXPECT_FALSE(Second::HasInstance());
    EXPECT_TRUE(destroyed.empty());               // the retired one stays: its callbacks may still run
    EXPECT_EQ(Second::Instance().generation, 0);  // a fresh one
    Second::Instance().generation = 2;

    eng::ResetAll();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"second 2", "first", "second 1"}));
    EXPECT_FALSE(First::HasInstance());
    EXPECT_FALSE(Second::HasInstance());
}

TEST(GameContext, ARebuiltContextHoldsNothingOfTheOldGame) {
    MessageCtrl* bus = &MessageCtrl::Instance();
    eng::Node::Create("left over");
    ASSERT_EQ(eng::World::Get().rootCount(), 1u);
    ASSERT_EQ(MessageCtrl::InstanceOrNull(), bus);

    eng::ResetAll();
    EXPECT_FALSE(MessageCtrl::HasInstance());
    EXPECT_EQ(eng::World::Get().rootCount(), 0u);
}

namespace {

// A returning player in the expert group whose song has its expert mode open: the good bot's
// slips and the bombs both draw random numbers.
void ExpertPlayer(const fs::path& dataDir) {
    fs::create_directories(dataDir / "json");
    const nlohmann::json user{
        {"FirstLogic", 1},
        {"FirstMiss", 1},
        {"FirstDied", 1},
        {"ExpertMd", 1},
        {"songDatas", {{{"songID", 2016}, {"Stars", 3}, {"topScore", 0}, {"difficultyModle", 1}}}}};
    std::ofstream(dataDir / "json/userData.json") << user.dump();
}

nlohmann::json ReadReport(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_object()) j.erase("wallSeconds");
    return j;
}

std::vector<std::string> Args(const TempDir& t, const std::string& name, std::vector<std::string> run) {
    const fs::path settings = t.path() / "settings.json";
    if (!fs::exists(settings)) std::ofstream(settings) << "{}";
    std::vector<std::string> args = {"--headless",
                                     "--resources",
                                     testing_support::AssetsDir().string(),
                                     "--settings",
                                     settings.string(),
                                     "--data-dir",
                                     (t.path() / (name + ".data")).string(),
                                     "--report",
                                     (t.path() / (name + ".json")).string()};
    args.insert(args.end(), run.begin(), run.end());
    return args;
}

std::string Line(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += " " + a;
    return s;
}

}  // namespace

// The in-process restart: two games in one process, the context rebuilt between them, play as
// each would in a process of its own.
TEST(GameContext, TwoSeededRunsInOneProcessReportAsEachAlone) {
    TempDir t;
    const std::vector<std::string> tutorial = {"--autoplay", "2016", "--bot", "perfect", "--seed", "7"};
    const std::vector<std::string> expert = {"--autoplay", "2016",     "--bot",  "good", "--mode",
                                             "long",       "--expert", "--seed", "13"};
    for (const char* name : {"alone", "second", "third"}) ExpertPlayer(t.path() / (std::string(name) + ".data"));

    const auto alone = testing_support::RunLauncher(Line(Args(t, "alone", expert)));
    ASSERT_EQ(alone.status, 0) << alone.out;

    eng::ResetAll();
    ASSERT_EQ(RunLaunch(Args(t, "first", tutorial)), 0);
    eng::ResetAll();
    ASSERT_EQ(RunLaunch(Args(t, "second", expert)), 0);
    eng::ResetAll();
    ASSERT_EQ(RunLaunch(Args(t, "third", expert)), 0);

    const nlohmann::json want = ReadReport(t.path() / "alone.json");
    ASSERT_TRUE(want.is_object());
    EXPECT_GT(want["bombsSpawned"].get<int>(), 0);
    EXPECT_EQ(ReadReport(t.path() / "second.json"), want);
    EXPECT_EQ(ReadReport(t.path() / "third.json"), want);
    EXPECT_EQ(ReadReport(t.path() / "first.json")["tutorial"], true);
}
