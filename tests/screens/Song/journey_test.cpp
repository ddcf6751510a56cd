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
        record["goldCount"] = 300;
        std::ofstream(j.data / "json/userData.json") << record.dump();
    }

    // The menu: preview a song, buy it with exactly its price, play it, strike a bomb.
    const std::string row = "SongView:SongList/Viewport/Content/#3";  // 2023, 300 coins
    ASSERT_EQ(j.Leg("menu", {{{"wait_for", {{"screen", "SongView"}, {"open", true}}}, {"timeout_ms", 5000}},
                             j.DumpStep("menu"),
                             {{"tap", row + "/bg"}},
                             {{"wait_for", {{"preview", 2023}}}, {"timeout_ms", 10000}},
                             j.DumpStep("preview"),
                             {{"tap", row + "/BuyGoldBtn"}},
                             {{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}},
                             j.DumpStep("bought"),
                             {{"autoplay", true}},
                             {{"wait_for", {{"state", "Pause"}}}, {"timeout_ms", 120000}},
                             j.DumpStep("bomb")},
                    "--bot poor --seed 2"),
              0)
        << j.out;
    const nlohmann::json menu = j.Dump("menu"), preview = j.Dump("preview"), bought = j.Dump("bought"), bomb = j.Dump("bomb");
    EXPECT_TRUE(Open(menu, "MainView"));
    EXPECT_EQ(menu["menu"]["main"]["coinsText"], "300");
    EXPECT_EQ(Row(menu, 2023)["button"], "Buy");
    EXPECT_EQ(Row(preview, 2023)["preview"], "Play");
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
    EXPECT_EQ(owned, (std::vector<int>{2015, 2016, 2023}));
    EXPECT_EQ(Row(again, 2023)["button"], "Play");
    EXPECT_EQ(Read(j.data / "json/userData.json")["FirstDied"], 1);
}
