// The advertisements through our house service: every reward reaches its owner once, early
// closes and slow loads pay nothing, the banner comes and goes, an excluded device sees none.
#include "engine/ads.h"
#include "core/AdRewards.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "data/SceneData.h"
#include "engine/input.h"
#include "engine/ui/controls.h"
#include "screens/Main/MainView.h"
#include "services/AdsLoadView.h"
#include "services/GoogleAdsMgr.h"
#include "services/HouseAds.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {

// A returning player with 50 coins, advertisements that fill after loadMs and count down
// for seconds.
MenuOptions Filled(int fill = 100, int loadMs = 100, int seconds = 3) {
    MenuOptions o;
    o.record = Record(50);
    o.settings = {{"adsFillPercent", fill}, {"adsLoadMs", loadMs}, {"adsSeconds", seconds}};
    return o;
}

HouseAdService& House() {
    HouseAdService* h = HouseAdService::Installed();
    EXPECT_TRUE(h);
    return *h;
}

bool Waiting() { return AdsLoadViewCtrl::HasInstance() && AdsLoadViewCtrl::Instance().ISLoading; }

// Waits for the page, watches it to its end and presses its close button.
void WatchToTheEnd(MenuGame& m) {
    ASSERT_TRUE(m.Until([] { return !House().showing().empty(); }, 3000));
    EXPECT_TRUE(Waiting());  // the dialog waits under the page
    ASSERT_TRUE(m.Until([] { return House().secondsLeft() <= 0; }, 10000));
    m.Frames(1);
    ASSERT_TRUE(m.Tap("MainScript/UICamera/Canvas/TripleUIRoot/HouseAd/Close"));
}

}  // namespace

TEST(HouseAds, EveryRewardIsPaidOnceByItsOwner) {
    // A weapon and a scene of the tables, in the order they list them.
    constexpr int equip = 2, scene = 2;
    const struct {
        ADRewardType type;
        int number;
        bool paid;  // an owner registered
    } cases[] = {
        {ADRewardType::Song, 2037, true},      {ADRewardType::TitleGold, 200, true},
        {ADRewardType::GetEquip, equip, true}, {ADRewardType::GetScene, scene, true},
        {ADRewardType::Gold, 200, true},       {ADRewardType::SingIn, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ADRewardTypeName(c.type));
        MenuGame m(Filled());
        const int equipBefore = EquipDataMgr::Instance().GetProgress(equip);
        const int sceneBefore = SceneDataCtrl::Instance().GetProgress(scene);
        GoogleAdsMgr& ads = GoogleAdsMgr::Instance();
        ads.UserChoseToWatchAd(c.type, c.number);
        WatchToTheEnd(m);
        m.RunMs(4000);  // coin flights land
        EXPECT_FALSE(Waiting());
        EXPECT_EQ(ads.viewed, 1);
        EXPECT_EQ(ads.aDRewardType, ADRewardType::None);
        EXPECT_EQ(ads.paidByType[static_cast<int>(c.type)], c.paid ? 1 : 0);
        const UserData& user = UserDataCtrl::Instance().data();
        EXPECT_EQ(user.HasSong(2037), c.type == ADRewardType::Song);
        // The coin dialog's payer flies the coins in; the sign-in's only doubles an open claim.
        EXPECT_EQ(user.goldCount, c.type == ADRewardType::TitleGold || c.type == ADRewardType::Gold ? 250 : 50);
        EXPECT_EQ(EquipDataMgr::Instance().GetProgress(equip), equipBefore + (c.type == ADRewardType::GetEquip));
        EXPECT_EQ(SceneDataCtrl::Instance().GetProgress(scene), sceneBefore + (c.type == ADRewardType::GetScene));
        EXPECT_EQ(m.Count("nothing in the game pays it yet"), c.paid ? 0 : 1);
        // Nothing more comes later.
        m.RunMs(3000);
        EXPECT_EQ(ads.viewed, 1);
    }
}

// Closing before the countdown ends (the back key), or a second close, pays nothing more;
// going to the background while the reward is pending pays it once.
TEST(HouseAds, AWatchPaysAtMostOnce) {
    {
        MenuGame m(Filled());
        GoogleAdsMgr::Instance().UserChoseToWatchAd(ADRewardType::TitleGold, 200);
        ASSERT_TRUE(m.Until([] { return !House().showing().empty(); }, 3000));
        eng::Input::QueueBack();
        m.Frames(3);
        EXPECT_TRUE(House().showing().empty());
        EXPECT_EQ(House().counts().earlyCloses, 1);
        EXPECT_FALSE(Waiting());  // closed quietly
        m.RunMs(6000);
        EXPECT_EQ(GoogleAdsMgr::Instance().viewed, 0);
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 50);
        EXPECT_EQ(m.Count("Failed to load the AD"), 0);
    }
    {
        MenuGame m(Filled());
        GoogleAdsMgr::Instance().UserChoseToWatchAd(ADRewardType::TitleGold, 200);
        ASSERT_TRUE(m.Until([] { return !House().showing().empty(); }, 3000));
        ASSERT_TRUE(m.Until([] { return House().secondsLeft() <= 0; }, 10000));
        eng::Node* close = House().page()->Find("Close");
        auto* button = close->GetComponent<eng::Button>();
        button->Press();
        button->Press();  // the same page closed twice
        eng::Input::QueueFocus(false);
        m.Frames(2);
        eng::Input::QueueFocus(true);
        m.RunMs(4000);
        EXPECT_EQ(House().counts().rewardsEarned, 1);
        EXPECT_EQ(GoogleAdsMgr::Instance().viewed, 1);
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 250);
    }
}

