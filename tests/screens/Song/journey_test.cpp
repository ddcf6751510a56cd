// A player's journey through the real game, headless, by scripts on the launcher (taps through
// hit testing, the bot through the touch input, songs and previews from the bundled song server
// on 127.0.0.1): first start → the tutorial run with the bot → its results → the main menu →
// two runs of a free song to earn the price of another → a preview → buying that song with
// coins → playing it → the first bomb of a life, which only explains bombs → the next bomb →
// declining the revive twice → the results → the main menu; then a restart on the same data
// directory, whose dump keeps the coins, the songs, their stars and top scores.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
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
    // The reckless bot takes every bomb it meets, but a run may bring none: a leg that needs
    // one is run with one seed after another, each time from the data as it was before the
    // leg, until one holds. Returns the seed that held, or 0.
    int LegUntilABomb(const std::string& name, const nlohmann::json& steps) {
        const fs::path before = t.path() / "data-before";
        fs::remove_all(before);
        fs::copy(data, before, fs::copy_options::recursive);
        for (int seed = 1; seed <= 16; ++seed) {
            fs::remove_all(data);
            fs::copy(before, data, fs::copy_options::recursive);
            if (Leg(name, steps, "--bot reckless --seed " + std::to_string(seed)) == 0) return seed;
        }
        return 0;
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

nlohmann::json Song(const nlohmann::json& dump, int song) {
    for (const auto& s : dump["songs"])
        if (s["songID"] == song) return s;
    return nullptr;
}

// Appends the steps from a run's results back to the song list: the coins land, the player
// collects, and declines the rate prompt when it comes.
void BackFromResults(nlohmann::json& steps, bool ratePrompt) {
    steps.push_back({{"wait_for", {{"screen", "AccountsView"}, {"open", true}}}, {"timeout_ms", 120000}});
    steps.push_back({{"wait_for", {{"state", "Wind"}}}, {"timeout_ms", 5000}});  // the coins have landed
    steps.push_back({{"tap", "AccountsView:bottom/RewardBtn"}});
    steps.push_back({{"wait_for", {{"screen", "SongView"}, {"open", true}}}, {"timeout_ms", 5000}});
    if (ratePrompt) steps.push_back({{"tap", "GradeView:No"}});
}

}  // namespace

