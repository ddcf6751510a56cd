/*
 * Exercises the singleton controllers behind the player's saved records: the values a new record
 * starts with, the rules for changing it, the messages sent and what reaches the JSON files. A
 * typical test lets data() load or create the record, attaches a BusProbe to chosen message ids,
 * calls a method that changes something, then compares bus.got, the record in memory, dataChange
 * and sometimes the file. Order matters within a test: got keeps growing until it is cleared, and
 * dataChange stays up until a write or a manual reset.
 */
#include <gtest/gtest.h>

#include "core/TimeTool.h"
#include "data/AccountSongData.h"
#include "data/AppSetData.h"
#include "data/EquipData.h"
#include "data/GradeData.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "gameplay/BlockLogic.h"
#include "music/LoadingMp3.h"
#include "tests/data/data_test_util.h"

using data_test::BusProbe;
using data_test::CountLog;
using data_test::LogHas;
using data_test::ReadText;
namespace fs = std::filesystem;

namespace {

using Got = std::vector<std::pair<MsgId, int>>;
// In the expected lists the gold message carries -1 as its value, while the song and star messages
// carry the song id.
constexpr MsgId kGold = Id(MainMes::RefeshGold), kSong = Id(SongMes::RefeshSong), kStar = Id(SongMes::RefeshStar);

class RecordsTest : public data_test::StorageTest {
protected:
    // The record type comes from the controller's data(), whose reference is stripped to get a
    // plain value type. Reading the file again keeps a check from passing on memory alone. A
    // failed parse is reported but not fatal: the caller gets a default record, so its comparisons
    // still run.
    template <class Ctrl>
    auto OnDisk(const char* name) {
        using Rec = std::remove_reference_t<decltype(Ctrl::Instance().data())>;
        auto r = JsonDataTool::Parse<Rec>(ReadText(JsonFile(name)));
        EXPECT_TRUE(r) << name;
        return r.value_or(Rec{});
    }
};

// First use of every record creates its file with the new-record values.
TEST_F(RecordsTest, FirstUseCreatesEveryRecord) {
    const UserData& u = UserDataCtrl::Instance().data();
    EXPECT_EQ(u.goldCount, 0);
    ASSERT_EQ(u.songDatas.size(), 2u);
    EXPECT_EQ(u.songDatas[0].songID, 2015);
    EXPECT_EQ(u.songDatas[1].songID, 2016);
    EXPECT_EQ(u.songDatas[0].Stars + u.songDatas[1].Stars, 0);
    EXPECT_TRUE(UserDataCtrl::Instance().IsFirstLogic());
    EXPECT_TRUE(UserDataCtrl::Instance().IsFirstMiss());
    EXPECT_TRUE(UserDataCtrl::Instance().IsFirstDied());
    EXPECT_FLOAT_EQ(u.moveSpeed, 17);
    EXPECT_EQ(u.abString, "Undefined");
    // Four fields at 99 each give 396.
    EXPECT_EQ(u.Archive + u.ExpertMd + u.EquipEt + u.CoinGt, 4 * 99);

    const EquipDatas& e = EquipDataMgr::Instance().data();
    EXPECT_EQ(e.equipID, 2016);
    ASSERT_EQ(e.equipDatas.size(), 2u);
    EXPECT_EQ(e.equipDatas[0].id, 2016);
    EXPECT_EQ(e.equipDatas[1].id, 2);
    EXPECT_EQ(e.equipDatas[0].isGet + e.equipDatas[1].isGet, 2);

    const SceneDatas& s = SceneDataCtrl::Instance().data();
    EXPECT_EQ(s.sceneID, 3);
    ASSERT_EQ(s.sceneDatas.size(), 1u);
    EXPECT_EQ(s.sceneDatas[0].isGet, 1);

    EXPECT_TRUE(GradeDataCtrl::Instance().IsNewPlayer());
    EXPECT_EQ(GradeDataCtrl::Instance().data().lastCloseTime, 0);
    EXPECT_TRUE(AccountSongDataCtrl::Instance().data().FirstSongIDs.empty());
    // The stored switches are inverted: 0 means on, so a new record allows both sound and
    // vibration.
    EXPECT_TRUE(AppSetDataCtrl::Instance().canSound());
    EXPECT_TRUE(AppSetDataCtrl::Instance().canVibration());

    for (const char* f :
         {"userData.json", "equip.json", "scene.json", "grade.json", "accountSongIDs.json", "appSetData.json"})
        EXPECT_TRUE(fs::exists(JsonFile(f))) << f;
    // Parsing the files shows that the starting entries were already in the records when they were
    // written, not added later in memory.
    EXPECT_EQ(OnDisk<UserDataCtrl>("userData.json").songDatas.size(), 2u);
    EXPECT_EQ(OnDisk<EquipDataMgr>("equip.json").equipDatas.size(), 2u);
    EXPECT_EQ(OnDisk<SceneDataCtrl>("scene.json").sceneID, 3);
}

TEST_F(RecordsTest, BuyingChecksTheBalance) {
    auto& c = UserDataCtrl::Instance();
    BusProbe bus({kGold, kSong});
    c.AddGold(300);
    EXPECT_FALSE(c.BuySong(3001, 301));
    EXPECT_TRUE(c.BuySong(3001, 300));  // exactly the price
    EXPECT_EQ(c.data().goldCount, 0);
    EXPECT_TRUE(c.data().HasSong(3001));
    // 300 gold arrives (one gold message), the attempt at 301 sends nothing, and the purchase at
    // 300 announces the song before the new balance.
    EXPECT_EQ(bus.got, (Got{{kGold, -1}, {kSong, 3001}, {kGold, -1}}));

    c.AddGold(50);
    // The price equals the balance, so a charge would go through and leave 0. The 50 still there
    // shows that ownership is what decided the result.
    EXPECT_TRUE(c.BuySong(3001, 50));  // already owned: no charge
    EXPECT_EQ(c.data().goldCount, 50);
    EXPECT_TRUE(LogHas("已经拥有歌曲 ，却再次购买 ？？", eng::LogLevel::Error));

    EXPECT_FALSE(c.Buy(51));
    EXPECT_TRUE(c.Buy(50));
    EXPECT_EQ(c.data().goldCount, 0);

    // Lowered by hand, so the next check sees only what AddGold(0) does.
    c.dataChange = false;
    c.AddGold(0);  // nothing at all
    EXPECT_FALSE(c.dataChange);
    bus.got.clear();
    // A song granted this way costs nothing, hence a song message without a gold message.
    EXPECT_TRUE(c.AdGetSong(3002));
    EXPECT_TRUE(c.data().HasSong(3002));
    EXPECT_EQ(bus.got, (Got{{kSong, 3002}}));
    // The loading dialog opens for the unlocked song as a network load, not as a failure.
    const LoadingMp3Ctrl& dialog = LoadingMp3Ctrl::Instance();
    EXPECT_TRUE(dialog.IsOpen);
    EXPECT_EQ(dialog.ShowLoadingSongId, 3002);
    EXPECT_TRUE(dialog.netloading);
    EXPECT_TRUE(dialog.NetWork);
    // A repeated grant returns false and sends no second message; the raised flag below comes from
    // the first one.
    EXPECT_FALSE(c.AdGetSong(3002));
    EXPECT_EQ(bus.got.size(), 1u);
    EXPECT_TRUE(c.dataChange);
}

TEST_F(RecordsTest, RewardAndStars) {
    auto& c = UserDataCtrl::Instance();
    BusProbe bus({kGold, kStar});
    // Called only for its side effect: the record is loaded or created before the reward is
    // applied.
    c.data();
    // The result is the song the track is set to play.
    BlockLogic::Instance().ToPalyMp3Id = 2015;
    // Gold comes first, stars second. The song is not an argument: it is read from ToPalyMp3Id,
    // which therefore has to be set beforehand. With 0 gold no gold message goes out.
    c.Reward(0, 3);  // stars rise, record not marked
    EXPECT_EQ(c.data().GetSongStar(2015), 3);
    EXPECT_FALSE(c.dataChange);
    EXPECT_EQ(bus.got, (Got{{kStar, 2015}}));

    bus.got.clear();
    EXPECT_FALSE(c.data().ChangeStar(2));  // never lowered
    EXPECT_FALSE(c.data().ChangeStar(3));
    // An id without an entry makes ChangeStar return false without a message, and GetSongStar
    // answers 0 for it.
    BlockLogic::Instance().ToPalyMp3Id = 4444;
    EXPECT_FALSE(c.data().ChangeStar(1));  // not owned
    EXPECT_TRUE(bus.got.empty());
    EXPECT_EQ(c.data().GetSongStar(2015), 3);
    EXPECT_EQ(c.data().GetSongStar(4444), 0);

    BlockLogic::Instance().ToPalyMp3Id = 2016;
    // 2016 has 0 stars and the reward brings 0, so nothing rises and only the gold message is
    // sent. Unlike the stars above, gold marks the record for saving.
    c.Reward(10, 0);
    EXPECT_EQ(c.data().goldCount, 10);
    EXPECT_TRUE(c.dataChange);
    EXPECT_EQ(bus.got, (Got{{kGold, -1}}));
}

TEST_F(RecordsTest, SongResultsAndFlags) {
    auto& c = UserDataCtrl::Instance();
    // The result tells whether the score was stored: 900 replaces 0, an equal 900 does not count
    // as better, and an unknown id is refused.
    EXPECT_TRUE(c.SetTopScore(2015, 900));
    EXPECT_FALSE(c.SetTopScore(2015, 900));
    EXPECT_FALSE(c.SetTopScore(4444, 900));
    EXPECT_EQ(c.data().Song(2015)->topScore, 900);

    BlockLogic::Instance().ToPalyMp3Id = 2016;
    c.data().ChangeStar(3);
    // Raises the difficulty state of songs with three stars from 0 to 1. 2016 qualifies, while
    // 2015 has no stars and stays at 0.
    c.RefeshThreeStar();
    EXPECT_EQ(c.GetDifficultyModel(2016), 1);
    EXPECT_EQ(c.GetDifficultyModel(2015), 0);
    c.SetDifficultyModel(2016, 2);
    c.RefeshThreeStar();  // an expert-finished song stays finished
    EXPECT_EQ(c.GetDifficultyModel(2016), 2);
    EXPECT_EQ(c.GetDifficultyModel(4444), 0);

    // Asking uses up the answer: the first call returns true and later ones false, so it can't
    // serve as a harmless query.
    EXPECT_TRUE(c.FirstDifficulty());
    EXPECT_FALSE(c.FirstDifficulty());
    c.ChangeFirstMiss();
    c.ChangeFirsDied();
    EXPECT_FALSE(c.IsFirstMiss());
    EXPECT_FALSE(c.IsFirstDied());

    c.dataChange = false;
    // 17 is the starting speed; setting the same value again must not cause a save.
    c.ChangeMoveSpeed(17);
    EXPECT_FALSE(c.dataChange);
    c.ChangeMoveSpeed(12.5f);
    EXPECT_TRUE(c.dataChange);
}

TEST_F(RecordsTest, RemoteValuesAndGroup) {
    auto& c = UserDataCtrl::Instance();
    c.data();
    // These setters return whether the value changed. 99 is already stored, so the result is false
    // and the record stays unmarked, while 0 further down is accepted as an ordinary value.
    EXPECT_FALSE(c.SetArchive(99));
    EXPECT_FALSE(c.dataChange);
    EXPECT_EQ(c.data().Archive, 99);
    EXPECT_TRUE(c.SetArchive(1));
    EXPECT_TRUE(c.SetExpertMd(0));
    EXPECT_TRUE(c.SetEquipEt(1));
    EXPECT_TRUE(c.SetCoinGt(2));
    EXPECT_EQ(c.data().Archive, 1);
    EXPECT_EQ(c.data().ExpertMd, 0);
    EXPECT_EQ(c.data().EquipEt, 1);
    EXPECT_EQ(c.data().CoinGt, 2);

    EXPECT_EQ(c.GetABString(), ABTest::Undefined);
    // The group is stored as its name in text and converted back on reading; text that matches no
    // group reads as Undefined.
    c.SetABString(ABTest::ExpertMd);
    EXPECT_EQ(c.data().abString, "ExpertMd");
    EXPECT_EQ(c.GetABString(), ABTest::ExpertMd);
    c.data().abString = "Garbled";  // a damaged or edited file
    EXPECT_EQ(c.GetABString(), ABTest::Undefined);
}

TEST_F(RecordsTest, TutorialEndAndClear) {
    auto& c = UserDataCtrl::Instance();
    // Ending the tutorial touches two records: FirstLogic becomes 1 in the player's record and the
    // current scene moves from 3 to 6.
    c.WriteNovice();
    EXPECT_FALSE(c.IsFirstLogic());
    EXPECT_EQ(SceneDataCtrl::Instance().data().sceneID, 6);
    EXPECT_EQ(OnDisk<UserDataCtrl>("userData.json").FirstLogic, 1);  // written at once

    BusProbe bus({kGold});
    c.AddGold(70);
    bus.got.clear();
    // Puts the new-record values back and writes them at once, which is why the flag is down
    // afterwards. The gold message lets listeners replace the old 70.
    c.ClearData();
    EXPECT_EQ(bus.got, (Got{{kGold, -1}}));
    EXPECT_FALSE(c.dataChange);
    const UserData disk = OnDisk<UserDataCtrl>("userData.json");
    EXPECT_EQ(disk.goldCount, 0);
    EXPECT_EQ(disk.FirstLogic, 0);
    EXPECT_EQ(disk.songDatas.size(), 2u);
}

TEST_F(RecordsTest, WeaponProgressAndOwnership) {
    auto& m = EquipDataMgr::Instance();
    BusProbe bus({Id(EquipMes::ADRefesh), Id(SceneEquipMes::ADRefesh)});
    m.data();
    EXPECT_EQ(m.GetProgress(2003), 0);  // creates an entry, not owned, unmarked
    EXPECT_FALSE(m.dataChange);
    // Each step sends two messages, 74 and then 94, so three steps make six entries.
    for (int i = 0; i < 3; ++i) m.AddProgress(2004);
    EXPECT_EQ(m.GetProgress(2004), 3);
    EXPECT_EQ(bus.got, (Got{{74, 2004}, {94, 2004}, {74, 2004}, {94, 2004}, {74, 2004}, {94, 2004}}));
    // IsGet() is true here although the entry's isGet field is 0: having an entry is not the same
    // as owning the weapon.
    EXPECT_TRUE(m.data().IsGet(2004));
    EXPECT_EQ(m.data().GetEquipDataByID(2004).isGet, 0);

    m.GetAEquip(2004);  // had an entry: now owned, logged
    EXPECT_EQ(m.data().GetEquipDataByID(2004).isGet, 1);
    // Obtaining a weapon also equips it.
    EXPECT_EQ(m.data().equipID, 2004);
    EXPECT_TRUE(LogHas("  ___  多次添加的 id2004", eng::LogLevel::Error));
    m.GetAEquip(2005);  // new entry, owned
    EXPECT_EQ(m.data().equipDatas.back().id, 2005);
    EXPECT_EQ(m.data().equipDatas.back().isGet, 1);
    // Only 2004 had an entry beforehand, so the repeat is logged once. The long underscore line is
    // expected twice, for two weapons obtained.
    EXPECT_EQ(CountLog("多次添加的 id", eng::LogLevel::Error), 1);
    EXPECT_EQ(CountLog("___________", eng::LogLevel::Error), 2);

    // Writing lowers the flag, so the checks below see only Equipped().
    m.WriteData();
    m.Equipped(2005);  // already equipped
    EXPECT_FALSE(m.dataChange);
    m.Equipped(2);
    EXPECT_TRUE(m.dataChange);
    EXPECT_EQ(m.data().equipID, 2);
}

TEST_F(RecordsTest, SceneProgressAndOwnership) {
    auto& c = SceneDataCtrl::Instance();
    BusProbe bus({Id(SceneMes::ADRefesh)});
    c.AddProgress(2);
    c.AddProgress(2);
    EXPECT_EQ(c.GetProgress(2), 2);
    EXPECT_EQ(c.GetProgress(5), 0);
    EXPECT_EQ(bus.got, (Got{{82, 2}, {82, 2}}));
    // The list is now scene 3, the progress entry for 2 and the owned entry for 2. Asking for
    // scene 5 added nothing, unlike the same query for weapons.
    c.GetScene(2);  // a second, owned entry after the progress entry
    const auto& list = c.data().sceneDatas;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].isGet, 0);
    EXPECT_EQ(list[2].id, 2);
    EXPECT_EQ(list[2].isGet, 1);
    // Lookup by id returns the first match, so the progress entry hides the owned one behind it.
    EXPECT_EQ(c.data().GetSceneDataByID(2), &list[1]);

    c.WriteData();
    // Still no change, because obtaining scene 2 did not install it.
    c.InstallScene(3);
    EXPECT_FALSE(c.dataChange);
    c.InstallScene(9);  // ownership is not checked
    EXPECT_EQ(c.data().sceneID, 9);
    EXPECT_TRUE(c.dataChange);
}

