// The run's tally on the results screen agrees with the run's report, for a perfect run, a
// poor one and one that died.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as empty text, which, like malformed JSON, parses to a
// discarded value instead of throwing here. The failure then surfaces at the first field the test
// looks up.
nlohmann::json Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

struct Case {
    const char* name;
    const char* args;  // after --autoplay
    const char* user;  // the player's record
};
constexpr const char* kReturning = R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1})";
// Expert mode of the song open: its bombs end the poor bot's run.
constexpr const char* kExpert = R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1, "ExpertMd": 1,
    "songDatas": [{"songID": 2016, "Stars": 3, "topScore": 0, "difficultyModle": 1}]})";
// Each name doubles as the test's suffix and is compared in the test body, so names must stay
// unique, with letters, digits or underscores only.
const Case kCases[] = {
    {"perfect", "2016 --bot perfect", kReturning},
    {"poor", "2016 --bot poor", kReturning},
    {"died", "2016 --bot poor --mode long --expert --seed 3", kExpert},
};

class RunTallyShown : public testing::TestWithParam<Case> {};

TEST_P(RunTallyShown, MatchesTheReport) {
    testing_support::TempDir t;
    fs::create_directories(t.path() / "data/json");
    // The temporary streams close at the end of their statements, so both files are complete on
    // disk before the game starts.
    std::ofstream(t.path() / "data/json/userData.json") << GetParam().user;
    std::ofstream(t.path() / "settings.json") << "{}";
    const fs::path report = t.path() / "report.json", dump = t.path() / "dump.json";
    const auto run =
        testing_support::RunLauncher("--headless --data-dir " + (t.path() / "data").string() + " --settings " +
                                     (t.path() / "settings.json").string() + " --autoplay " + GetParam().args +
                                     " --report " + report.string() + " --dump " + dump.string());
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json r = Read(report), d = Read(dump);
    // Misses counted after the song's end are left out of the tally. With 30 hits, 12 misses and 2
    // of them after the song, the screen must show "Struck 30 of 40", 10 misses and 75.0%.
    const int hits = r["hits"], misses = r["misses"].get<int>() - r["missesAfterSong"].get<int>();
    char accuracy[32];
    // With no hits and no misses the accuracy is 100.0, which also avoids dividing zero by zero.
    std::snprintf(accuracy, sizeof accuracy, "%.1f%%", hits + misses > 0 ? 100.0 * hits / (hits + misses) : 100.0);
    const std::string expected = "Struck " + std::to_string(hits) + " of " + std::to_string(hits + misses) +
                                 " \xC2\xB7 Misses " + std::to_string(misses) + "\nAccuracy " + accuracy +
                                 " \xC2\xB7 Best combo " + std::to_string(r["maxCombo"].get<int>());
    EXPECT_EQ(d["results"]["tally"], expected);
    EXPECT_EQ(d["runTally"]["struck"], hits);
    EXPECT_EQ(d["runTally"]["misses"], misses);
    // Agreement alone would also hold if the bot played badly, so the perfect case pins the value
    // too.
    if (std::string(GetParam().name) == "perfect") {
        EXPECT_NE(expected.find("Accuracy 100.0%"), std::string::npos);
    }
    // Without this, a run that survived would pass as a second poor case.
    if (std::string(GetParam().name) == "died") {
        EXPECT_EQ(r["result"], "died");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunTallyShown, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
