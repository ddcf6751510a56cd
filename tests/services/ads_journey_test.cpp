// Whole runs through the launcher with the house advertisements and the bundled config server:
// a rollout changes the economy, a dead run is revived, the results are tripled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::RunLauncher;
using testing_support::TempDir;

json ReadJson(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return json::parse(ss.str(), nullptr, false);
}

struct BotRun {
    int status = -1;
    std::string out;
    json report, dump;
};

// A returning player who owns the song, then one bot run with these settings.
BotRun Autoplay(const TempDir& t, int song, const std::string& args, const json& settings) {
    const fs::path data = t.path() / "data";
    fs::create_directories(data / "json");
    std::ofstream(data / "json/userData.json")
        << json{{"FirstLogic", 1},
                {"FirstMiss", 1},
                {"FirstDied", 1},
                {"songDatas", {{{"songID", song}, {"Stars", 0}, {"topScore", 0}, {"difficultyModle", 0}}}}}
               .dump();
    std::ofstream(t.path() / "settings.json") << settings.dump();
    const auto p =
        RunLauncher("--headless --data-dir " + data.string() + " --settings " + (t.path() / "settings.json").string() +
                    " --report " + (t.path() / "report.json").string() + " --dump " +
                    (t.path() / "dump.json").string() + " --autoplay " + std::to_string(song) + " " + args);
    return {p.status, p.out, ReadJson(t.path() / "report.json"), ReadJson(t.path() / "dump.json")};
}

}  // namespace

// A rollout file that puts every player in CoinGt: the run pays by the other formula (coins
// struck, 10 a star and a tenth of the score) instead of 30 a star.
TEST(AdsJourney, ARolloutOfCoinGtChangesWhatARunPays) {
    for (const bool rollout : {true, false}) {
        SCOPED_TRACE(rollout);
        TempDir t;
        json settings = {{"adsFillPercent", 0}};
        if (rollout) {
            std::ofstream(t.path() / "config.json")
                << R"({"CoinGt": {"rollout": [[100, 1]], "else": 0}, "ExpertMd": 0, "EquipEt": 0})";
            settings["remoteConfigFile"] = (t.path() / "config.json").string();
        }
        const BotRun r = Autoplay(t, 2016, "--bot perfect --seed 3", settings);
        ASSERT_EQ(r.status, 0) << r.out;
        const json& j = r.report;
        const int expected = rollout
                                 ? j["coinsHit"].get<int>() + 10 * j["stars"].get<int>() + j["score"].get<int>() / 10
                                 : j["coinsHit"].get<int>() + 30 * j["stars"].get<int>();
        EXPECT_EQ(j["coinsPaid"], expected);
        EXPECT_EQ(r.dump["remote"]["group"], rollout ? "CoinGt" : "Undefined");
        EXPECT_EQ(r.dump["remote"]["fetch"], "success");
    }
}

// The bot takes every bomb: the first death is revived by a house advertisement watched to its
// end, the run goes on, and the results' button triples the coins.
TEST(AdsJourney, ARunRevivedByAnAdvertisementFinishesAndItsCoinsAreTripled) {
    TempDir t;
    const BotRun r = Autoplay(t, 3001, "--bot reckless --seed 1 --revive --triple", {{"adsSeconds", 4}});
    ASSERT_EQ(r.status, 0) << r.out;
    const json& j = r.report;
    EXPECT_TRUE(j["revived"]);
    EXPECT_TRUE(j["tripled"]);
    std::vector<std::string> states = j["states"];
    const auto died = std::find(states.begin(), states.end(), "Died");
    ASSERT_NE(died, states.end());
    EXPECT_EQ(*(died + 1), "AdsWait");
    EXPECT_EQ(*(died + 2), "BlockRun");
    EXPECT_GE(j["bombsStruck"].get<int>(), 1);
    EXPECT_TRUE(j["results"]);
    EXPECT_EQ(r.dump["coins"], 3 * j["coinsPaid"].get<int>());
    EXPECT_EQ(r.dump["ads"]["paid"], json({{"ContinueGame", 1}, {"AccountGold", 1}}));
    EXPECT_EQ(r.dump["ads"]["rewardsEarned"], 2);
}

// With no advertisement to fill, --revive and --triple change nothing: the run dies and
// pays once.
TEST(AdsJourney, WithNoAdvertisementThereIsNoReviveAndNoTriple) {
    TempDir t;
    const BotRun r = Autoplay(t, 3001, "--bot reckless --seed 1 --revive --triple", {{"adsFillPercent", 0}});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(r.report["revived"]);
    EXPECT_FALSE(r.report["tripled"]);
    EXPECT_EQ(r.report["result"], "died");
    EXPECT_EQ(r.dump["coins"], r.report["coinsPaid"]);
    EXPECT_EQ(r.dump["ads"]["viewed"], 0);
}
