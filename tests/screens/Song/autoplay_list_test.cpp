// `laneshot --autoplay SONG` starts from the song's row on the song list: Play for an owned
// song, Buy first with --buy when the coins allow, and a clear reason when it cannot start.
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

// What one launch leaves behind: its exit status, its console output and the two JSON files it was
// told to write.
struct Outcome {
    int status = -1;
    std::string out;
    nlohmann::json report, dump;
};

// Parsing runs with exceptions off, so a missing or malformed file gives a discarded value here
// instead of throwing.
nlohmann::json Read(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

// The args text lands right after --autoplay, so it must begin with the song id; more flags may
// follow it.
Outcome Autoplay(const TempDir& t, int coins, const std::string& args) {
    const fs::path data = t.path() / "data";
    fs::create_directories(data / "json");
    // The temporary stream closes at the end of the statement, so the record is on disk before the
    // launcher starts.
    std::ofstream(data / "json/userData.json")
        << nlohmann::json{{"FirstLogic", 1}, {"FirstMiss", 1}, {"FirstDied", 1}, {"goldCount", coins}}.dump();
    std::ofstream(t.path() / "settings.json") << "{}";
    const auto p = RunLauncher("--headless --settings " + (t.path() / "settings.json").string() + " --data-dir " +
                               data.string() + " --report " + (t.path() / "r.json").string() + " --dump " +
                               (t.path() / "d.json").string() + " --autoplay " + args);
    return {p.status, p.out, Read(t.path() / "r.json"), Read(t.path() / "d.json")};
}

// The dump is const, so indexing cannot add a missing key: it must already hold a songs list.
bool Owns(const nlohmann::json& dump, int song) {
    for (const auto& s : dump["songs"])
        if (s["songID"] == song) return true;
    return false;
}

// A run the bot could not start: it says why, fails, and spends no coin.
Outcome ExpectRefused(int coins, const std::string& args, const std::string& reason) {
    TempDir t;
    Outcome r = Autoplay(t, coins, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
    EXPECT_EQ(r.report["result"], "failed");
    EXPECT_EQ(r.dump["coins"], coins);
    return r;
}

}  // namespace

TEST(AutoplayFromTheList, BuysASongFurtherDownWithExactlyItsPriceAndPlaysIt) {
    TempDir t;
    const Outcome r = Autoplay(t, 600, "3007 --buy --bot perfect");  // row 13, 600 coins, on the server
    // Stops here on a failed launch, before the checks below index into its JSON.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.report["song"], 3007);
    EXPECT_EQ(r.report["result"], "finished");
    EXPECT_EQ(r.dump["coins"], r.report["coinsPaid"]);  // bought with all 600; the results paid the run
    EXPECT_TRUE(r.report["results"].get<bool>());
    EXPECT_TRUE(Owns(r.dump, 3007));
    EXPECT_TRUE(fs::exists(t.path() / "data/mp3/3007.mp3"));
}

TEST(AutoplayFromTheList, ASongItCannotStartEndsWithTheReasonAndNothingPaid) {
    const struct {
        std::string args;
        int coins;
        std::string reason;
    } cases[] = {
        {"2023", 1000, "song 2023 costs 300 coins and is not owned; --buy buys it first"},
        {"2023 --buy", 299, "song 2023 costs 300 coins; the player has 299"},
        {"2037", 0, "song 2037 is unlocked by watching an advertisement, and none is available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = ExpectRefused(c.coins, c.args, c.reason);
        EXPECT_FALSE(Owns(r.dump, std::stoi(c.args)));
    }
    // --buy belongs to --autoplay.
    EXPECT_EQ(RunLauncher("--headless --buy").status, 2);
}

// --weapon and --scene go through the store as a player does: bought with coins when --buy
// allows and the coins reach, then chosen; otherwise the run does not start and says why.
TEST(AutoplayFromTheList, TheStoreOutfitsTheRunOrSaysWhyNot) {
    {
        TempDir t;
        const Outcome r = Autoplay(t, 1100, "2016 --buy --weapon 2001 --scene 1");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.report["result"], "finished");
        EXPECT_EQ(r.report["weapon"], 2001);
        EXPECT_EQ(r.report["scene"], 1);
        EXPECT_EQ(r.dump["coins"], r.report["coinsPaid"]);  // 600 and 500 spent in the store
    }
    const struct {
        std::string args;
        int coins;
        std::string reason;
    } cases[] = {
        {"2016 --weapon 2001", 5000, "weapon 2001 is not owned (add --buy)"},
        {"2016 --buy --weapon 2001", 599, "weapon 2001 costs 600 coins; the player has 599"},
        {"2016 --buy --scene 1", 499, "scene 1 costs 500 coins; the player has 499"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ExpectRefused(c.coins, c.args, c.reason);
    }
}
