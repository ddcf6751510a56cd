// The autoplay command end to end: the bot plays whole runs through the real input path and
// the run reports say what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "libs/songserver/song_server.h"
#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunLauncher;
using testing_support::TempDir;

struct RunResult {
    int status = -1;
    std::string out;
    nlohmann::json report;
};

// A returning player: the tutorial is done and the first bomb has been explained. In the
// expert group the song given has had its three-star run, so the picker offers its expert mode.
void ReturningPlayer(const fs::path& dataDir, int expertMd = 99, int expertSong = 2016) {
    fs::create_directories(dataDir / "json");
    nlohmann::json user{{"FirstLogic", 1}, {"FirstMiss", 1}, {"FirstDied", 1}, {"ExpertMd", expertMd}};
    if (expertMd == 1)
        user["songDatas"] = {{{"songID", expertSong}, {"Stars", 3}, {"topScore", 0}, {"difficultyModle", 1}}};
    std::ofstream(dataDir / "json/userData.json") << user.dump();
}

RunResult Autoplay(const TempDir& t, const std::string& args, const std::string& extra = "") {
    const fs::path report = t.path() / "report.json";
    fs::remove(report);
    RunResult r;
    // Settings of its own, so no warning about a missing default file joins the output.
    const fs::path settings = t.path() / "settings.json";
    if (!fs::exists(settings)) std::ofstream(settings) << "{}";
    const std::string withSettings =
        extra.find("--settings") == std::string::npos ? " --settings " + settings.string() : "";
    const auto p = RunLauncher("--headless --data-dir " + (t.path() / "data").string() + " --report " +
                               report.string() + withSettings + " --autoplay " + args + " " + extra);
    r.status = p.status;
    r.out = p.out;
    std::ifstream in(report);
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        r.report = nlohmann::json::parse(ss.str(), nullptr, false);
    }
    return r;
}

std::vector<std::string> States(const nlohmann::json& report) {
    std::vector<std::string> s;
    for (const auto& v : report["states"]) s.push_back(v.get<std::string>());
    return s;
}

void ExpectPerfectRun(const RunResult& r) {
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json& j = r.report;
    EXPECT_EQ(j["result"], "finished");
    EXPECT_GT(j["blocksSpawned"].get<int>(), 0);
    EXPECT_EQ(j["misses"], 0);
    EXPECT_EQ(j["hits"].get<int>(), j["blocksSpawned"].get<int>() + j["tailPieces"].get<int>()) << j.dump();
    EXPECT_EQ(j["bombsStruck"], 0);
    EXPECT_EQ(j["maxCombo"], j["hits"]);  // no miss ever reset it
    EXPECT_EQ(j["stars"], 3);
    EXPECT_EQ(j["coinsHit"], 50);
    // A new record has no remote coin formula: coins hit + 30 a star.
    EXPECT_EQ(j["coinsPaid"].get<int>(), j["coinsHit"].get<int>() + 3 * 30);
    EXPECT_LT(j["hitOffsetMs"]["p95"].get<double>(), 120);
    const auto states = States(j);
    const std::vector<std::string> road = {"GameReady", "RunWait", "BlockRun", "GoldRun", "Wind"};
    ASSERT_GE(states.size(), road.size());
    EXPECT_TRUE(std::equal(road.begin(), road.end(), states.begin())) << j["states"].dump();
}

}  // namespace

TEST(Autoplay, ThePerfectBotStrikesEveryBlockOfAPackedSongAndEarnsThreeStars) {
    TempDir t;  // an empty data directory
    const RunResult r = Autoplay(t, "2016 --bot perfect");
    ExpectPerfectRun(r);
    EXPECT_EQ(r.report["song"], 2016);
    EXPECT_EQ(r.report["mode"], "short");
    EXPECT_EQ(r.report["bot"], "perfect");
    EXPECT_EQ(r.report["tutorial"], true);  // a first launch plays by the tutorial's rules
    EXPECT_EQ(r.report["runLengthMs"], 75000 - 500);
    // The same seed gives the same report, wall time aside (on another empty data directory:
    // the first run's results finished the tutorial in this one).
    TempDir t2;
    const RunResult again = Autoplay(t2, "2016 --bot perfect");
    ASSERT_EQ(again.status, 0) << again.out;
    nlohmann::json a = r.report, b = again.report;
    a.erase("wallSeconds");
    b.erase("wallSeconds");
    EXPECT_EQ(a, b);
}

