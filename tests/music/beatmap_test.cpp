/*
 * Tests how the text of a beat map becomes lists of timed entries, first through the two entry
 * parsers directly and then through ReadData with files written to a temporary root. An entry is a
 * name and letters in brackets, and the letters add up to its length in units of 1/32 beat. All
 * tests share the one Mp3DataMgr instance, whose results are replaced by later reads. The last
 * test reads the shipped songs and checks that they can be played.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/CsvTables.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "music/Mp3DataMgr.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// The list belongs to the shared reader, so callers finish with it before they parse again.
const std::vector<Main>& Parse(const std::string& s) {
    Mp3DataMgr::Instance().AnalysisMain(s);
    return *Mp3DataMgr::Instance().oneMp3->main;
}

void WriteMap(const fs::path& root, const std::string& name, const std::string& text) {
    fs::create_directories(root / "Resources" / "Json" / "song");
    std::ofstream(root / "Resources" / "Json" / "song" / (name + ".json")) << text;
}

// Wraps the entries in a map whose second chapter has another tempo and an entry of its own, so
// reading too far would show. The text goes in unescaped and must be valid inside a JSON string.
std::string MapWith(const std::string& main) {
    return R"({"id": 1, "name": "t", "author": "a", "chapters": [{"bpm": 120, "beats": "4/4", "baseBeats": "1/32",
        "periods": [{"main": ")" +
           main + R"(", "second": ""}]}, {"bpm": 60, "periods": [{"main": "x[Q]"}]}]})";
}

}  // namespace

// Each letter has a fixed length and the lengths are summed: J is 32 and K is 16, so [JK] gives
// 48, and Q with O gives 512 + 1 = 513. Only the exact lower-case "empty" is a pause, "Empty"
// counts as a note. No letters give 0, and a second closing bracket changes nothing.
TEST(BeatMap, EntryParsing) {
    struct Case {
        const char* entry;
        ChaptersType type;
        int length;
    } cases[] = {{"empty[J]", ChaptersType::Empty, 32}, {"C-99[I]", ChaptersType::End, 64},
                 {"x[QO]", ChaptersType::Cl, 513},      {"a1[J]]", ChaptersType::Cl, 32},
                 {"Empty[K]", ChaptersType::Cl, 16},    {"c1[]", ChaptersType::Cl, 0},
                 {"c1[JK]", ChaptersType::Cl, 48},      {"c1[GHLMN]", ChaptersType::Cl, 256 + 128 + 8 + 4 + 2}};
    for (const auto& c : cases) {
        const auto& list = Parse(c.entry);
        ASSERT_EQ(list.size(), 1u) << c.entry;
        EXPECT_EQ(list[0].type, static_cast<int>(c.type)) << c.entry;
        EXPECT_EQ(list[0].blockLength, c.length) << c.entry;
    }
}

TEST(BeatMap, EntriesKeepTheirOrder) {
    const auto& list = Parse("c1[J],empty[K],c1[KK],C-99[J]");
    ASSERT_EQ(list.size(), 4u);
    // The numbers behind the types: 1 is Empty, 2 is Cl and 3 is End. Two K of 16 make the third
    // length 32.
    const int types[] = {2, 1, 2, 3}, lengths[] = {32, 16, 32, 32};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].type, types[i]);
        EXPECT_EQ(list[i].blockLength, lengths[i]);
    }
}

// This parser also lists the objects of an entry. Parentheses group several joined by &, which
// share one length; a name without a lane letter still yields an object, at position None.
TEST(BeatMap, ObjectBearingParser) {
    Mp3DataMgr& m = Mp3DataMgr::Instance();
    m.AnalysisMain2("(a1&g2)[J],e1[K],x[K],empty[J],C-99[J]");
    const auto& list = *m.oneMp32->main;
    ASSERT_EQ(list.size(), 5u);
    ASSERT_EQ(list[0].gameObjs.size(), 2u);
    EXPECT_EQ(list[0].gameObjs[0].type, static_cast<int>(ChapterType::Block));
    EXPECT_EQ(list[0].gameObjs[0].posX, static_cast<int>(PosX::A));
    EXPECT_EQ(list[0].gameObjs[1].type, static_cast<int>(ChapterType::Bomb));
    EXPECT_EQ(list[0].gameObjs[1].posX, static_cast<int>(PosX::G));
    EXPECT_EQ(list[0].blockLength, 32);
    ASSERT_EQ(list[1].gameObjs.size(), 1u);
    EXPECT_EQ(list[1].gameObjs[0].posX, static_cast<int>(PosX::E));
    EXPECT_EQ(list[2].gameObjs[0].posX, static_cast<int>(PosX::None));
    EXPECT_TRUE(list[3].gameObjs.empty());
    EXPECT_EQ(list[4].type, static_cast<int>(ChaptersType::End));
    // Several lane letters: the earliest of a, g, f, e, d wins.
    EXPECT_EQ(Mp3DataMgr::GetPosType("dfa1"), static_cast<int>(PosX::A));
    EXPECT_EQ(Mp3DataMgr::GetPosType("de1"), static_cast<int>(PosX::E));
}

TEST(BeatMap, ReadsOnlyTheFirstChapterAndPeriod) {
    TempDir t;
    WriteMap(t.path(), "7_all", MapWith("empty[H],c1[J],C-99[J]"));
    eng::Resources::SetRoots(t.path());
    auto& one = static_cast<OneMp3&>(Mp3DataMgr::Instance().ReadData("7_all"));
    EXPECT_FLOAT_EQ(one.bpm, 120);
    EXPECT_EQ(one.beats, "4/4");
    EXPECT_EQ(one.name, "t");
    ASSERT_EQ(one.main->size(), 3u);
    // H alone stands for 128 units, four beats.
    EXPECT_EQ((*one.main)[0].blockLength, 128);
    // The track keeps its list while a later read replaces the reader's.
    auto kept = one.main;
    Mp3DataMgr::Instance().ReadData("7_all");
    EXPECT_EQ(kept->size(), 3u);
    EXPECT_NE(kept, Mp3DataMgr::Instance().oneMp3->main);
}

// A map that cannot be read must give an empty list, not a null one, and must not keep the entries
// of the map read before it. The tempo case can take its offset from a map without entries,
// because the tempo stands before them in the text.
TEST(BeatMap, MalformedMapsBecomeEmptyWithAnError) {
    TempDir t;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {{"bad_json", "{\"chapters\": [ "},
                 {"no_chapter", R"({"id": 1, "chapters": []})"},
                 {"no_period", R"({"id": 1, "chapters": [{"bpm": 100, "periods": []}]})"},
                 {"no_bracket", MapWith("c1[J],c1J,C-99[J]")},
                 {"wrong_type", R"({"chapters": "nope"})"},
                 {"huge_number", R"({"id": 1e400, "chapters": []})"},
                 {"empty", ""},
                 {"cut_short", MapWith("c1[J],C-99[J]").substr(0, 60)},
                 {"no_tempo", MapWith("c1[J],C-99[J]").replace(MapWith("").find("120"), 3, "0")},
                 {"no_entries", MapWith("")},
                 // 5,000,000 letters of 16 beats, and 2049 entries of 16 beats: past any song.
                 {"endless_entry", MapWith("c1[J],c1[" + std::string(5'000'000, 'Q') + "],C-99[J]")},
                 {"endless_map", MapWith([] {
                      std::string m;
                      // 2049 entries of 512 units make 1,049,088: each is short enough by itself,
                      // and the sum is what goes too far. The single endless entry would reach
                      // 2,560,000,000, more than a 32-bit int holds.
                      for (int i = 0; i < 2049; ++i) m += "c1[Q],";
                      return m + "C-99[J]";
                  }())}};
    for (const auto& c : cases) WriteMap(t.path(), c.name, c.text);
    eng::Resources::SetRoots(t.path());
    eng::Log::SetEnabled(true);
    // The last name, "missing", has no file, so a failed open is held to the same rules as bad
    // content.
    for (const char* name : {"bad_json", "no_chapter", "no_period", "no_bracket", "wrong_type", "huge_number", "empty",
                             "cut_short", "no_tempo", "no_entries", "endless_entry", "endless_map", "missing"}) {
        // The log outlives a single read, so it has to have grown for its last line to belong to
        // this map.
        const std::size_t before = eng::Log::history().size();
        auto& one = static_cast<OneMp3&>(Mp3DataMgr::Instance().ReadData(name));
        EXPECT_TRUE(one.main && one.main->empty()) << name;
        EXPECT_NE(Mp3DataMgr::Instance().lastError.find(std::string("Json/song/") + name + ": "), std::string::npos)
            << name;
        ASSERT_GT(eng::Log::history().size(), before) << name;
        const auto& line = eng::Log::history().back();
        EXPECT_EQ(line.level, eng::LogLevel::Error) << name;
        EXPECT_NE(line.text.find(name), std::string::npos) << line.text;
    }
}

// A number that does not fit its field leaves that field at its default, with a warning; a
// tempo that does not fit leaves the map without one, so it cannot be played.
TEST(BeatMap, OutOfRangeNumbersTakeTheirDefault) {
    TempDir t;
    // The id is 2 to the power of 40, too large for 32 bits. The entries themselves are good, so
    // the empty list below comes from the tempo alone.
    WriteMap(t.path(), "wide",
             R"({"id": 1099511627776, "chapters": [{"bpm": 1e300, "periods": [{"main": "c1[J],C-99[J]"}]}]})");
    eng::Resources::SetRoots(t.path());
    eng::Log::SetEnabled(true);
    auto& one = static_cast<OneMp3&>(Mp3DataMgr::Instance().ReadData("wide"));
    EXPECT_EQ(one.id, 0);
    EXPECT_EQ(one.bpm, 0);
    EXPECT_TRUE(one.main->empty());
    EXPECT_NE(Mp3DataMgr::Instance().lastError.find("no tempo"), std::string::npos);
    int warnings = 0;
    // Counts by file and field name, because the history can hold lines from other reads. One
    // warning for each field makes two.
    for (const auto& l : eng::Log::history())
        warnings +=
            l.level == eng::LogLevel::Warning && l.text.find("Json/song/wide") != std::string::npos &&
            (l.text.find("\"id\"") != std::string::npos || l.text.find("\"chapters[0].bpm\"") != std::string::npos);
    EXPECT_EQ(warnings, 2);
}

// Every song of the table ships a map with a note, a reachable first note and an end marker.
TEST(BeatMap, EveryShippedSongHasAPlayableMap) {
    eng::Resources::SetRoots(testing_support::AssetsDir());
    const auto& songs = SongListMgr::Instance().GetData();
    ASSERT_FALSE(songs.empty());
    for (const auto& song : songs) {
        const int id = song.id;
        auto& one = static_cast<OneMp3&>(Mp3DataMgr::Instance().ReadData(std::to_string(id) + "_all"));
        // Stops here without a tempo, since the check below divides by it.
        ASSERT_GT(one.bpm, 0) << id;
        double units = 0, firstNote = -1;
        int notes = 0;
        bool end = false;
        for (const Main& m : *one.main) {
            if (m.type == static_cast<int>(ChaptersType::Cl)) {
                // Taken before the entry's own length is added, so this is where the first note
                // starts. It stays at -1 when there is no note, which fails the check below as
                // well.
                if (firstNote < 0) firstNote = units;
                ++notes;
            }
            end = end || m.type == static_cast<int>(ChaptersType::End);
            units += m.blockLength;
        }
        EXPECT_GT(notes, 0) << id;
        // Converts units to seconds with 32 units to a beat. At 120 beats per minute, 128 units
        // are 128 * 60 / (120 * 32) = 2 seconds, just enough.
        EXPECT_GE(firstNote * 60.0 / (one.bpm * 32.0), 2.0) << id;
        EXPECT_TRUE(end) << id;
    }
}
