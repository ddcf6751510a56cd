#include <gtest/gtest.h>

#include <fstream>

#include "engine/storage.h"
#include "tests/screens/GameRun/hud_fixture.h"

using hud_test::HudGame;

namespace {

nlohmann::json ReadDump(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

}  // namespace

// A whole run from the mode picker, by script: full is chosen, the start area starts the run,
// the pause window pauses and continues it and finally ends it. The dumps show the states,
// the mode applied to the run and what the in-run screen shows.
TEST(GameRunScript, RunFromThePickerToTheEndButton) {
    HudGame g;
    testing_support::TempDir out;
    auto at = [&](const char* name) { return (out.path() / name).string(); };
    g.Prepare();  // as the song list does (the script starts from the prepared run)
    const nlohmann::json script = {
        {{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}},
        {{"wait_for", {{"screen", "PatternView"}, {"open", true}}}, {"timeout_ms", 1000}},
        {{"tap", "PatternView:Full"}},
        {{"dump", at("picked.json")}},
        {{"tap", "GameRunView:start"}},
        {{"wait_ms", 12000}},
        {{"dump", at("running.json")}},
        {{"tap", "GameRunView:Pause"}},
        {{"wait_ms", 500}},
        {{"dump", at("paused.json")}},
        {{"tap", "GameRunView:PauseWind/Continue"}},
        {{"wait_for", {{"state", "BlockRun"}}}, {"timeout_ms", 1000}},
        {{"wait_ms", 500}},
        {{"tap", "GameRunView:Pause"}},
        {{"tap", "GameRunView:PauseWind/END"}},
        {{"wait_for", {{"state", "Wind"}}}, {"timeout_ms", 1000}},
        {{"dump", at("ended.json")}},
    };
    std::string why;
    ASSERT_EQ(g.Script(script, &why), 0) << why;

    const auto picked = ReadDump(at("picked.json"));
    EXPECT_EQ(picked["state"], "RunWait");
    EXPECT_EQ(picked["mode"]["songLenth"], "Long");
    EXPECT_EQ(picked["mode"]["difficultyModel"], "None");
    EXPECT_EQ(picked["mode"]["picker"]["screen"], "PatternView");
    EXPECT_EQ(picked["mode"]["picker"]["chosen"], "full");
    EXPECT_EQ(picked["hud"]["score"], "0");
    EXPECT_EQ(picked["hud"]["combo"], "x0");
    EXPECT_EQ(picked["hud"]["gold"], "+0 coins");
    EXPECT_EQ(picked["hud"]["guide"], true);

    // The full song is the run's length, and the screen follows the tally.
    const auto running = ReadDump(at("running.json"));
    EXPECT_EQ(running["state"], "BlockRun");
    EXPECT_EQ(running["mode"]["songLenth"], "Long");
    EXPECT_EQ(running["mode"]["picker"], nullptr);  // disposed when the run started
    EXPECT_GT(running["score"].get<int>(), 0);
    EXPECT_EQ(running["hud"]["score"], std::to_string(running["score"].get<int>()));
    EXPECT_EQ(running["hud"]["combo"], "x" + std::to_string(running["combo"].get<int>()));
    EXPECT_EQ(running["hud"]["stars"], running["stars"]);
    EXPECT_EQ(running["hud"]["guide"], false);
    EXPECT_GT(BlockLogic::Instance().audioLenth, 60000);  // longer than the song's 60 s short run

    const auto paused = ReadDump(at("paused.json"));
    EXPECT_EQ(paused["state"], "Pause");
    EXPECT_EQ(paused["lastState"], "BlockRun");
    EXPECT_EQ(paused["hud"]["pauseWindow"], true);

    const auto ended = ReadDump(at("ended.json"));
    EXPECT_EQ(ended["state"], "Wind");
    EXPECT_EQ(ended["lastState"], "Pause");
    EXPECT_EQ(ended["hud"]["open"], false);
    EXPECT_EQ(ended["hud"]["pauseWindow"], false);
    EXPECT_EQ(ended["blocks"], 0);
    EXPECT_TRUE(g.ScreenErrors().empty()) << g.ScreenErrors().front();
}