// A load slower than the waiting dialog's 5 s fails it ("Failed to load the AD") and pays
// nothing, and the advertisement that comes later is not shown; a load that finds nothing
// fails it at once.
TEST(HouseAds, TheWaitingDialogGivesUpAfterFiveSeconds) {
    for (const int fill : {100, 0}) {
        SCOPED_TRACE(fill);
        MenuGame m(Filled(fill, 8000));
        m.RunMs(9000);                                  // the start-up advertisement has come and gone (or not)
        GoogleAdsMgr::Instance().InitGoogleAds(false);  // a fresh, slow load
        GoogleAdsMgr::Instance().UserChoseToWatchAd(ADRewardType::TitleGold, 200);
        m.RunMs(4800);
        EXPECT_TRUE(Waiting());
        m.RunMs(400);
        EXPECT_FALSE(Waiting());
        EXPECT_EQ(m.Count("Failed to load the AD"), 1);
        m.RunMs(4000);
        EXPECT_TRUE(House().showing().empty());
        EXPECT_EQ(GoogleAdsMgr::Instance().viewed, 0);
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 50);
    }
}

TEST(HouseAds, AnExcludedDeviceShowsNoneAndEveryRequestFailsAfterFiveSeconds) {
    MenuOptions o = Filled(100, 0);
    o.settings["excludedDevice"] = true;
    MenuGame m(o);
    GoogleAdsMgr& ads = GoogleAdsMgr::Instance();
    ads.UserChoseToWatchAd(ADRewardType::TitleGold, 200);
    ads.WatchBanner();
    ads.PrelodInterstitial();
    EXPECT_FALSE(ads.WatchInterstitial(InterstitialRewardType::MainWnd));
    m.RunMs(4900);
    EXPECT_TRUE(Waiting());
    m.RunMs(300);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(m.Count("Failed to load the AD"), 1);
    const HouseAdService* house = HouseAdService::Installed();
    if (house) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(house->counts().loads[k], 0);
        EXPECT_FALSE(house->bannerShown());
    }
    EXPECT_EQ(ads.viewed, 0);
}

TEST(HouseAds, TheBannerShowsItselfWhenLoadedAndHides) {
    MenuGame m(Filled(100, 200));
    GoogleAdsMgr& ads = GoogleAdsMgr::Instance();
    ads.WatchBanner();
    m.RunMs(500);
    EXPECT_TRUE(ads.bannerSuccess);
    EXPECT_TRUE(House().bannerShown());
    ads.HideBanner();
    EXPECT_FALSE(House().bannerShown());
    ads.WatchBanner();  // loaded once: shown again without a new load
    EXPECT_TRUE(House().bannerShown());
    EXPECT_EQ(House().counts().loads[static_cast<int>(eng::AdKind::Banner)], 1);
}

// The interstitial loaded leaves the shared state at IsLoading: a reward request that finds
// no rewarded advertisement ready then starts no load and ends in the 5 s failure.
TEST(HouseAds, TheSharedStateHoldsARewardRequestBehindALoadedInterstitial) {
    MenuGame m(Filled(100, 100));
    GoogleAdsMgr& ads = GoogleAdsMgr::Instance();
    m.RunMs(500);  // the start-up rewarded advertisement is ready
    ads.UserChoseToWatchAd(ADRewardType::TitleGold, 200);
    WatchToTheEnd(m);
    m.Frames(3);
    EXPECT_EQ(ads.viewed, 1);
    // Closing started the next rewarded load; here it never ends, and an interstitial loads.
    ads.rewardedAd.reset();
    ads.PrelodInterstitial();
    m.RunMs(500);
    EXPECT_EQ(ads.stimulate, GoogleAdsMgr::AdsState::IsLoading);
    const int loads = House().counts().loads[0];
    ads.UserChoseToWatchAd(ADRewardType::TitleGold, 200);
    EXPECT_EQ(House().counts().loads[0], loads);
    m.RunMs(5300);
    EXPECT_EQ(m.Count("Failed to load the AD"), 1);
    EXPECT_EQ(ads.viewed, 1);
}

TEST(HouseAds, TheRewardedUnitsAlternateAndTheTestSwitchUsesTheTestIds) {
    MenuGame m;
    GoogleConst::idIndex = 0;
    const std::string row1 = ADSMgr::Instance().GetSingleData(1)->adsid,
                      row0 = ADSMgr::Instance().GetSingleData(0)->adsid;
    EXPECT_EQ(GoogleConst::appID(), row1);
    EXPECT_EQ(GoogleConst::appID(), row0);
    EXPECT_EQ(GoogleConst::appID(), row1);
    CommonComs::MainScript->GoogleAdsTest = true;
    EXPECT_EQ(GoogleConst::appID(), "laneshot-test-rewarded");
    EXPECT_EQ(GoogleConst::bannerID(), "laneshot-test-banner");
    CommonComs::MainScript->GoogleAdsTest = false;
}
