// The store: buying, advertisement steps, equipping and installing, what survives a restart,
// and a purchase interrupted between its two writes.
#include <unistd.h>

#include "data/EquipData.h"
#include "data/JsonDataTool.h"
#include "data/Purchase.h"
#include "data/SceneData.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "screens/Equip/EquipView.h"
#include "screens/Setting/SmallDialogs.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {

constexpr int kBrass = 2001;  // 600 coins
constexpr int kFork = 2002;   // 3 advertisements
constexpr int kHarbor = 1;    // scene, 500 coins

// Dereferences the view without a check, so call it only once OpenStore has brought the store up.
EquipView& Store() { return *EquipViewCtrl::Instance().view(); }

// The row is the item's realIndex in its list, not its id. Row 2 with "BuyGoldBtn" gives
// "EquipView:Scroll View/Viewport/Content/#2/BuyGoldBtn"; with scene set, "SceneViewport" takes
// the place of "Viewport".
std::string RowPath(int row, const char* child, bool scene = false) {
    return std::string("EquipView:Scroll View/") + (scene ? "SceneViewport" : "Viewport") + "/Content/#" +
           std::to_string(row) + "/" + child;
}

// Opens the store on the Equip tab and lets the rows slide in.
void OpenStore(MenuGame& m) {
    ASSERT_TRUE(m.Tap("MainView:Bottom/Equip"));
    m.RunMs(900);
    ASSERT_TRUE(Store().isOpen());
}

// Exceptions are turned off in the parse, so a missing or broken file yields a discarded value
// here instead of throwing.
nlohmann::json ReadSave(const fs::path& f) {
    std::ifstream in(f);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(Store, BuyingWithExactlyThePriceEquipsItAndOneCoinShortOpensTheCoinDialog) {
    // The two sides of the price of 600: the first amount is spent down to 0, the second must stay
    // whole at 599.
    for (const int coins : {600, 599}) {
        SCOPED_TRACE(coins);
        testing_support::TempDir t;  // outlives the first game: the restart reads it
        const fs::path data = t.path() / "data";
        MenuOptions o;
        o.record = Record(coins);
        o.dataDir = data;
        {
            // The enclosing block ends this game before the restart below opens a second one on
            // the same directory.
            MenuGame m(o);
            OpenStore(m);
            EquipItem* row = Store().RowOfEquip(kBrass);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->unlockType, EquipItem::UnlockType::Buy);
            ASSERT_TRUE(m.Tap(RowPath(row->realIndex, "BuyGoldBtn")));
            m.Frames(2);
            const bool enough = coins == 600;
            EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, enough ? 0 : 599);
            EXPECT_EQ(OwnsEquip(kBrass), enough);
            EXPECT_EQ(row->unlockType, enough ? EquipItem::UnlockType::Equip : EquipItem::UnlockType::Buy);
            EXPECT_EQ(row->MarkShown(), enough);
            // 2016 is what stays equipped when the purchase does not go through; the restart below
            // expects the same id.
            EXPECT_EQ(EquipDataMgr::Instance().data().equipID, enough ? kBrass : 2016);
            // With enough coins the dialog may never have been created, so a null controller is
            // accepted and counts as not open.
            auto* dialog = EquipCoinsViewCtrl::InstanceOrNull()
                               ? EquipCoinsViewCtrl::Instance().ViewAs<EquipCoinsView>()
                               : nullptr;
            EXPECT_EQ(dialog != nullptr && dialog->isOpen(), !enough);
            if (!enough) {
                // The shortfall is 600 - 599 = 1 coin, which asks for one video.
                EXPECT_EQ(dialog->Ads->text, VideosToUnlockText(1));
            }
        }
        // A restart: the bought weapon is still owned and equipped, the coins still spent.
        MenuOptions again;
        again.record = nullptr;
        again.dataDir = data;
        MenuGame m(again);
        EXPECT_EQ(EquipDataMgr::Instance().data().equipID, coins == 600 ? kBrass : 2016);
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, coins == 600 ? 0 : 599);
    }
}

