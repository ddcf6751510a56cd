// A player's journey, headless, on the launcher (first start, the tutorial, two runs, a song
// bought, a death), with the game's bundled collector: the store then holds exactly the
// events the game sent, with their prefixes, and the dashboard shows them in a real browser.
// The same first leg against a collector on PostgreSQL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/gfx/picture.h"
#include "libs/collector/collector.h"
#include "tests/libs/collector/pg_cluster.h"
#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::RunLauncher;
using testing_support::TempDir;

json WaitScreen(const std::string& screen, int ms) {
    return {{"wait_for", {{"screen", screen}, {"open", true}}}, {"timeout_ms", ms}};
}
json WaitState(const std::string& state, int ms) { return {{"wait_for", {{"state", state}}}, {"timeout_ms", ms}}; }
json Tap(const std::string& path) { return {{"tap", path}}; }
json WaitMs(int ms) { return {{"wait_ms", ms}}; }

const std::string kList = "SongView:SongList/Viewport/Content/";

void BackFromResults(json& steps, bool ratePrompt) {
    steps.push_back(WaitScreen("AccountsView", 120000));
    steps.push_back(WaitState("Wind", 5000));
    steps.push_back(Tap("AccountsView:bottom/RewardBtn"));
    steps.push_back(WaitScreen("SongView", 5000));
    if (ratePrompt) steps.push_back(Tap("GradeView:No"));
}

// The tutorial, then two runs of the song every new player owns.
json FirstLeg() {
    json s = {WaitState("RunWait", 30000), {{"autoplay", true}}};
    BackFromResults(s, false);
    // Leaving the tutorial's results offers the day's gift: the player claims it.
    s.push_back(WaitScreen("SingInView", 5000));
    s.push_back(WaitMs(500));
    s.push_back(Tap("SingInView:Claim"));
    s.push_back({{"wait_for", {{"screen", "SingInView"}, {"open", false}}}, {"timeout_ms", 5000}});
    s.push_back(WaitMs(500));
    for (int run = 0; run < 2; ++run) {
        s.push_back(Tap(kList + "#1/PlayBtn"));
        s.push_back(WaitState("RunWait", 30000));
        s.push_back({{"autoplay", true}});
        BackFromResults(s, run == 0);
    }
    return s;
}

struct Journey {
    TempDir t;
    fs::path data = t.path() / "data";
    // No house advertisement holds a run's end here: the journey counts the game's own events.
    json settings = {{"adsFillPercent", 0}};
    std::string out;
    std::map<std::string, int> sent;  // every event name the legs sent, counted

    int Leg(const std::string& name, const json& steps, const std::string& extra = "") {
        const fs::path script = t.path() / (name + ".json"), dump = t.path() / (name + ".dump.json");
        std::ofstream(script) << steps.dump();
        std::ofstream(t.path() / "settings.json") << settings.dump();
        const auto p =
            RunLauncher("--headless --settings " + (t.path() / "settings.json").string() + " --data-dir " +
                        data.string() + " --script " + script.string() + " --dump " + dump.string() + " " + extra);
        out = p.out;
        return p.status;
    }
    void Count(const std::string& name) {
        std::ifstream in(t.path() / (name + ".dump.json"));
        const json d = json::parse(in, nullptr, false);
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d.value("analyticsHeld", -1), 0) << name;
        for (const auto& n : d["analytics"]) ++sent[n.get<std::string>()];
    }
    // A leg whose run must meet a bomb: seed after seed, each from the data as it stood.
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
};

std::map<std::string, int> Stored(collector::EventStore& store) {
    std::map<std::string, int> m;
    for (const auto& c : store.PerName()) m[c.key] = static_cast<int>(c.count);
    return m;
}

// Pixels of exactly this colour.
int Pixels(const eng::gfx::Picture& p, int r, int g, int b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        if (std::abs(p.rgba[i] - r) <= 2 && std::abs(p.rgba[i + 1] - g) <= 2 && std::abs(p.rgba[i + 2] - b) <= 2) ++n;
    return n;
}

// The first row holding this colour, or -1.
int FirstRow(const eng::gfx::Picture& p, int r, int g, int b) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* q = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            if (std::abs(q[0] - r) <= 2 && std::abs(q[1] - g) <= 2 && std::abs(q[2] - b) <= 2) return y;
        }
    return -1;
}

// Headless Chromium's picture of a page, with nothing of the browser's own going out.
bool Screenshot(const std::string& url, const fs::path& png, const fs::path& profile, std::string* log) {
    fs::create_directories(profile);
    std::string cmd =
        "chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --hide-scrollbars --window-size=1280,2200 "
        "--user-data-dir=" +
        profile.string();
    if (::geteuid() == 0) cmd += " --no-sandbox";  // the sandbox refuses to run as root
    cmd += " --screenshot=" + png.string() + " " + url + " > " + (profile / "chromium.log").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    *log = eng::ReadFile(profile / "chromium.log").value_or("");
    return rc == 0 && fs::exists(png);
}

}  // namespace

