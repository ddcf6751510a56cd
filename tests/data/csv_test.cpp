/*
 * Checks how CSV text becomes typed rows, first on small tables written into a temporary overlay
 * and then on the tables the game ships. A test writes a table, reads it through CsvDataTools or
 * through the table's manager, and compares both the rows and the error lines in the engine log.
 * Managers read their table once and keep it, so a table has to be written before its manager is
 * first asked for data. The log is shared state as well: error counts cover its whole history, so
 * each expected number includes everything read before it in the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "data/CsvTables.h"
#include "engine/resources.h"
#include "tests/data/data_test_util.h"

using data_test::CountLog;
using data_test::LogHas;
using data_test::WriteText;
namespace fs = std::filesystem;

namespace {

// A row type with int, float and string cells for the generic reader. Its initial values matter,
// because a cell that cannot be converted leaves them in place, and kTypeName is the name that
// shows up in the reader's error lines.
struct Row {
    static constexpr const char* kTypeName = "Row";
    int id = 0;
    std::string name;
    int count = 0;
    float ratio = 0;
    std::string tail;
    static constexpr auto Fields() {
        // Pairs each column name with the member that receives it, in the order of the header the
        // tests write. Five fields are also why a three-cell row is refused with "5 expected".
        return std::tuple{Field("id", &Row::id), Field("name", &Row::name), Field("count", &Row::count),
                          Field("ratio", &Row::ratio), Field("tail", &Row::tail)};
    }
};

// Tables under a resources overlay, on top of the build's packed resources.
class CsvTest : public testing::Test {
protected:
    void SetUp() override {
        eng::Resources::SetRoots(testing_support::AssetsDir(), overlay_.path());
        eng::Log::SetEnabled(true);
    }
    // Writing a name again replaces the table on disk, but not what a manager has already read
    // from it.
    void Table(const std::string& name, const std::string& text) {
        WriteText(overlay_.path() / "Resources" / "csv" / (name + ".csv"), text);
    }
    int Errors() const {
        int n = 0;
        // The comparison adds 1 for an error line and 0 for others; warnings do not count.
        for (const auto& l : eng::Log::history()) n += l.level == eng::LogLevel::Error;
        return n;
    }
    testing_support::TempDir overlay_;
};

TEST_F(CsvTest, HeaderOnlyTableIsEmpty) {
    Table("t", "id,name,count,ratio,tail\n");
    EXPECT_TRUE(CsvDataTools::ReadCsvToDic("csv/t").empty());
    EXPECT_TRUE(CsvDataTools::ReadCsvData<Row>("csv/t").empty());
    // The raw array keeps the header line, so a table without rows has size 1 here and is empty
    // through the other readers.
    EXPECT_EQ(CsvDataTools::GetDataArrayByPath("csv/t").size(), 1u);
    Table("account_songList1", "id\r\n");
    EXPECT_TRUE(AccountSongList1Mgr::Instance().GetData().empty());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(CsvTest, CellRules) {
    // "\r\n" endings, spaces around ids and strings, signs, empty cells, blank lines.
    Table("t",
          "id,name,count,ratio,tail\r\n"
          " 7 ,  Seven Up ,+3, 2.5 ,end  \r\n"
          "\r\n"
          "-2,,  -4 ,-0.25,\r\n"
          "\n"
          "9,a b,0,.5,x\r\n");
    auto t = CsvDataTools::ReadCsvData<Row>("csv/t");
    // The ids come in file order, not sorted, and the two blank lines give neither a row nor an
    // error.
    ASSERT_EQ(t.ids(), (std::vector<int>{7, -2, 9}));
    const Row& a = *t.Find(7);
    EXPECT_EQ(a.name, "Seven Up");
    EXPECT_EQ(a.count, 3);
    EXPECT_FLOAT_EQ(a.ratio, 2.5f);
    EXPECT_EQ(a.tail, "end");  // the "\r" is gone
    // The line "-2,,  -4 ,-0.25," has five cells, the second and the last of them empty. An empty
    // string cell is valid and gives an empty string.
    const Row& b = *t.Find(-2);
    EXPECT_EQ(b.name, "");
    EXPECT_EQ(b.count, -4);
    EXPECT_FLOAT_EQ(b.ratio, -0.25f);
    EXPECT_EQ(b.tail, "");
    EXPECT_FLOAT_EQ(t.Find(9)->ratio, 0.5f);
    // Spaces are trimmed at the ends of a cell only; the one inside "a b" stays.
    EXPECT_EQ(t.Find(9)->name, "a b");
    EXPECT_EQ(Errors(), 0);

    // An int cell at the end of a "\r\n" line.
    Table("account_songList1", "id\r\n3001\r\n 2015 \r\n");
    EXPECT_TRUE(AccountSongList1Mgr::Instance().Has(3001));
    EXPECT_TRUE(AccountSongList1Mgr::Instance().Has(2015));
    EXPECT_FALSE(AccountSongList1Mgr::Instance().Has(2016));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(CsvTest, BadCellsAreLoggedAndLeftAtTheirDefault) {
    Table("t",
          "id,name,count,ratio,tail\n"
          "1,one,abc,1.5,x\n"
          "2,two,,2x,y\n"
          "3,three,99999999999,3,z\n");
    auto t = CsvDataTools::ReadCsvData<Row>("csv/t");
    ASSERT_EQ(t.size(), 3u);  // rows with bad cells are kept
    EXPECT_EQ(t.Find(1)->count, 0);
    EXPECT_FLOAT_EQ(t.Find(1)->ratio, 1.5f);
    EXPECT_EQ(t.Find(1)->tail, "x");  // later fields still filled
    EXPECT_EQ(t.Find(2)->count, 0);
    EXPECT_FLOAT_EQ(t.Find(2)->ratio, 0.0f);
    // 99999999999 is above 2147483647, the largest 32-bit int. It is refused rather than wrapped
    // or clamped, and the field keeps 0.
    EXPECT_EQ(t.Find(3)->count, 0);
    EXPECT_TRUE(LogHas("报错信息: not an integer  --》 \r\n  Row  里的字段 ：int count类型  对应不上值 abc",
                       eng::LogLevel::Error));
    EXPECT_TRUE(LogHas("里的字段 ：float ratio类型  对应不上值 2x", eng::LogLevel::Error));
    EXPECT_TRUE(LogHas("报错信息: integer out of range", eng::LogLevel::Error));
    // One error per bad cell: "abc", the empty count of row 2, "2x" and the number that is too
    // large. An empty cell is therefore an error in an int column, though not in a string column.
    EXPECT_EQ(Errors(), 4);
}

// Whole cells only: trailing characters are refused in int and float cells alike; float cells
// take an exponent.
TEST(CsvCells, ConversionsTakeTheWholeCell) {
    // value is compared only where ok is true. The refused cells cover trailing text, an exponent,
    // a decimal point, a hex prefix, two signs, an inner space and an empty cell.
    struct IntCase {
        const char* cell;
        bool ok;
        int value;
    } ints[] = {{"7", true, 7},     {" +3 ", true, 3}, {"-12\r", true, -12}, {"7x", false, 0},
                {"3abc", false, 0}, {"1e3", false, 0}, {"2.5", false, 0},    {"", false, 0},
                {"0x10", false, 0}, {"+-3", false, 0}, {"9 9", false, 0}};
    for (const auto& c : ints) {
        int v = 0;
        std::string why;
        EXPECT_EQ(CsvDataTools::ParseInt(c.cell, v, &why), c.ok) << c.cell;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.cell;
        else
            EXPECT_EQ(why, "not an integer") << c.cell;
    }
    // Decimal notation only: a hex float, an exponent without digits and a decimal comma are
    // refused, while "2.5E2" gives 2.5 * 100 = 250.
    struct FloatCase {
        const char* cell;
        bool ok;
        float value;
    } floats[] = {{"1e-3", true, 0.001f}, {"2.5E2", true, 250.0f}, {" -4e+1 ", true, -40.0f}, {".5", true, 0.5f},
                  {"2x", false, 0},       {"1e", false, 0},        {"0x1p3", false, 0},       {"1,5", false, 0}};
    for (const auto& c : floats) {
        float v = 0;
        std::string why;
        EXPECT_EQ(CsvDataTools::ParseFloat(c.cell, v, &why), c.ok) << c.cell;
        if (c.ok)
            EXPECT_FLOAT_EQ(v, c.value) << c.cell;
        else
            EXPECT_EQ(why, "not a decimal number") << c.cell;
    }
}

TEST_F(CsvTest, DuplicateAndMalformedRowsAreSkipped) {
    Table("t",
          "id,name,count,ratio,tail\n"
          "1,first,1,1,a\n"
          "1,second,2,2,b\n"
          "2,short,3\n"
          "x,named,4,4,d\n"
          ",empty,5,5,e\n"
          "4,fine,6,6,f\n");
    auto t = CsvDataTools::ReadCsvData<Row>("csv/t");
    // Of six rows two are left. The first row with an id wins, so "second" is dropped, and a row
    // that is too short or has no integer id is dropped whole.
    ASSERT_EQ(t.ids(), (std::vector<int>{1, 4}));
    EXPECT_EQ(t.Find(1)->name, "first");
    EXPECT_TRUE(LogHas("表 csv/t第一列数据（ID）重复", eng::LogLevel::Error));
    EXPECT_TRUE(LogHas("table csv/t line 4: 3 cells, 5 expected; row skipped", eng::LogLevel::Error));
    EXPECT_TRUE(LogHas("table csv/t line 5: first cell \"x\" is not an integer id; row skipped", eng::LogLevel::Error));
    EXPECT_TRUE(LogHas("table csv/t line 6: first cell \"\" is not an integer id", eng::LogLevel::Error));
    EXPECT_EQ(Errors(), 4);
}

TEST_F(CsvTest, MissingTableYieldsNothingAndNamesThePath) {
    EXPECT_TRUE(CsvDataTools::GetDataArrayByPath("csv/nope").empty());
    EXPECT_TRUE(LogHas("table resource not found: csv/nope", eng::LogLevel::Error));
    // Points the resources at a directory that does not exist, so no song_list can be found in the
    // assets either. The manager must then answer null instead of failing.
    eng::Resources::SetRoots(overlay_.path() / "nothing");
    EXPECT_EQ(SongListMgr::Instance().GetSong(2015), nullptr);
    EXPECT_TRUE(LogHas("table resource not found: csv/song_list", eng::LogLevel::Error));
}

TEST_F(CsvTest, ManagersReadOnceAndLookUpById) {
    Table("song_list",
          "id,name,unlock_val,icon,star,author,manufacturer,inFacebook,inYoutube,inTwitter,inInstagram,isGet,isHot,"
          "isNew,inSoundcloud,inSpotify,sceneName,ShortSongTime\n"
          "3001,Tin Moon,200,c1,0,Ana,Lab,https://a.example,,,,1,1,0,,,,45\n"
          "2015,Low Sun,0,c2,0,Bo,Lab,,,,,0,0,1,,,,60\n");
    Table("ADSID", "id,type,adsid\n 0 ,rewarded, unit-a \n2,banner,unit-b\n");
    auto& songs = SongListMgr::Instance();
    ASSERT_EQ(songs.GetData().size(), 2u);
    EXPECT_EQ(songs.GetData()[0].id, 3001);  // file order
    // Points into the manager's own data: the change made through s further down is what a later
    // GetSong returns.
    SongList* s = songs.GetSong(3001);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Tin Moon");
    EXPECT_EQ(s->unlock_val, 200);
    EXPECT_EQ(s->inFacebook, "https://a.example");
    EXPECT_EQ(s->isGet, 1);
    EXPECT_EQ(s->ShortSongTime, 45);
    EXPECT_EQ(songs.GetSong(9999), nullptr);
    EXPECT_EQ(songs.GetSingleData(2015)->isNew, 1);

    // Screens keep a working copy: changes stay in memory, the table is not read again.
    s->isGet = 0;
    // The new file has a header and no rows. If the manager read it again, the lookup below would
    // find nothing and the size would drop from 2 to 0.
    Table("song_list", "id\n");
    EXPECT_EQ(songs.GetSong(3001)->isGet, 0);
    EXPECT_EQ(songs.GetData().size(), 2u);

    EXPECT_EQ(ADSMgr::Instance().GetSingleData(0)->adsid, "unit-a");
    // This table keeps its id as text, trimmed from " 0 " to "0", while lookup still goes by the
    // integer 0.
    EXPECT_EQ(ADSMgr::Instance().GetSingleData(0)->id, "0");
    // The ids are 0 and 2; the gap between them gives null, not the nearest row.
    EXPECT_EQ(ADSMgr::Instance().GetSingleData(1), nullptr);

    for (int id : {2015, 2016, 2002, 2023, 2037, 2059}) EXPECT_TRUE(SongCommonData::InStreaming(id)) << id;
    // Being in the song table is not enough: 3001 has a row above and still is not one of the
    // streaming ids.
    EXPECT_FALSE(SongCommonData::InStreaming(3001));
}

// Every table the game ships parses cleanly through the manager that reads it.
TEST(ShippedTables, EveryTableParsesWithoutErrors) {
    eng::Resources::SetRoots(testing_support::AssetsDir());
    eng::Log::SetEnabled(true);
    // Maps a table's file name to the manager that reads it. A new CSV file in the assets fails
    // the test until it gets an entry here.
    const std::map<std::string, std::function<std::size_t()>> readers = {
        {"song_list", [] { return SongListMgr::Instance().GetData().size(); }},
        {"equip_list", [] { return EquipListMgr::Instance().GetData().size(); }},
        {"scene_list", [] { return SceneListMgr::Instance().GetData().size(); }},
        {"difficulty", [] { return DifficultyMgr::Instance().GetData().size(); }},
        {"ADSID", [] { return ADSMgr::Instance().GetData().size(); }},
        {"account_songList1", [] { return AccountSongList1Mgr::Instance().GetData().size(); }},
    };
    std::set<std::string> present;
    for (const auto& e : fs::directory_iterator(testing_support::AssetsDir() / "Resources" / "csv")) {
        const std::string name = e.path().stem().string();
        ASSERT_EQ(e.path().extension(), ".csv") << e.path();
        auto it = readers.find(name);
        ASSERT_NE(it, readers.end()) << "no reader for table " << name;
        present.insert(name);
        // Remembers where the log stood, so that only lines written while reading this table are
        // reported. A line of any level counts as a failure, not just errors.
        const std::size_t before = eng::Log::history().size();
        EXPECT_GT(it->second(), 0u) << name;
        for (std::size_t i = before; i < eng::Log::history().size(); ++i)
            ADD_FAILURE() << name << ": " << eng::Log::history()[i].text;
    }
    // These four tables must be there. song_list and difficulty may be absent, which is why the
    // checks on them further down first look in present.
    for (const char* mine : {"equip_list", "scene_list", "ADSID", "account_songList1"})
        EXPECT_TRUE(present.contains(mine)) << mine;

    // Weapons: the two starting weapons, both unlock kinds, every quality, known sounds.
    const std::set<std::string> sounds = {"shot_laser", "shot_blaster", "shot_pulse",   "shot_plasma",
                                          "shot_bell",  "shot_rail",    "shot_scatter", "shot_arc"};
    auto& equips = EquipListMgr::Instance();
    EXPECT_GE(equips.GetData().size(), 8u);
    for (int id : {2016, 2}) {
        ASSERT_NE(equips.GetSingleData(id), nullptr) << id;
        EXPECT_EQ(equips.GetSingleData(id)->unlock, 2) << id;
    }
    std::set<int> unlocks, qualities;
    std::set<std::string> names;
    for (const auto& e : equips.GetData()) {
        unlocks.insert(e.unlock);
        qualities.insert(e.quality);
        names.insert(e.name);
        EXPECT_TRUE(sounds.contains(e.soundName)) << e.id << " " << e.soundName;
        // With unlock 2 the limit is -1, so a cost of 0 passes; with any other unlock kind the
        // cost has to be above 0.
        EXPECT_GT(e.cost, e.unlock == 2 ? -1 : 0) << e.id;
    }
    // Comparing whole sets works both ways: each value must occur at least once, and no other
    // value may.
    EXPECT_EQ(unlocks, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(qualities, (std::set<int>{1, 2, 3, 4}));
    EXPECT_TRUE(names.contains("Accurate"));
    EXPECT_TRUE(names.contains("Jingle Bell"));

    // Scenes: the random row first; ids 0 .. count-2 are the real scenes a random pick can land on.
    auto& scenes = SceneListMgr::Instance().GetData();
    // An ASSERT, because front() on an empty list would be undefined behaviour.
    ASSERT_GE(scenes.size(), 6u);
    EXPECT_EQ(scenes.front().id, 6);
    std::set<int> sceneIds, sceneUnlocks;
    for (const auto& s : scenes) {
        sceneIds.insert(s.id);
        sceneUnlocks.insert(s.unlock);
    }
    // With seven rows, for example, this asks for ids 0 to 5, and the first row, id 6, is the
    // random one.
    for (int id = 0; id + 1 < static_cast<int>(scenes.size()); ++id) EXPECT_TRUE(sceneIds.contains(id)) << id;
    EXPECT_EQ(SceneListMgr::Instance().GetSingleData(3)->unlock, 2);
    EXPECT_TRUE(sceneUnlocks.contains(0) && sceneUnlocks.contains(1));

    for (int id = 0; id <= 3; ++id) {
        ASSERT_NE(ADSMgr::Instance().GetSingleData(id), nullptr) << id;
        EXPECT_FALSE(ADSMgr::Instance().GetSingleData(id)->adsid.empty());
    }

    // Recommendations name songs the song list has (packed or downloadable).
    std::set<int> known = {2015, 2016, 2002, 2023, 2037, 2059};
    // Adds 18 ids to the six above, so a recommendation may name one of 24 songs.
    for (int id = 3001; id <= 3018; ++id) known.insert(id);
    auto& recs = AccountSongList1Mgr::Instance().GetData();
    EXPECT_GE(recs.size(), 6u);
    for (const auto& r : recs) {
        EXPECT_TRUE(known.contains(r.id)) << r.id;
        if (present.contains("song_list")) {
            EXPECT_NE(SongListMgr::Instance().GetSong(r.id), nullptr) << r.id;
        }
    }
    if (present.contains("song_list") && present.contains("difficulty")) {
        for (const auto& s : SongListMgr::Instance().GetData()) {
            // Each song needs a difficulty row under its own id.
            EXPECT_NE(DifficultyMgr::Instance().GetSingleData(s.id), nullptr) << s.id;
        }
    }
}

}  // namespace
