// A player's journey through the real game, headless, by scripts on the launcher (taps through
// hit testing, the bot through the touch input, songs and previews from the bundled song server
// on 127.0.0.1), as far as the screens exist. The results screen, the death and first-time
// dialogs are not built yet, so the journey goes: first start → the tutorial run with the bot →
// (the results would pay and return to the menu: not built; the test leaves the record as they
// would) → the main menu → a preview → buying a song with coins → playing it → striking a bomb,
// the first in the player's life, which pauses the run (its prompt is not built) → a restart on
// the same data directory, whose dump keeps the coins, the songs, their stars and top scores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunLauncher;
using testing_support::TempDir;

nlohmann::json Read(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

struct Journey {
    TempDir t;
    fs::path data = t.path() / "data";
    // Runs a script on the launcher over the journey's data directory.
    int Leg(const std::string& name, nlohmann::json steps, const std::string& extra = "") {
        const fs::path script = t.path() / (name + ".json");
        std::ofstream(script) << steps.dump();
        std::ofstream(t.path() / "settings.json") << "{}";
        const auto p = RunLauncher("--headless --settings " + (t.path() / "settings.json").string() + " --data-dir " +
                                   data.string() + " --script " + script.string() + " " + extra);
        out = p.out;
        return p.status;
    }
    nlohmann::json Dump(const std::string& name) { return Read(t.path() / (name + ".dump.json")); }
    nlohmann::json DumpStep(const std::string& name) { return {{"dump", (t.path() / (name + ".dump.json")).string()}}; }
    std::string out;
};

bool Open(const nlohmann::json& dump, const std::string& screen) {
    for (const auto& s : dump["screens"])
        if (s["name"] == screen) return s["open"];
    return false;
}

nlohmann::json Row(const nlohmann::json& dump, int song) {
    for (const auto& r : dump["menu"]["songList"]["main"])
        if (r["songID"] == song) return r;
    return nullptr;
}

}  // namespace

TEST(Journey, FirstStartTutorialMenuPreviewBuyPlayBombAndRestart) {
    Journey j;

    // First start: the tutorial run instead of the menu; the bot plays it to its end.
    ASSERT_EQ(j.Leg("tutorial", {{{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}},
                                 j.DumpStep("ready"),
                                 {{"autoplay", true}},
                                 {{"wait_for", {{"state", "GoldRun"}}}, {"timeout_ms", 120000}},
                                 {{"wait_for", {{"state", "Wind"}}}, {"timeout_ms", 60000}},
                                 {{"wait_ms", 4000}},
                                 j.DumpStep("tutorial")}),
              0)
        << j.out;
    const nlohmann::json ready = j.Dump("ready"), tutorial = j.Dump("tutorial");
    EXPECT_FALSE(Open(ready, "MainView"));  // opened at start-up and closed for the tutorial
    EXPECT_TRUE(Open(ready, "GameRunView"));
    EXPECT_EQ(tutorial["stars"], 3);
    EXPECT_FALSE(Open(tutorial, "GameRunView"));

    // What the results screen would leave: the tutorial done and coins for one song.
    {
        nlohmann::json record = Read(j.data / "json/userData.json");
        ASSERT_TRUE(record.is_object());
        EXPECT_EQ(record["FirstLogic"], 0);
        record["FirstLogic"] = 1;
        record["goldCount"] = 500;
        std::ofstream(j.data / "json/userData.json") << record.dump();
    }

    // The menu: preview a song, buy it with exactly its price, play its full length, strike a
    // bomb. A player with no runs behind them meets a bomb at one in eleven attempts, so the
    // poor bot is given seeds in turn until one of its runs strikes one (about one in four);
    // each try starts from the same record.
    const std::string row = "SongView:SongList/Viewport/Content/#5";  // 2059, 500 coins, a bomb try every 12 blocks
    const nlohmann::json menuLeg = {{{"wait_for", {{"screen", "SongView"}, {"open", true}}}, {"timeout_ms", 5000}},
                                    j.DumpStep("menu"),
                                    {{"tap", row + "/bg"}},
                                    {{"wait_for", {{"preview", 2059}}}, {"timeout_ms", 10000}},
                                    j.DumpStep("preview"),
                                    {{"tap", row + "/BuyGoldBtn"}},
                                    {{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}},
                                    j.DumpStep("bought"),
                                    {{"tap", "PatternView:Full"}},
                                    {{"autoplay", true}},
                                    {{"wait_for", {{"state", "Pause"}}}, {"timeout_ms", 240000}},
                                    j.DumpStep("bomb")};
    const fs::path before = j.t.path() / "before-menu";
    fs::copy(j.data, before, fs::copy_options::recursive);
    int seed = 1;
    for (; seed <= 24; ++seed) {
        fs::remove_all(j.data);
        fs::copy(before, j.data, fs::copy_options::recursive);
        if (j.Leg("menu", menuLeg, "--bot poor --seed " + std::to_string(seed)) == 0) break;
        ASSERT_NE(j.out.find("\"Pause\"}}: condition not met"), std::string::npos) << j.out;  // only the bomb may miss
    }
    ASSERT_LE(seed, 24) << "no run struck a bomb";
    EXPECT_EQ(j.Dump("bomb")["mode"]["songLenth"], "Long");
    const nlohmann::json menu = j.Dump("menu"), preview = j.Dump("preview"), bought = j.Dump("bought"), bomb = j.Dump("bomb");
    EXPECT_TRUE(Open(menu, "MainView"));
    EXPECT_EQ(menu["menu"]["main"]["coinsText"], "500");
    EXPECT_EQ(Row(menu, 2059)["button"], "Buy");
    EXPECT_EQ(Row(menu, 2059)["price"], 500);
    EXPECT_EQ(Row(preview, 2059)["preview"], "Play");
    EXPECT_EQ(bought["coins"], 0);
    EXPECT_FALSE(bought["menu"]["preview"]["playing"]);
    EXPECT_FALSE(Open(bought, "MainView"));
    EXPECT_TRUE(Open(bought, "GameRunView"));
    EXPECT_EQ(bomb["lastState"], "BlockRun");  // the first bomb ever pauses the run

    // A restart on the same data directory keeps what the journey earned and bought.
    ASSERT_EQ(j.Leg("restart", {{{"wait_for", {{"screen", "SongView"}, {"open", true}}}, {"timeout_ms", 5000}},
                                j.DumpStep("restart")}),
              0)
        << j.out;
    const nlohmann::json again = j.Dump("restart");
    EXPECT_EQ(again["coins"], 0);
    std::vector<int> owned;
    for (const auto& s : again["songs"]) {
        owned.push_back(s["songID"]);
        EXPECT_EQ(s["Stars"], 0) << s;     // stars and top scores are written by the results screen
        EXPECT_EQ(s["topScore"], 0) << s;
    }
    EXPECT_EQ(owned, (std::vector<int>{2015, 2016, 2059}));
    EXPECT_EQ(Row(again, 2059)["button"], "Play");
    EXPECT_EQ(Read(j.data / "json/userData.json")["FirstDied"], 1);
}