TEST(Autoplay, ThePerfectBotClearsTheFullSongAndTheExpertModeWithoutABomb) {
    for (const std::string mode : {"--mode long", "--mode long --expert"}) {
        SCOPED_TRACE(mode);
        TempDir t;
        ReturningPlayer(t.path() / "data", 1);
        const RunResult r = Autoplay(t, "2016 --bot perfect " + mode);
        ExpectPerfectRun(r);
        EXPECT_EQ(r.report["mode"], "long");
        EXPECT_EQ(r.report["tutorial"], false);
        EXPECT_GT(r.report["runLengthMs"].get<int>(), 60000);
        if (mode.find("expert") != std::string::npos) {
            EXPECT_EQ(r.report["expert"], true);
            EXPECT_GT(r.report["bombsSpawned"].get<int>(), 5);
            EXPECT_GT(r.report["movingBlocks"].get<int>(), 0);
        }
    }
}

// Runs where a hit's recoil pulled the tip back onto a bomb it had already passed.
TEST(Autoplay, ThePerfectBotKeepsClearOfBombsBehindTheTip) {
    for (const auto& [song, seed] : {std::pair{2016, 2}, std::pair{3010, 1}}) {
        const std::string run = std::to_string(song) + " --mode long --expert --seed " + std::to_string(seed);
        SCOPED_TRACE(run);
        TempDir t;
        ReturningPlayer(t.path() / "data", 1, song);
        ExpectPerfectRun(Autoplay(t, run + " --bot perfect"));
    }
}

// A long note just before the end of a short run trails pieces that arrive in the coin run,
// where only coins are struck: they count as misses after the song, and only they do.
TEST(Autoplay, TailsArrivingAfterTheSongAreTheOnlyMissesOfThePerfectBot) {
    TempDir t;
    ReturningPlayer(t.path() / "data");
    {
        // 3006 is unlocked by an advertisement: this player has it, so its row shows Play.
        const fs::path f = t.path() / "data/json/userData.json";
        nlohmann::json user = nlohmann::json::parse(std::ifstream(f));
        user["songDatas"] = {{{"songID", 2015}}, {{"songID", 2016}}, {{"songID", 3006}}};
        std::ofstream(f) << user.dump();
    }
    const RunResult r = Autoplay(t, "3006 --bot perfect");
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json& j = r.report;
    EXPECT_EQ(j["result"], "finished");
    EXPECT_GT(j["missesAfterSong"].get<int>(), 0);
    EXPECT_EQ(j["misses"], j["missesAfterSong"]);
    EXPECT_EQ(j["hits"].get<int>() + j["missesAfterSong"].get<int>(),
              j["blocksSpawned"].get<int>() + j["tailPieces"].get<int>());
    EXPECT_EQ(j["stars"], 3);
}

TEST(Autoplay, ThePoorBotMissesResetsItsComboAndDiesOnABomb) {
    TempDir t;
    ReturningPlayer(t.path() / "data", 1);
    const RunResult r = Autoplay(t, "2016 --bot poor --mode long --expert", "--seed 3");
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json& j = r.report;
    EXPECT_EQ(j["result"], "died");
    EXPECT_EQ(j["bot"], "poor");
    EXPECT_GT(j["misses"].get<int>(), 0);
    EXPECT_LT(j["maxCombo"].get<int>(), j["hits"].get<int>());
    EXPECT_EQ(j["bombsStruck"], 1);
    const std::vector<std::string> states = States(j);
    const auto died = std::find(states.begin(), states.end(), "Died");
    ASSERT_NE(died, states.end());
    EXPECT_NE(std::find(died, states.end(), "Account"), states.end());  // the countdown ran out: the results
    EXPECT_TRUE(j["results"].get<bool>());
}

TEST(Autoplay, AGoodBotMissesAFewButFinishes) {
    TempDir t;
    ReturningPlayer(t.path() / "data");
    const RunResult r = Autoplay(t, "2016 --bot good");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.report["result"], "finished");
    EXPECT_GT(r.report["misses"].get<int>(), 0);
    EXPECT_LT(r.report["misses"].get<int>(), r.report["blocksSpawned"].get<int>() / 5);
}