TEST(Journey, FirstStartToResultsBuyDeclineTheReviveAndRestart) {
    Journey j;
    const std::string list = "SongView:SongList/Viewport/Content/";
    const std::string owned = list + "#1";  // 2016, which every new player owns
    const std::string row = list + "#3";    // 2023, 300 coins

    // First start: the tutorial run instead of the menu; the bot plays it, its results pay,
    // and collecting them opens the menu.
    nlohmann::json tutorial = {{{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}},
                               j.DumpStep("ready"),
                               {{"autoplay", true}},
                               {{"wait_for", {{"screen", "AccountsView"}, {"open", true}}}, {"timeout_ms", 120000}},
                               j.DumpStep("tutorialResults")};
    BackFromResults(tutorial, false);
    tutorial.push_back(j.DumpStep("menu"));
    ASSERT_EQ(j.Leg("tutorial", tutorial), 0) << j.out;
    const nlohmann::json ready = j.Dump("ready"), tutorialResults = j.Dump("tutorialResults"), menu = j.Dump("menu");
    EXPECT_FALSE(Open(ready, "MainView"));  // opened at start-up and closed for the tutorial
    EXPECT_TRUE(Open(ready, "GameRunView"));
    const int tutorialPay = tutorialResults["results"]["coinsPaid"];
    EXPECT_EQ(tutorialResults["stars"], 3);
    EXPECT_EQ(tutorialResults["results"]["stars"], 0);   // the tutorial earns no stars
    EXPECT_FALSE(tutorialResults["results"]["restart"]);  // nor a restart
    EXPECT_EQ(tutorialResults["coins"], tutorialPay);
    EXPECT_TRUE(Open(menu, "MainView"));
    EXPECT_FALSE(Open(menu, "AccountsView"));
    EXPECT_EQ(menu["menu"]["main"]["coinsText"], std::to_string(tutorialPay));
    EXPECT_EQ(Read(j.data / "json/userData.json")["FirstLogic"], 1);

    // Two perfect runs of the owned song earn the price of 2023; preview it, buy it (it starts).
    nlohmann::json earn = {{{"wait_for", {{"screen", "SongView"}, {"open", true}}}, {"timeout_ms", 5000}}};
    for (int run = 0; run < 2; ++run) {
        earn.push_back({{"tap", owned + "/PlayBtn"}});
        earn.push_back({{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}});
        earn.push_back({{"autoplay", true}});
        earn.push_back(j.DumpStep("earned" + std::to_string(run)));
        BackFromResults(earn, run == 0);  // the rate prompt comes once a day
    }
    earn.push_back(j.DumpStep("rich"));
    earn.push_back({{"tap", row + "/bg"}});
    earn.push_back({{"wait_for", {{"preview", 2023}}}, {"timeout_ms", 10000}});
    earn.push_back(j.DumpStep("preview"));
    earn.push_back({{"tap", row + "/BuyGoldBtn"}});
    earn.push_back({{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}});
    earn.push_back(j.DumpStep("bought"));
    ASSERT_EQ(j.Leg("earn", earn), 0) << j.out;
    const nlohmann::json rich = j.Dump("rich"), preview = j.Dump("preview"), boughtDump = j.Dump("bought");
    const int coins = rich["coins"];
    ASSERT_GE(coins, 300);
    EXPECT_EQ(Song(rich, 2016)["Stars"], 3);
    EXPECT_GT(Song(rich, 2016)["topScore"].get<int>(), 0);
    EXPECT_EQ(Row(rich, 2023)["button"], "Buy");
    EXPECT_EQ(Row(preview, 2023)["preview"], "Play");
    EXPECT_EQ(boughtDump["coins"], coins - 300);
    EXPECT_FALSE(boughtDump["menu"]["preview"]["playing"]);
    EXPECT_TRUE(Open(boughtDump, "GameRunView"));

    // The bought song with a bot that takes bombs: the first bomb of a life explains bombs and
    // the run goes on to its results; in a later run a bomb kills. Decline the revive twice;
    // the results pay; back to the menu.
    const nlohmann::json toRunWait = {{{"wait_for", {{"screen", "SongView"}, {"open", true}}}, {"timeout_ms", 5000}},
                                      {{"tap", row + "/PlayBtn"}},
                                      {{"wait_for", {{"state", "RunWait"}}}, {"timeout_ms", 30000}},
                                      {{"autoplay", true}}};
    nlohmann::json explain = toRunWait;
    for (nlohmann::json step : {nlohmann::json{{"wait_for", {{"screen", "FirstDiedView"}, {"open", true}}}, {"timeout_ms", 90000}},
                                j.DumpStep("firstBomb"), nlohmann::json{{"wait_ms", 300}},
                                nlohmann::json{{"tap", "FirstDiedView:Continue"}}, j.DumpStep("explained"),
                                nlohmann::json{{"wait_for", {{"screen", "AccountsView"}, {"open", true}}}, {"timeout_ms", 90000}},
                                j.DumpStep("firstResults")})
        explain.push_back(step);
    BackFromResults(explain, false);  // declined today already: no rate prompt
    ASSERT_NE(j.LegUntilABomb("explain", explain), 0) << j.out;
    nlohmann::json lose = toRunWait;
    for (nlohmann::json step : {nlohmann::json{{"wait_for", {{"screen", "DiedView"}, {"open", true}}}, {"timeout_ms", 90000}},
                                nlohmann::json{{"wait_ms", 3200}}, j.DumpStep("died"),
                                nlohmann::json{{"tap", "DiedView:NoThanksBtn"}}, j.DumpStep("confirm"),
                                nlohmann::json{{"wait_ms", 500}}, nlohmann::json{{"tap", "DiedView:NoThanksBtn"}},
                                j.DumpStep("lost")})
        lose.push_back(step);
    BackFromResults(lose, false);
    lose.push_back(j.DumpStep("back"));
    ASSERT_NE(j.LegUntilABomb("lose", lose), 0) << j.out;
    const nlohmann::json firstBomb = j.Dump("firstBomb"), explained = j.Dump("explained"), died = j.Dump("died"),
                         confirm = j.Dump("confirm"), lost = j.Dump("lost"), back = j.Dump("back");
    EXPECT_EQ(firstBomb["state"], "Pause");
    EXPECT_EQ(firstBomb["health"], 3);  // the first bomb costs nothing
    EXPECT_EQ(explained["state"], "BlockRun");
    EXPECT_FALSE(Open(explained, "FirstDiedView"));
    EXPECT_EQ(died["state"], "Died");
    EXPECT_TRUE(died["died"]["noThanks"]);
    EXPECT_TRUE(confirm["died"]["confirm"]);
    EXPECT_TRUE(Open(lost, "AccountsView"));
    EXPECT_FALSE(Open(lost, "DiedView"));
    const nlohmann::json firstResults = j.Dump("firstResults");
    EXPECT_EQ(firstResults["coins"], coins - 300 + firstResults["results"]["coinsPaid"].get<int>());
    EXPECT_EQ(lost["coins"], firstResults["coins"].get<int>() + lost["results"]["coinsPaid"].get<int>());
    EXPECT_TRUE(Open(back, "SongView"));
    EXPECT_FALSE(Open(back, "GradeView"));  // declined today already

    // A restart on the same data directory keeps what the journey earned and bought.
    ASSERT_EQ(j.Leg("restart", {{{"wait_for", {{"screen", "SongView"}, {"open", true}}}, {"timeout_ms", 5000}},
                                j.DumpStep("restart")}),
              0)
        << j.out;
    const nlohmann::json again = j.Dump("restart");
    EXPECT_EQ(again["coins"], lost["coins"]);
    std::vector<int> songs;
    for (const auto& s : again["songs"]) songs.push_back(s["songID"]);
    EXPECT_EQ(songs, (std::vector<int>{2015, 2016, 2023}));
    EXPECT_EQ(Song(again, 2015)["Stars"], 0);  // the tutorial's song
    EXPECT_EQ(Song(again, 2016), Song(rich, 2016));
    EXPECT_EQ(Song(again, 2023)["Stars"], std::max(firstResults["stars"].get<int>(), lost["stars"].get<int>()));
    EXPECT_EQ(Song(again, 2023)["topScore"], std::max(firstResults["score"].get<int>(), lost["score"].get<int>()));
    EXPECT_EQ(Row(again, 2023)["button"], "Play");
    const nlohmann::json record = Read(j.data / "json/userData.json");
    EXPECT_EQ(record["FirstDied"], 1);
    EXPECT_EQ(record["FirstLogic"], 1);
}
