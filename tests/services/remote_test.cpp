// The remote values: the groups they make, the defaults before the fetch, the fetched values
// after it, and what a bad or failed fetch leaves (the stored values).
#include <memory>
#include <string>

#include "data/ABTestCtrl.h"
#include "data/InstallId.h"
#include "data/UserData.h"
#include "engine/net/http.h"
#include "libs/songserver/song_server.h"
#include "services/FireBaseRemote.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {

constexpr int kVersion = 100;  // "1.0.0"

// A config server answering every player with one body (or status).
struct CannedServer {
    testing_support::TempDir root;
    std::unique_ptr<songserver::SongServer> server;
    explicit CannedServer(std::string body, int status = 200) {
        songserver::Options o;
        o.root = root.path();
        o.key = "abcdefgh";
        o.routes["/config"] = [body, status](const std::multimap<std::string, std::string>&) {
            songserver::Reply r;
            r.status = status;
            r.body = body;
            return r;
        };
        server = std::make_unique<songserver::SongServer>(o);
        std::string why;
        EXPECT_TRUE(server->Start(&why)) << why;
    }
    std::string url() const { return server->baseUrl() + "config"; }
};

// A returning player who stored the CoinGt group at an earlier start.
nlohmann::json StoredCoinGt() {
    nlohmann::json r = Record(0);
    r.update({{"abString", "CoinGt"}, {"Archive", kVersion}, {"ExpertMd", 0}, {"EquipEt", 0}, {"CoinGt", 1}});
    return r;
}

void Settle(MenuGame& m) {
    ASSERT_TRUE(m.Until([] { return FireBaseRemote::Instance().FetchSettled(); }, 10000));
    m.Frames(2);
}

}  // namespace

TEST(ABGroups, TheSwitchesMakeTheGroup) {
    const struct {
        int archive, expert, equip, coin;
        ABTest group;
    } cases[] = {
        {kVersion, 0, 0, 0, ABTest::Base},      {kVersion, 0, 0, 1, ABTest::CoinGt},
        {kVersion, 0, 1, 0, ABTest::EquipEt},   {kVersion, 1, 0, 0, ABTest::ExpertMd},
        {kVersion, 1, 0, 1, ABTest::Undefined}, {kVersion, 99, 99, 99, ABTest::Undefined},
        {kVersion, 2, 0, 0, ABTest::Undefined}, {104, 1, 0, 0, ABTest::Archive},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ABTestCtrl::GroupFor(c.archive, kVersion, c.expert, c.equip, c.coin), c.group)
            << c.archive << " " << c.expert << c.equip << c.coin;
    EXPECT_EQ(ABTestCtrl::VersionNumber("1.0.5"), 105);
}

// What a start applies: the expert group opens the expert mode of three-star songs; a key with
// no remote value keeps what an earlier start stored; another version's Archive archives the
// player, and the event prefix says so.
TEST(ABGroups, ApplyingTheFetchedValues) {
    MenuOptions o;
    o.record = Record(0, {{{"songID", 2016}, {"Stars", 3}, {"topScore", 10}, {"difficultyModle", 0}},
                          {{"songID", 2037}, {"Stars", 2}, {"topScore", 10}, {"difficultyModle", 0}}});
    o.record["EquipEt"] = 0;
    o.record["CoinGt"] = 0;
    MenuGame m(o);
    ABTestCtrl& ab = ABTestCtrl::Instance();
    ab.InitABTestGroup();
    std::map<std::string, int> remote = {
        {"ExpertMd", 1}, {"Archive", kVersion}, {"EquipEt", 99}, {"CoinGt", 99}, {"RemoteGM", 99}};
    ab.InitABTestTwo([&](const std::string& k) { return remote.count(k) ? remote[k] : 99; });
    EXPECT_EQ(ab.m_ABTest, ABTest::ExpertMd);
    EXPECT_EQ(ab.ABTestString(), "ExpertMd_");
    const UserData& user = UserDataCtrl::Instance().data();
    EXPECT_EQ(user.abString, "ExpertMd");
    EXPECT_EQ(user.EquipEt, 0);  // kept from the record
    EXPECT_EQ(user.songDatas[0].difficultyModle, 1);
    EXPECT_EQ(user.songDatas[1].difficultyModle, 0);

    remote["Archive"] = 104;
    ab.InitABTestTwo([&](const std::string& k) { return remote.count(k) ? remote[k] : 99; });
    EXPECT_EQ(ab.m_ABTest, ABTest::Archive);
    EXPECT_EQ(ab.ABTestString(), "Archive100_");
    EXPECT_FALSE(ab.testPanelEnabled);
}