TEST(Autoplay, ASongOfTheServerIsFetchedFirst) {
    TempDir t;  // no song server configured: the bundled one serves the song set
    const RunResult r = Autoplay(t, "3001 --bot perfect");
    ExpectPerfectRun(r);
    EXPECT_TRUE(fs::exists(t.path() / "data/mp3/3001.mp3"));
    // A cached copy cut short fails the check a download passes: it is fetched again whole.
    const auto whole = fs::file_size(t.path() / "data/mp3/3001.mp3");
    fs::resize_file(t.path() / "data/mp3/3001.mp3", 3000);
    const RunResult again = Autoplay(t, "3001 --bot perfect");
    ExpectPerfectRun(again);
    EXPECT_NE(again.out.find("cannot be used"), std::string::npos) << again.out;
    EXPECT_EQ(fs::file_size(t.path() / "data/mp3/3001.mp3"), whole);
}

// A headless frame takes no time, so a slow answer lasts many frames: the run still starts.
TEST(Autoplay, ASlowSongServerIsWaitedFor) {
    TempDir t;
    songserver::Options o;
    o.root = testing_support::AssetsDir().parent_path() / "songserver";
    o.key = "slowslow";
    o.files.delayMs = 1500;
    songserver::SongServer server(o);
    std::string err;
    ASSERT_TRUE(server.Start(&err)) << err;
    std::ofstream(t.path() / "s.json") << nlohmann::json{
        {"songServerBaseUrl", server.baseUrl()},
        {"signingKey", o.key},
        {"timeServiceUrl", server.timeUrl()}}.dump();
    ExpectPerfectRun(Autoplay(t, "3001 --bot perfect", "--settings " + (t.path() / "s.json").string()));
}

// A fetch lasts as long as the server takes, so the run starts later on the game clock than
// with the song cached, and only the first run answers the expert mode's first-time
// explanation before its start: the seed alone decides the run all the same.
TEST(Autoplay, AFetchedSongPlaysAsTheCachedOneDoes) {
    TempDir t;
    ReturningPlayer(t.path() / "data", 1, 3010);
    songserver::Options o;
    o.root = testing_support::AssetsDir().parent_path() / "songserver";
    o.key = "slowslow";
    o.files.delayMs = 700;
    songserver::SongServer server(o);
    std::string err;
    ASSERT_TRUE(server.Start(&err)) << err;
    std::ofstream(t.path() / "s.json") << nlohmann::json{
        {"songServerBaseUrl", server.baseUrl()},
        {"signingKey", o.key},
        {"timeServiceUrl", server.timeUrl()}}.dump();
    const std::string run = "3010 --bot perfect --mode long --expert --seed 1";
    const std::string settings = "--settings " + (t.path() / "s.json").string();
    const RunResult fetched = Autoplay(t, run, settings);
    ASSERT_EQ(fetched.status, 0) << fetched.out;
    ASSERT_TRUE(fs::exists(t.path() / "data/mp3/3010.mp3"));
    const RunResult cached = Autoplay(t, run, settings);
    ASSERT_EQ(cached.status, 0) << cached.out;
    nlohmann::json a = fetched.report, b = cached.report;
    a.erase("wallSeconds");
    b.erase("wallSeconds");
    EXPECT_EQ(a, b);
}

TEST(Autoplay, BadSongsAndMissingMusic) {
    TempDir t;
    // Not in the song table: one line, exit 2, no report.
    RunResult r = Autoplay(t, "424242");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("424242"), std::string::npos);
    EXPECT_TRUE(r.report.is_null());
    for (const char* bad : {"x", "2016 --bot lucky", "2016 --mode medium"}) {
        r = Autoplay(t, bad);
        EXPECT_EQ(r.status, 2) << bad << r.out;
    }
    // A song whose music cannot be had (the server is down, nothing cached): the loading
    // dialog's failure, a failed report, exit 1.
    std::ofstream(t.path() / "s.json") << R"({"songServerBaseUrl": "http://127.0.0.1:1/"})";
    r = Autoplay(t, "3001", "--settings " + (t.path() / "s.json").string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.report["result"], "failed");
    EXPECT_EQ(r.report["hits"], 0);
}

