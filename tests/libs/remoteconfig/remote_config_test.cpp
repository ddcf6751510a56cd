// Remote values with percentage rollouts: what a file may say, which share a player falls in,
// and the servers that answer /config.
#include "libs/remoteconfig/remote_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/net/http.h"
#include "tests/support/game_fixture.h"

namespace {

using remoteconfig::Config;

// Distinct, repeatable install ids: 2 gives "install-15838-x". Fixed ids keep the measured shares
// the same from run to run.
std::string Id(int i) { return "install-" + std::to_string(i * 7919) + "-x"; }

// Blocks until the request is done. Completion arrives through Pump, so the loop has to call it;
// Wait keeps it from spinning. Any status but 200 comes back as text such as "status 404", which
// is not JSON and so fails the callers' parse.
std::string Get(const std::string& url) {
    auto r = eng::net::HttpRequest::Get(url);
    r->Send();
    while (!r->isDone()) {
        eng::net::Http::Wait(10);
        eng::net::Http::Pump();
    }
    return r->responseCode() == 200 ? r->body() : "status " + std::to_string(r->responseCode());
}

}  // namespace

// Checks a fragment of the message, not its full wording. The shares 60 and 50 are each in range
// and are refused for their sum, 110.
TEST(Rollout, AFileThatIsNotValidIsRefusedNamingWhatIsWrong) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"not json", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"CoinGt": 1.5})", "key \"CoinGt\": must be an integer"},
        {R"({"CoinGt": "1"})", "key \"CoinGt\": must be an integer"},
        {R"({"CoinGt": {"rollout": [[50, 1]]}})", "\"else\" must be an integer"},
        {R"({"CoinGt": {"rollout": [[50, 1.5]], "else": 0}})", "integer VALUE"},
        {R"({"CoinGt": {"rollout": [[150, 1]], "else": 0}})", "from 0 to 100"},
        {R"({"CoinGt": {"rollout": [[60, 1], [50, 2]], "else": 0}})", "more than 100"},
        {R"({"CoinGt": {"rollout": [[50, 1]], "else": 0, "salt": 3}})", "unknown field \"salt\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(Config::Parse(c.text, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::string why;
    // The counterpart to the refusals: plain values and rollouts mix in one file, and a share may
    // be fractional, as 20.5 is.
    EXPECT_TRUE(Config::Parse(R"({"ExpertMd": 0, "CoinGt": {"rollout": [[30, 1], [20.5, 2]], "else": 0}})", &why))
        << why;
}

// Each share holds its percentage of 10,000 install ids within 2 points, and a player's values
// are the same every time they are asked for.
TEST(Rollout, SharesAreStablePerInstallAndHoldTheirPercentage) {
    const auto c = Config::Parse(R"({"CoinGt": {"rollout": [[30, 1], [25, 2]], "else": 0}, "EquipEt": 7})", nullptr);
    ASSERT_TRUE(c);
    // Indexed by the value a player got: 1 and 2 are the two shares, 0 is "else", which takes the
    // remaining 100 - 30 - 25 = 45 percent.
    int counts[3] = {};
    for (int i = 0; i < 10000; ++i) {
        const nlohmann::json v = c->ValuesFor(Id(i));
        ASSERT_EQ(v, c->ValuesFor(Id(i)));
        EXPECT_EQ(v["EquipEt"], 7);
        ++counts[v["CoinGt"].get<int>()];
    }
    // Out of 10,000 ids, a count divided by 100 is a percentage: 3,000 players make 30.
    EXPECT_NEAR(counts[1] / 100.0, 30, 2);
    EXPECT_NEAR(counts[2] / 100.0, 25, 2);
    EXPECT_NEAR(counts[0] / 100.0, 45, 2);
    // One bucket per player for every key: disjoint shares of two keys never overlap.
    const auto two = Config::Parse(R"({"ExpertMd": {"rollout": [[30, 1]], "else": 0},
                                      "CoinGt": {"rollout": [[30, 0], [30, 1]], "else": 0}})",
                                   nullptr);
    ASSERT_TRUE(two);
    // A player in the first 30 percent gets ExpertMd 1 and CoinGt 0; the next 30 percent get
    // ExpertMd 0 and CoinGt 1. Both values being 1 would mean the keys were bucketed separately.
    for (int i = 0; i < 2000; ++i) {
        const nlohmann::json v = two->ValuesFor(Id(i));
        EXPECT_FALSE(v["ExpertMd"] == 1 && v["CoinGt"] == 1);
    }
    EXPECT_EQ(remoteconfig::Bucket("fixed"), remoteconfig::Bucket("fixed"));
}

TEST(Rollout, TheBundledServerAnswersEachPlayerHisValues) {
    auto c = Config::Parse(R"({"CoinGt": {"rollout": [[50, 1]], "else": 0}, "RemoteGM": 100})", nullptr);
    ASSERT_TRUE(c);
    // The config is moved into the server below, so the expected answers come from a copy taken
    // first.
    const Config copy = *c;
    remoteconfig::ConfigServer server(std::move(*c));
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    EXPECT_EQ(server.url().rfind("http://127.0.0.1:", 0), 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(nlohmann::json::parse(Get(server.url() + "?install=" + Id(i))), copy.ValuesFor(Id(i)));
    server.Stop();
}

// laneshot-server --config serves the file beside the songs and refuses a bad one at start.
TEST(Rollout, TheSongServerProgramRefusesABadConfigFileAtStart) {
    testing_support::TempDir t;
    std::ofstream(t.path() / "bad.json") << R"({"CoinGt": {"rollout": [[120, 1]], "else": 0}})";
    // popen reads standard output alone, so 2>&1 is needed to catch the error message as well.
    const std::string cmd = std::string(LANESHOT_SERVER_BIN) + " --root " + t.path().string() +
                            " --key abcdefgh --config " + (t.path() / "bad.json").string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // Reading to the end first lets the program finish writing. pclose then returns a wait status,
    // from which WEXITSTATUS takes the exit code.
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("laneshot-server: --config"), std::string::npos) << out;
    EXPECT_NE(out.find("from 0 to 100"), std::string::npos) << out;
}

// The extra route is reached by a plain path with no stamp or signature, unlike the songs.
// Requests to it are counted under the path without its query.
TEST(Rollout, ASongServerAnswersAnExtraRoute) {
    testing_support::TempDir t;
    songserver::Options o;
    o.root = t.path();
    o.key = "abcdefgh";
    auto config = std::make_shared<const Config>(*Config::Parse(R"({"CoinGt": 1})", nullptr));
    o.routes["/config"] = remoteconfig::ConfigRoute(config);
    songserver::SongServer s(o);
    std::string why;
    ASSERT_TRUE(s.Start(&why)) << why;
    EXPECT_EQ(nlohmann::json::parse(Get(s.baseUrl() + "config?install=abc")), nlohmann::json({{"CoinGt", 1}}));
    EXPECT_EQ(s.CountRequests("GET", "/config"), 1u);
    s.Stop();
}
