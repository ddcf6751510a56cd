// A player's journey through the real game, headless, by scripts on the launcher (taps through
// hit testing, the bot through the touch input, songs and previews from the bundled song server
// on 127.0.0.1), each leg a launch of the game on the same data directory:
// 1. first start → the tutorial run with the bot → its results → the main menu; the tutorial
//    pays at most 140 coins and the cheapest song costs 250, so two runs of a free song earn
//    the 300 of the song bought next;
// 2. preview that song → buy it with coins, which starts it → the bot plays it, taking bombs:
//    the first bomb of a life only explains bombs → the run's results → the main menu;
// 3. play it again → a bomb → the death dialog → decline the revive (twice: the first only
//    asks for confirmation) → the results → the main menu;
// 4. a restart, whose dump keeps the coins, the songs, their stars and top scores.
// A new player's run brings a bomb about one time in three (one in eleven chances every
// twenty-odd blocks), so legs 2 and 3 are each run with the first seed whose run meets one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::RunLauncher;
using testing_support::TempDir;

json Read(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return json::parse(ss.str(), nullptr, false);
}

struct Journey {
    TempDir t;
    fs::path data = t.path() / "data";
    std::string out;

    // Launches the game on the journey's data directory with a script.
    int Leg(const std::string& name, const json& steps, const std::string& extra = "") {
        const fs::path script = t.path() / (name + ".json");
        std::ofstream(script) << steps.dump();
        // No advertisement fills here: the journeys through advertisements are their own.
        std::ofstream(t.path() / "settings.json") << R"({"adsFillPercent": 0})";
        const auto p = RunLauncher("--headless --settings " + (t.path() / "settings.json").string() + " --data-dir " +
                                   data.string() + " --script " + script.string() + " " + extra);
        out = p.out;
        return p.status;
    }
    // A leg played by the bot that takes every bomb, from the data as it stood before the leg,
    // with seed after seed until its run meets a bomb (the script's waits hold). Returns the
    // seed, or 0.
    int LegWithABomb(const std::string& name, const json& steps) {
        const fs::path before = t.path() / "before";
        fs::remove_all(before);
        fs::copy(data, before, fs::copy_options::recursive);
        for (int seed = 1; seed <= 20; ++seed) {
            fs::remove_all(data);
            fs::copy(before, data, fs::copy_options::recursive);
            if (Leg(name, steps, "--bot reckless --seed " + std::to_string(seed)) == 0) return seed;
        }
        return 0;
    }
    json Dump(const std::string& name) { return Read(t.path() / (name + ".dump.json")); }
    json DumpStep(const std::string& name) { return {{"dump", (t.path() / (name + ".dump.json")).string()}}; }
};

json WaitScreen(const std::string& screen, int ms) {
    return {{"wait_for", {{"screen", screen}, {"open", true}}}, {"timeout_ms", ms}};
}
json WaitState(const std::string& state, int ms) { return {{"wait_for", {{"state", state}}}, {"timeout_ms", ms}}; }
json Tap(const std::string& path) { return {{"tap", path}}; }
json WaitMs(int ms) { return {{"wait_ms", ms}}; }

bool Open(const json& dump, const std::string& screen) {
    for (const auto& s : dump["screens"])
        if (s["name"] == screen) return s["open"];
    return false;
}

json Row(const json& dump, int song) {
    for (const auto& r : dump["menu"]["songList"]["main"])
        if (r["songID"] == song) return r;
    return nullptr;
}

json Song(const json& dump, int song) {
    for (const auto& s : dump["songs"])
        if (s["songID"] == song) return s;
    return nullptr;
}

// From a run's results back to the song list: the coins land, the player collects, and
// declines the rate prompt when it comes (once a day).
void BackFromResults(json& steps, bool ratePrompt) {
    steps.push_back(WaitScreen("AccountsView", 120000));
    steps.push_back(WaitState("Wind", 5000));  // the coins have landed
    steps.push_back(Tap("AccountsView:bottom/RewardBtn"));
    steps.push_back(WaitScreen("SongView", 5000));
    if (ratePrompt) steps.push_back(Tap("GradeView:No"));
}

}  // namespace