TEST(Store, ShortfallsAskForOneVideoPer201CoinsPlusOne) {
    // The count is the shortfall divided by 201 in whole numbers, plus one: 200 / 201 + 1 = 1, 201
    // / 201 + 1 = 2 and 402 / 201 + 1 = 3. The cases sit on both sides of the first step, where an
    // error of one would show.
    const std::pair<int, int> cases[] = {{1, 1}, {200, 1}, {201, 2}, {402, 3}};
    for (const auto& [short_, videos] : cases)
        EXPECT_EQ(VideosToUnlockText(short_),
                  "Watch <size=44><color=#ffef66>" + std::to_string(videos) + "</color></size> videos to unlock !")
            << short_;
}

TEST(Store, AdvertisementStepsUnlockOnTheLastOneOnceAndTheEquipSurvivesARestart) {
    testing_support::TempDir t;
    const fs::path data = t.path() / "data";
    MenuOptions o;
    // With this provider the advertisements pay out, so each click can move the progress on.
    o.settings["adProvider"] = "fill";
    o.dataDir = data;
    {
        MenuGame m(o);
        OpenStore(m);
        EquipItem* row = Store().RowOfEquip(kFork);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->unlockType, EquipItem::UnlockType::AD);
        for (int step = 1; step <= 3; ++step) {
            // The fourth row may sit low in the list; the buttons work wherever the row is.
            MessageSend::Send(EquipMes::ADClick, {MessageValue::Int(kFork)});
            // The progress moves only some frames after the click. Waiting for the exact count
            // keeps the next click from being sent before this one has been credited.
            ASSERT_TRUE(m.Until([&] { return EquipDataMgr::Instance().GetProgress(kFork) == step; }, 3000)) << step;
            m.Frames(2);
            if (step == 2) {
                EXPECT_FALSE(OwnsEquip(kFork));
                EXPECT_EQ(row->sliderText->text, "2/3");
            }
        }
        // The third step does it all at once: the weapon becomes owned, its progress bar goes away
        // and it is equipped without a further tap.
        EXPECT_TRUE(OwnsEquip(kFork));
        EXPECT_FALSE(row->SliderShown());
        EXPECT_EQ(EquipDataMgr::Instance().data().equipID, kFork);
        // A late step after the goal grants nothing more: one entry, still owned.
        EquipDataMgr::Instance().AddProgress(kFork);
        m.Frames(2);
        int entries = 0;
        for (const auto& e : EquipDataMgr::Instance().data().equipDatas) entries += e.id == kFork;
        EXPECT_EQ(entries, 1);
        ASSERT_TRUE(m.Tap("MainView:Bottom/Music"));  // closing the store saves
    }
    MenuOptions again;
    again.record = nullptr;
    again.dataDir = data;
    MenuGame m(again);
    EXPECT_EQ(EquipDataMgr::Instance().data().equipID, kFork);
    EXPECT_TRUE(OwnsEquip(kFork));
}

TEST(Store, ASceneBoughtIsInstalledAndTheNextRunLoadsIt) {
    MenuOptions o;
    // Exactly the price of the scene, so the purchase has to leave 0 coins.
    o.record = Record(500);
    MenuGame m(o);
    OpenStore(m);
    ASSERT_TRUE(m.Tap("EquipView:Switch/Scene"));
    m.RunMs(900);
    SceneItem* row = Store().RowOfScene(kHarbor);
    ASSERT_NE(row, nullptr);
    // The last argument picks the scene list; without it the path would lead to a row of the
    // weapon list.
    ASSERT_TRUE(m.Tap(RowPath(row->realIndex, "BuyGoldBtn", true)));
    m.Frames(2);
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 0);
    EXPECT_TRUE(OwnsScene(kHarbor));
    EXPECT_EQ(SceneDataCtrl::Instance().data().sceneID, kHarbor);
    EXPECT_TRUE(row->MarkShown());
    // Selecting a scene not owned shows its picture but leaves the installed one.
    SceneItem* other = Store().RowOfScene(4);
    ASSERT_TRUE(m.Tap(RowPath(other->realIndex, "bg", true)));
    m.Frames(2);
    EXPECT_EQ(SceneDataCtrl::Instance().data().sceneID, kHarbor);
    EXPECT_TRUE(row->MarkShown());
    // The saved record holds it.
    ASSERT_TRUE(m.Tap("MainView:Bottom/Music"));
    const auto saved = ReadSave(m.dataDir() / "json/scene.json");
    EXPECT_EQ(saved["sceneID"], kHarbor);
}