TEST(AnalyticsJourney, TheDashboardCountsWhatTheGameSent) {
    Journey j;
    ASSERT_EQ(j.Leg("first", FirstLeg()), 0) << j.out;
    j.Count("first");

    // Buy the 300-coin song (it starts at once); its run meets the first bomb, which only
    // explains bombs, and goes on to its results.
    const std::string row = kList + "#3";
    json buy = {WaitScreen("SongView", 5000), Tap(row + "/BuyGoldBtn"),           WaitState("RunWait", 30000),
                {{"autoplay", true}},         WaitScreen("FirstDiedView", 62000), WaitMs(300),
                Tap("FirstDiedView:Continue")};
    BackFromResults(buy, false);
    ASSERT_NE(j.LegWithABomb("buy", buy), 0) << j.out;
    j.Count("buy");

    // Again: a bomb kills, the revive is declined.
    json lose = {
        WaitScreen("SongView", 5000),  Tap(row + "/PlayBtn"), WaitState("RunWait", 30000), {{"autoplay", true}},
        WaitScreen("DiedView", 62000), WaitMs(3200),          Tap("DiedView:NoThanksBtn"), WaitMs(500),
        Tap("DiedView:NoThanksBtn")};
    BackFromResults(lose, false);
    ASSERT_NE(j.LegWithABomb("lose", lose), 0) << j.out;
    j.Count("lose");

    std::string error;
    auto store = collector::OpenSqlite((j.data / "analytics/events.db").string(), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(Stored(*store), j.sent);
    EXPECT_EQ(eng::ReadFile(j.data / "analytics/queue.jsonl").value_or("?"), "");
    // The names and prefixes of a first day in the stored-default group.
    for (const char* name :
         {"Version100", "Version100_New", "SuccesTest_________________________", "New_Undefined_Lose_001ToPlay",
          "New_Undefined_Lose_001StartPlaying", "New_Undefined_Song_2015PlayCount", "New_Undefined_Lose_001EnterCheck",
          "New_Undefined_Lose_001LeaveCheck", "New_Undefined_Song_2016PlayCount", "New_Undefined_Song_002Play2016",
          "New_Undefined_Lose_003Check3Stars", "New_Undefined_Retention_Finish001", "New_Undefined_Song_2023PlayCount",
          "New_Undefined_Revive_Trigger", "New_Undefined_Lose_005TriggerRevive", "New_Undefined_Shop_StartEquip2016",
          "New_Undefined_Shop_FinishEquip2016"})
        EXPECT_GE(j.sent[name], 1) << name;

    // The page, drawn by the collector over the journey's store, in a real browser.
    collector::CollectorServer server({(j.data / "analytics/events.db").string(), "", "127.0.0.1", 0});
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::string page = server.collector()->Dashboard().body;
    EXPECT_NE(page.find("New_Undefined_Revive_Trigger"), std::string::npos);
    EXPECT_NE(page.find("song 2023"), std::string::npos);
    const fs::path png = j.t.path() / "dashboard.png";
    std::string log;
    ASSERT_TRUE(Screenshot(server.baseUrl() + "dashboard", png, j.t.path() / "profile", &log)) << log;
    eng::gfx::Picture shot;
    ASSERT_TRUE(eng::gfx::ReadPng(png.string(), &shot, &error)) << error;
    EXPECT_EQ(shot.width, 1280);
    // Each chart's colour is drawn, in the page's order: the lines and name bars (blue), the
    // funnel (orange), the deaths (pink) and the revives' absence aside.
    const int blue = FirstRow(shot, 0x3b, 0x7d, 0xd8), orange = FirstRow(shot, 0xe8, 0x74, 0x3b),
              pink = FirstRow(shot, 0xed, 0x4a, 0x7b);
    EXPECT_GT(Pixels(shot, 0x3b, 0x7d, 0xd8), 5000);
    EXPECT_GT(Pixels(shot, 0xe8, 0x74, 0x3b), 2000);
    EXPECT_GT(Pixels(shot, 0xed, 0x4a, 0x7b), 500);
    EXPECT_GE(blue, 0);
    EXPECT_LT(blue, orange);
    EXPECT_LT(orange, pink);
    if (const char* keep = std::getenv("LANESHOT_DASHBOARD_PNG"))
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
}

TEST(AnalyticsJourney, TheSameOnPostgreSQL) {
    pg_test::Cluster pg;
    ASSERT_TRUE(pg.ok()) << pg.error();
    collector::CollectorServer server({pg.url(), "studio-token", "127.0.0.1", 0});
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    Journey j;
    j.settings["analyticsUrl"] = server.eventsUrl();
    j.settings["analyticsToken"] = "studio-token";
    ASSERT_EQ(j.Leg("first", FirstLeg()), 0) << j.out;
    j.Count("first");
    EXPECT_EQ(Stored(server.collector()->store()), j.sent);
    EXPECT_GE(j.sent["New_Undefined_Lose_003EnterCheck"], 1);
}