// A weapon record the table cannot serve (an unknown equipped weapon, no owned weapon, an
// empty weapon table) falls back to a weapon that can be used, with a warning: the run starts.
TEST(Autoplay, AnUnusableWeaponRecordFallsBackAndTheRunStarts) {
    const struct {
        const char* what;
        const char* equip;  // equip.json
        bool emptyTable;
    } cases[] = {{"unknown equipped weapon",
                  R"({"equipID": 999, "equipDatas": [{"id": 999, "isGet": 1}, {"id": 2, "isGet": 1}]})", false},
                 {"no owned weapon", R"({"equipID": 2016, "equipDatas": [{"id": 2016, "isGet": 0}]})", false},
                 {"empty weapon table", R"({"equipID": 2016, "equipDatas": [{"id": 2016, "isGet": 1}]})", true}};
    for (const auto& c : cases) {
        TempDir t;
        ReturningPlayer(t.path() / "data");
        std::ofstream(t.path() / "data/json/equip.json") << c.equip;
        const fs::path overlay = t.path() / "overlay";
        fs::create_directories(overlay / "Resources/csv");
        if (c.emptyTable)
            std::ofstream(overlay / "Resources/csv/equip_list.csv")
                << "id,type,quality,icon,name,describe,unlock,cost,soundName\n";
        const RunResult r = Autoplay(t, "2016 --bot perfect", "--resources-overlay " + overlay.string());
        EXPECT_EQ(r.status, 0) << c.what << r.out;
        EXPECT_EQ(r.report["result"], "finished") << c.what;
        EXPECT_NE(r.out.find("warning"), std::string::npos) << c.what << r.out;
    }
}

// A beat map that cannot be read does not start a run: no empty run that pays three stars,
// but a failed report, exit 1, and a line naming the map and what is wrong with it.
TEST(Autoplay, ABrokenBeatMapFailsTheRun) {
    const struct {
        const char* what;
        const char* text;
        const char* said;
    } cases[] = {
        {"empty", "", "not a beat map"},
        {"cut short", R"({"id": 2016, "chapters": [{"bpm": 120, "periods": [{"main": "c1[J],c)", "not a beat map"},
        {"no tempo", R"({"id": 2016, "chapters": [{"periods": [{"main": "c1[J],C-99[J]"}]}]})", "no tempo"}};
    for (const auto& c : cases) {
        TempDir t;
        ReturningPlayer(t.path() / "data");
        const fs::path overlay = t.path() / "overlay";
        fs::create_directories(overlay / "Resources/Json/song");
        std::ofstream(overlay / "Resources/Json/song/2016_all.json") << c.text;
        const RunResult r = Autoplay(t, "2016 --bot perfect", "--resources-overlay " + overlay.string());
        EXPECT_EQ(r.status, 1) << c.what << r.out;
        EXPECT_EQ(r.report["result"], "failed") << c.what;
        EXPECT_EQ(r.report["coinsPaid"], 0) << c.what;
        EXPECT_EQ(r.report["stars"], 0) << c.what;
        EXPECT_NE(r.out.find(std::string("beat map Json/song/2016_all: ") + c.said), std::string::npos)
            << c.what << r.out;
        std::ifstream user(t.path() / "data/json/userData.json");
        EXPECT_EQ(nlohmann::json::parse(user).value("goldCount", 0), 0) << c.what;
    }
}

TEST(Autoplay, AScriptHandsTheWaitingRunToTheBot) {
    TempDir t;  // a first launch: the tutorial's song is made ready by itself
    const fs::path dump = t.path() / "dump.json";
    std::ofstream(t.path() / "script.json")
        << nlohmann::json::array(
               {{{"wait_ms", 7000}}, {{"autoplay", true}}, {{"wait_ms", 90000}}, {{"dump", dump.string()}}})
               .dump();
    std::ofstream(t.path() / "settings.json") << "{}";
    const auto p =
        RunLauncher("--headless --bot perfect --data-dir " + (t.path() / "data").string() + " --settings " +
                    (t.path() / "settings.json").string() + " --script " + (t.path() / "script.json").string());
    ASSERT_EQ(p.status, 0) << p.out;
    std::ifstream in(dump);
    const nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(d["state"], "Wind");  // past the coin run and the gun's exit
    EXPECT_EQ(d["stars"], 3);
    EXPECT_EQ(d["hitGold"], 50);
    EXPECT_GT(d["score"].get<int>(), 0);
}