TEST(Store, TheRandomSceneIsDrawnFromEveryOtherScene) {
    MenuGame m;
    // The count includes the random row. With that row at id 6 there are 7 scenes, so the draws
    // must cover 0 to 5.
    const int count = static_cast<int>(SceneListMgr::Instance().GetData().size());
    std::set<int> seen;
    // Six scenes can come up, so if the draws are even, the chance that 400 of them miss one is
    // negligible and the test does not fail by luck.
    for (int i = 0; i < 400; ++i) {
        BlockLogic::Instance().SetRandomSceneId();
        seen.insert(BlockLogic::Instance().RandomSceneID);
    }
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), count - 2);  // the random row itself (id 6, last) is never drawn
    // Six different ids between 0 and 5 leave no gap, so together with the two bounds above this
    // proves that each other scene was drawn.
    EXPECT_EQ(static_cast<int>(seen.size()), count - 1);
}

// The purchase's two writes, with the process killed between them: the weapon is owned and
// the coins are still there, never the reverse.
TEST(Store, APurchaseKilledBetweenItsTwoWritesLosesNoCoins) {
    testing_support::TempDir t;
    const fs::path data = t.path() / "data";
    // Written before the child process starts, as the game in there is given no record and has to
    // find the 700 coins on disk.
    WriteFile(data / "json/userData.json", Record(700).dump());
    // The block runs in a child process, so only what it wrote to disk reaches the checks below.
    // _exit skips destructors, which keeps a shutdown from saving anything more. Code 9 comes only
    // from the hook between the writes; the 0 at the end would mean that the purchase never got
    // there, and the test would fail.
    EXPECT_EXIT(
        {
            MenuOptions o;
            o.record = nullptr;
            o.dataDir = data;
            MenuGame m(o);
            Purchase::betweenWrites = [] { _exit(9); };
            MessageSend::Send(MainMes::EquipClick);
            m.RunMs(900);
            MessageSend::Send(EquipMes::BuyClick, {MessageValue::Int(kBrass)});
            _exit(0);
        },
        ::testing::ExitedWithCode(9), "");
    const auto equip = ReadSave(data / "json/equip.json");
    const auto user = ReadSave(data / "json/userData.json");
    bool owned = false;
    // Both conditions must hold for the same entry: an entry for the weapon with isGet still 0
    // does not count as owned.
    for (const auto& e : equip["equipDatas"]) owned = owned || (e["id"] == kBrass && e["isGet"] == 1);
    EXPECT_TRUE(owned);
    // A finished purchase would have left 700 - 600 = 100, so 700 shows that the coins had not
    // been written yet.
    EXPECT_EQ(user["goldCount"], 700);
}

TEST(Store, UnknownWeaponsAndScenesInTheSaveAreDroppedWithAWarning) {
    MenuOptions o;
    testing_support::TempDir t;
    o.dataDir = t.path() / "data";
    // Weapon 9999 is both equipped and listed as owned, so the load has to mend two places: drop
    // the entry and choose another equipID. Weapon 2 is there to be chosen.
    WriteFile(
        o.dataDir / "json/equip.json",
        R"({"equipID": 9999, "equipDatas": [{"id": 9999, "progress": 0, "isGet": 1}, {"id": 2, "progress": 0, "isGet": 1}]})");
    WriteFile(o.dataDir / "json/scene.json",
              R"({"sceneID": 77, "sceneDatas": [{"id": 77, "progress": 0, "isGet": 1}]})");
    MenuGame m(o);
    const EquipDatas& e = EquipDataMgr::Instance().data();
    EXPECT_EQ(e.equipID, 2);  // the first owned one left
    ASSERT_EQ(e.equipDatas.size(), 1u);
    // Scene 3 is installed although no entry is left in sceneDatas, so code that reads sceneID
    // cannot count on finding a matching entry.
    EXPECT_EQ(SceneDataCtrl::Instance().data().sceneID, 3);
    EXPECT_TRUE(SceneDataCtrl::Instance().data().sceneDatas.empty());
    // The warnings are matched by their text and expected exactly once, so a change of wording in
    // the loading code has to be made here too.
    EXPECT_EQ(m.Count("weapon 9999 is not in the weapon table; dropped"), 1);
    EXPECT_EQ(m.Count("installed scene 77 is not in the scene table; installing 3"), 1);
}
