// The autoplay command chooses its mode on the in-run mode picker, as a player does: an
// expert choice the picker does not offer ends the run with the reason.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

TEST(AutoplayPicker, ExpertModeThatThePickerDoesNotOffer) {
    struct Case {
        int expertMd;
        const char* says;
    };
    const Case cases[] = {{99, "no expert choice"}, {1, "expert mode locked"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expertMd);
        testing_support::TempDir t;
        fs::create_directories(t.path() / "data/json");
        std::ofstream(t.path() / "data/json/userData.json")
            << nlohmann::json{{"FirstLogic", 1}, {"FirstMiss", 1}, {"FirstDied", 1}, {"ExpertMd", c.expertMd}}.dump();
        std::ofstream(t.path() / "settings.json") << "{}";
        const fs::path report = t.path() / "report.json";
        const auto r = testing_support::RunLauncher("--headless --data-dir " + (t.path() / "data").string() +
                                                    " --settings " + (t.path() / "settings.json").string() +
                                                    " --report " + report.string() + " --autoplay 2016 --expert");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        std::ifstream in(report);
        const auto j = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(j["result"], "failed");
        EXPECT_EQ(j["blocksSpawned"], 0);
    }
}