TEST_F(RecordsTest, RatingPrompt) {
    auto& g = GradeDataCtrl::Instance();
    g.Close();
    EXPECT_TRUE(g.OldPlay());
    EXPECT_NEAR(static_cast<double>(g.data().lastCloseTime), static_cast<double>(TimeTool::ToTimestamp()), 5);
    g.WriteData();
    const auto stamp = g.data().lastCloseTime;
    EXPECT_FALSE(g.OldPlayNewDay());  // same day: nothing changes
    EXPECT_EQ(g.data().lastCloseTime, stamp);
    EXPECT_FALSE(g.dataChange);

    // Moves the stamp back three days, 259200 seconds, so the next call finds a new day, renews
    // the stamp and marks the record.
    g.data().lastCloseTime = TimeTool::ToTimestamp() - 3 * 24 * 3600;
    EXPECT_TRUE(g.OldPlayNewDay());
    EXPECT_GT(g.data().lastCloseTime, stamp - 10);
    EXPECT_TRUE(g.dataChange);
    g.Grade();
    EXPECT_TRUE(g.HasGrade());
}

TEST_F(RecordsTest, RecommendationsAndSettings) {
    auto& a = AccountSongDataCtrl::Instance();
    // A repeated id is dropped before it is logged, and the list keeps the order of first
    // insertion.
    a.AddIDFirst(3001);
    a.AddIDFirst(3001);
    a.AddIDFirst(2023);
    EXPECT_EQ(a.data().FirstSongIDs, (std::vector<int>{3001, 2023}));
    EXPECT_EQ(CountLog("列表一  加入3001", eng::LogLevel::Error), 1);
    EXPECT_TRUE(a.HasIdInFirst(2023));
    a.WriteData();
    a.ClearData1();
    EXPECT_TRUE(a.data().FirstSongIDs.empty());
    EXPECT_FALSE(a.dataChange);

    auto& s = AppSetDataCtrl::Instance();
    s.data();
    // The file already exists after data(), so deleting it makes any later write visible.
    fs::remove(JsonFile("appSetData.json"));
    s.SetSoundAndVibration(0, 0);  // the stored values: nothing written
    EXPECT_FALSE(fs::exists(JsonFile("appSetData.json")));
    // A real change is written immediately, leaving nothing marked for a later save.
    s.SetSoundAndVibration(1, 0);
    EXPECT_FALSE(s.canSound());
    EXPECT_TRUE(s.canVibration());
    EXPECT_FALSE(s.dataChange);
    EXPECT_EQ(OnDisk<AppSetDataCtrl>("appSetData.json").Sound, 1);
    s.ClearData();
    EXPECT_EQ(OnDisk<AppSetDataCtrl>("appSetData.json").Sound, 0);
}

}  // namespace
