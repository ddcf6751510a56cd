// The hidden test panel: reachable only where the remote "RemoteGM" names this version, by a
// rightward swipe inside the top band; its wipe leaves a fresh game and touches nothing else.
#include <filesystem>
#include <fstream>

#include "core/CommonComs.h"
#include "core/FPSMono.h"
#include "core/MainScript.h"
#include "core/UIManager.h"
#include "data/ABTestCtrl.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/NoviceGuide.h"
#include "libs/songserver/song_server.h"
#include "screens/GM/GMView.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {

struct ConfigServer {
    testing_support::TempDir root;
    std::unique_ptr<songserver::SongServer> server;
    explicit ConfigServer(int remoteGM) {
        songserver::Options o;
        o.root = root.path();
        o.key = "abcdefgh";
        o.routes["/config"] = [remoteGM](const std::multimap<std::string, std::string>&) {
            songserver::Reply r;
            r.body = "{\"RemoteGM\": " + std::to_string(remoteGM) + "}";
            return r;
        };
        server = std::make_unique<songserver::SongServer>(o);
        std::string why;
        EXPECT_TRUE(server->Start(&why)) << why;
    }
};

MenuOptions WithRemoteGM(const ConfigServer& s) {
    MenuOptions o;
    o.settings["remoteConfigUrl"] = s.server->baseUrl() + "config";
    return o;
}

bool PanelOpen() {
    const ViewBase* v = UIManager::HasInstance() ? UIManager::Instance().GetView(UIView::GMView) : nullptr;
    return v && v->isOpen();
}

// A drag from one point to another (top-left design pixels), a frame a step.
void Swipe(MenuGame& m, eng::Vec2 from, eng::Vec2 to) {
    eng::Input::QueueTouchDown(from);
    m.Frames(1);
    eng::Input::QueueTouchMove(to);
    m.Frames(1);
    eng::Input::QueueTouchUp();
    m.Frames(2);
}

}  // namespace

TEST(TestPanel, OnlyTheVersionNamedByRemoteGMCanSwipeItOpen) {
    for (const int remoteGM : {100, 101, 99}) {
        SCOPED_TRACE(remoteGM);
        ConfigServer s(remoteGM);
        MenuGame m(WithRemoteGM(s));
        m.Frames(2);
        const bool enabled = remoteGM == 100;
        EXPECT_EQ(CommonComs::MainObj->GetComponent<GMCommand>() != nullptr, enabled);
        EXPECT_EQ(CommonComs::Reporter->activeSelf(), enabled);
        Swipe(m, {100, 40}, {500, 40});
        EXPECT_EQ(PanelOpen(), enabled);
    }
}

TEST(TestPanel, TheSwipeMustStayInTheBandAndGoRight) {
    ConfigServer s(100);
    MenuGame m(WithRemoteGM(s));
    m.Frames(2);
    Swipe(m, {100, 400}, {500, 40});  // starts below the band
    EXPECT_FALSE(PanelOpen());
    Swipe(m, {600, 40}, {100, 40});  // leftwards
    EXPECT_FALSE(PanelOpen());
    Swipe(m, {100, 40}, {200, 40});  // too short
    EXPECT_FALSE(PanelOpen());
    Swipe(m, {100, 40}, {100 + GMCommand::DistancePx(), 60});
    EXPECT_TRUE(PanelOpen());
    ASSERT_TRUE(m.Tap("GMView:Close"));
    EXPECT_FALSE(PanelOpen());
}

TEST(TestPanel, TheSwitchesAndActions) {
    MenuGame m;
    CommonComs::Reporter->SetActive(true);  // as enabling the panel does
    GMViewCtrl::Instance().OpenFrom();
    m.Frames(1);
    const auto tap = [&](const char* button) { ASSERT_TRUE(m.Tap(std::string("GMView:") + button)); };
    tap("ReduceGold");
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, -200);  // the sum may go below zero
    tap("AddGold");
    tap("AddGold");
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 200);
    tap("Invincible");
    EXPECT_TRUE(CommonComs::MainScript->Invincible);
    tap("CloseInvincible");
    EXPECT_FALSE(CommonComs::MainScript->Invincible);
    tap("Ads");
    EXPECT_TRUE(CommonComs::MainScript->GoogleAdsTest);
    tap("TestAds");
    EXPECT_FALSE(CommonComs::MainScript->GoogleAdsTest);
    tap("abTest4_2");
    EXPECT_EQ(ABTestCtrl::Instance().m_ABTest, ABTest::ExpertMd);
    EXPECT_EQ(UserDataCtrl::Instance().data().abString, "ExpertMd");
    tap("abTest2_1");  // accepted, nothing happens
    tap("abTest1_1");
    EXPECT_EQ(ABTestCtrl::Instance().m_ABTest, ABTest::Base);
    // Three stars outside a block run: the stars only.
    tap("ThreeStar");
    EXPECT_EQ(GameRunData::Instance().nowstarCount(), 3);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::Wind);
    tap("OpenFPS");
    FPSMono* fps = CommonComs::Reporter->GetComponent<FPSMono>();
    ASSERT_TRUE(fps);
    EXPECT_TRUE(fps->enabled());
    m.RunMs(500);
    EXPECT_NEAR(fps->m_FPS, 60, 2);
    EXPECT_EQ(fps->text(), "FPS: 60");
    tap("CloseFPS");
    EXPECT_FALSE(fps->enabled());
    tap("OpenLog");
    EXPECT_TRUE(LogViewer::IsOpen());
    LogViewer::Close();
}

// The wipe: every record new (the next start is a first start), the song and preview caches
// gone, and nothing outside them touched.
TEST(TestPanel, TheWipeLeavesAFreshGameAndNothingElseGone) {
    testing_support::TempDir t;
    const fs::path data = t.path() / "data";
    WriteFile(data / "mp3/2037.mp3", "song");
    WriteFile(data / "audition/2037.mp3", "preview");
    WriteFile(t.path() / "outside.txt", "keep");
    WriteFile(data / "notes.txt", "keep");
    MenuOptions o;
    o.dataDir = data;
    o.record = Record(900, {{{"songID", 2037}, {"Stars", 3}, {"topScore", 1}, {"difficultyModle", 0}}});
    {
        MenuGame m(o);
        EXPECT_FALSE(NoviceGuide::IsNoviceGuide());
        GMViewCtrl::Instance().ClearData();
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 0);
    }
    EXPECT_FALSE(fs::exists(data / "mp3"));
    EXPECT_FALSE(fs::exists(data / "audition"));
    EXPECT_TRUE(fs::exists(t.path() / "outside.txt"));
    EXPECT_TRUE(fs::exists(data / "notes.txt"));
    // The next start is a first start: the saved record is a new player's.
    std::ifstream in(data / "json/userData.json");
    const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(saved["FirstLogic"], 0);
    EXPECT_EQ(saved["goldCount"], 0);
    EXPECT_EQ(saved["abString"], "Undefined");
}