// Before the fetch every value reads 99 and the stored group holds; the fetched values then
// make the group, which the player record keeps.
TEST(RemoteConfig, DefaultsBeforeTheFetchAndFetchedValuesAfter) {
    CannedServer s(R"({"ExpertMd": 0, "EquipEt": 0, "CoinGt": 0})");
    MenuOptions o;
    o.record = StoredCoinGt();
    o.settings["remoteConfigUrl"] = s.url();
    MenuGame m(o);
    FireBaseRemote& fb = FireBaseRemote::Instance();
    if (!fb.FetchSettled()) {
        EXPECT_EQ(fb.GetValue("CoinGt"), 99);
        EXPECT_EQ(ABTestCtrl::Instance().m_ABTest, ABTest::CoinGt);
    }
    Settle(m);
    EXPECT_TRUE(fb.Activate);
    EXPECT_EQ(fb.GetValue("CoinGt"), 0);
    EXPECT_EQ(fb.GetValue("Archive"), kVersion);  // its default
    EXPECT_EQ(fb.GetValue("RemoteGM"), 99);
    EXPECT_EQ(ABTestCtrl::Instance().m_ABTest, ABTest::Base);
    EXPECT_EQ(UserDataCtrl::Instance().data().CoinGt, 0);
    EXPECT_EQ(UserDataCtrl::Instance().data().abString, "Base");
    EXPECT_EQ(s.server->CountRequests("GET", "/config"), 1u);
    EXPECT_NE(fb.url().find("install=" + InstallId::Get()), std::string::npos);
    EXPECT_EQ(fb.Describe()["inForce"]["CoinGt"]["from"], "fetched");
}

// A bad answer or none at all: the stored values stay, with one warning; a bad key among good
// ones is skipped with one warning and the rest apply.
TEST(RemoteConfig, ABadOrFailedFetchKeepsTheStoredValues) {
    const struct {
        const char* name;
        std::string body;
        int status;
        ABTest group;
        const char* warning;
    } cases[] = {
        {"not JSON", "{CoinGt: 0", 200, ABTest::CoinGt, "the answer is not JSON"},
        {"not an object", "[0, 1]", 200, ABTest::CoinGt, "not a JSON object"},
        {"server error", "oops", 500, ABTest::CoinGt, "answered 500"},
        {"bad keys", R"({"CoinGt": "0", "Bonus": 5, "ExpertMd": 1})", 200, ABTest::Undefined,
         "ignored Bonus (unknown), CoinGt (not an integer)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer s(c.body, c.status);
        MenuOptions o;
        o.record = StoredCoinGt();
        o.settings["remoteConfigUrl"] = s.url();
        MenuGame m(o);
        Settle(m);
        EXPECT_EQ(m.Count(c.warning), 1);
        EXPECT_EQ(ABTestCtrl::Instance().m_ABTest, c.group);
        EXPECT_EQ(UserDataCtrl::Instance().data().CoinGt, 1);  // a value not fetched stays stored
        EXPECT_EQ(ABTestCtrl::Instance().CoinGt, 1);
    }
}

// The install id is made once and kept in the data directory.
TEST(RemoteConfig, TheInstallIdIsKeptAcrossStarts) {
    testing_support::TempDir t;
    MenuOptions o;
    o.dataDir = t.path() / "d";
    std::string first;
    {
        MenuGame m(o);
        first = InstallId::Get();
        EXPECT_EQ(first.size(), 32u);
    }
    InstallId::Reset();
    MenuGame m(o);
    EXPECT_EQ(InstallId::Get(), first);
}