TEST(Journey, FirstStartToResultsBuyDeclineTheReviveAndRestart) {
    Journey j;
    const std::string list = "SongView:SongList/Viewport/Content/";
    const std::string owned = list + "#1";  // 2016, which every new player owns
    const std::string row = list + "#3";    // 2023, 300 coins
    constexpr int kPrice = 300;
    constexpr int kRunMs = 62000;  // the short run is 60 s: a bomb comes in that time or never

    // 1. First start: the tutorial run instead of the menu; the bot plays it, its results pay,
    // collecting them opens the menu. Then two perfect runs of the owned song.
    json first = {WaitState("RunWait", 30000),
                  j.DumpStep("ready"),
                  {{"autoplay", true}},
                  WaitScreen("AccountsView", 120000),
                  j.DumpStep("tutorialResults")};
    BackFromResults(first, false);
    // Leaving the tutorial's results offers the day's gift: the player claims it.
    first.push_back(WaitScreen("SingInView", 5000));
    first.push_back(j.DumpStep("signIn"));
    first.push_back(WaitMs(500));
    first.push_back(Tap("SingInView:Claim"));
    first.push_back({{"wait_for", {{"screen", "SingInView"}, {"open", false}}}, {"timeout_ms", 5000}});
    first.push_back(WaitMs(500));
    first.push_back(j.DumpStep("menu"));
    for (int run = 0; run < 2; ++run) {
        first.push_back(Tap(owned + "/PlayBtn"));
        first.push_back(WaitState("RunWait", 30000));
        first.push_back({{"autoplay", true}});
        BackFromResults(first, run == 0);
    }
    first.push_back(j.DumpStep("rich"));
    ASSERT_EQ(j.Leg("first", first), 0) << j.out;
    const json ready = j.Dump("ready"), tutorialResults = j.Dump("tutorialResults"), menu = j.Dump("menu"),
               rich = j.Dump("rich");
    EXPECT_FALSE(Open(ready, "MainView"));  // opened at start-up and closed for the tutorial
    EXPECT_TRUE(Open(ready, "GameRunView"));
    const int tutorialPay = tutorialResults["results"]["coinsPaid"];
    EXPECT_GT(tutorialPay, 0);
    EXPECT_EQ(tutorialResults["stars"], 3);
    EXPECT_EQ(tutorialResults["results"]["stars"], 0);    // the tutorial earns no stars
    EXPECT_FALSE(tutorialResults["results"]["restart"]);  // nor a restart
    EXPECT_EQ(tutorialResults["coins"], tutorialPay);
    EXPECT_TRUE(Open(menu, "MainView"));
    EXPECT_FALSE(Open(menu, "AccountsView"));
    EXPECT_EQ(j.Dump("signIn")["signIn"]["canSignIn"], true);
    EXPECT_EQ(menu["signIn"]["day"], 1);
    EXPECT_EQ(menu["signIn"]["canSignIn"], false);
    EXPECT_EQ(menu["coins"], tutorialPay + 50);
    EXPECT_EQ(menu["menu"]["main"]["coinsText"], std::to_string(tutorialPay + 50));
    const int coins = rich["coins"];
    ASSERT_GE(coins, kPrice);
    EXPECT_EQ(rich["menu"]["main"]["coinsText"], std::to_string(coins));
    EXPECT_EQ(Song(rich, 2016)["Stars"], 3);
    EXPECT_GT(Song(rich, 2016)["topScore"].get<int>(), 0);
    EXPECT_EQ(Row(rich, 2023)["button"], "Buy");
    EXPECT_EQ(Row(rich, 2023)["price"], kPrice);

    // 2. Preview the song, buy it (it starts at once), play it: the first bomb is explained and
    // the run goes on to its results.
    json buy = {WaitScreen("SongView", 5000),
                Tap(row + "/bg"),
                {{"wait_for", {{"preview", 2023}}}, {"timeout_ms", 10000}},
                j.DumpStep("preview"),
                Tap(row + "/BuyGoldBtn"),
                WaitState("RunWait", 30000),
                j.DumpStep("bought"),
                {{"autoplay", true}},
                WaitScreen("FirstDiedView", kRunMs),
                j.DumpStep("firstBomb"),
                WaitMs(300),
                Tap("FirstDiedView:Continue"),
                j.DumpStep("explained"),
                WaitScreen("AccountsView", 90000),
                j.DumpStep("firstResults")};
    BackFromResults(buy, false);  // declined today already: no rate prompt
    const int buySeed = j.LegWithABomb("buy", buy);
    ASSERT_NE(buySeed, 0) << j.out;
    const json preview = j.Dump("preview"), bought = j.Dump("bought"), firstBomb = j.Dump("firstBomb"),
               explained = j.Dump("explained"), firstResults = j.Dump("firstResults");
    EXPECT_EQ(Row(preview, 2023)["preview"], "Play");
    EXPECT_EQ(bought["coins"], coins - kPrice);
    EXPECT_FALSE(bought["menu"]["preview"]["playing"]);  // the purchase stopped the preview
    EXPECT_TRUE(Open(bought, "GameRunView"));
    EXPECT_EQ(Read(j.data / "json/userData.json")["FirstDied"], 1);
    EXPECT_EQ(firstBomb["state"], "Pause");
    EXPECT_EQ(firstBomb["health"], 3);  // the first bomb costs nothing
    EXPECT_EQ(explained["state"], "BlockRun");
    EXPECT_FALSE(Open(explained, "FirstDiedView"));
    EXPECT_EQ(firstResults["coins"], coins - kPrice + firstResults["results"]["coinsPaid"].get<int>());

    // 3. Play it again: a bomb kills; decline the revive, the results pay, back to the menu.
    json lose = {WaitScreen("SongView", 5000),
                 Tap(row + "/PlayBtn"),
                 WaitState("RunWait", 30000),
                 {{"autoplay", true}},
                 WaitScreen("DiedView", kRunMs),
                 WaitMs(3200),  // the decline button shows from 3 s
                 j.DumpStep("died"),
                 Tap("DiedView:NoThanksBtn"),
                 j.DumpStep("confirm"),
                 WaitMs(500),
                 Tap("DiedView:NoThanksBtn"),
                 j.DumpStep("lost")};
    BackFromResults(lose, false);
    lose.push_back(j.DumpStep("back"));
    const int loseSeed = j.LegWithABomb("lose", lose);
    ASSERT_NE(loseSeed, 0) << j.out;
    const json died = j.Dump("died"), confirm = j.Dump("confirm"), lost = j.Dump("lost"), back = j.Dump("back");
    EXPECT_EQ(died["state"], "Died");
    EXPECT_TRUE(died["died"]["noThanks"]);
    EXPECT_TRUE(confirm["died"]["confirm"]);
    EXPECT_EQ(confirm["state"], "Died");
    EXPECT_TRUE(Open(lost, "AccountsView"));
    EXPECT_FALSE(Open(lost, "DiedView"));
    EXPECT_EQ(lost["coins"], firstResults["coins"].get<int>() + lost["results"]["coinsPaid"].get<int>());
    EXPECT_TRUE(Open(back, "SongView"));
    EXPECT_FALSE(Open(back, "GradeView"));  // declined today already

    // 4. A restart on the same data directory keeps what the journey earned and bought.
    ASSERT_EQ(j.Leg("restart", {WaitScreen("SongView", 5000), j.DumpStep("restart")}), 0) << j.out;
    const json again = j.Dump("restart");
    EXPECT_EQ(again["coins"], lost["coins"]);
    std::vector<int> songs;
    for (const auto& s : again["songs"]) songs.push_back(s["songID"]);
    EXPECT_EQ(songs, (std::vector<int>{2015, 2016, 2023}));
    EXPECT_EQ(Song(again, 2015)["Stars"], 0);  // the tutorial's song
    EXPECT_EQ(Song(again, 2016), Song(rich, 2016));
    EXPECT_EQ(Song(again, 2023)["Stars"], std::max(firstResults["stars"].get<int>(), lost["stars"].get<int>()));
    EXPECT_EQ(Song(again, 2023)["topScore"], std::max(firstResults["score"].get<int>(), lost["score"].get<int>()));
    EXPECT_EQ(Row(again, 2023)["button"], "Play");
    EXPECT_EQ(again["menu"]["main"]["coinsText"], std::to_string(lost["coins"].get<int>()));
    const json record = Read(j.data / "json/userData.json");
    EXPECT_EQ(record["FirstDied"], 1);
    EXPECT_EQ(record["FirstLogic"], 1);
    RecordProperty("seeds", std::to_string(buySeed) + "," + std::to_string(loseSeed));
}
