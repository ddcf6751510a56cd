// The generated song set: every song of the song table has its music, its
// preview and a beat map the track can play; the generator refuses rows it
// cannot honour.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "beatmap_read.hpp"
#include "sfx.hpp"
#include "tables.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kOut = SONGSET_OUT;
const std::string kCsv = SONGSET_CSV_DIR;

std::vector<songgen::SongSetup> songs() {
    return songgen::loadSongs(kCsv + "/song_list.csv", kCsv + "/difficulty.csv");
}

// Packed songs lie among the game's assets, the others in the song server's tree: song 3001, which
// is not packed, is at /songserver/mp3/3001.mp3.
std::string songPath(const songgen::SongSetup& s) {
    return kOut + (s.packed ? "/assets/StreamingAssets/mp3/" : "/songserver/mp3/") + std::to_string(s.id) + ".mp3";
}

struct GeneratorRun {
    int status;
    std::string output;
};

// The arguments reach the shell unquoted, so paths in them must hold no spaces. Error output is
// merged into the captured text, where the refusal messages are looked for. The status is what
// pclose returns, not a plain exit code, so compare it only with zero.
GeneratorRun runGenerator(const std::string& args) {
    const std::string cmd = std::string(SONGGEN_BIN) + " " + args + " 2>&1";
    GeneratorRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    // This -1 would pass a test for non-zero, but the text then fails the check for the expected
    // message.
    if (!p) return {-1, "popen failed"};
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    r.status = pclose(p);
    return r;
}

}  // namespace

TEST(SongSet, TablesHoldAtLeast36SongsWithThePackedOnes) {
    const auto all = songs();
    EXPECT_GE(all.size(), 36u);
    int packed = 0;
    // The flag adds 1 for a packed song and 0 for another.
    for (const auto& s : all) packed += s.packed;
    EXPECT_EQ(packed, 6);
    for (const auto& s : all) {
        if (s.id == 3001) {
            EXPECT_FALSE(s.packed);
        }
    }
}

TEST(SongSet, EverySongHasMusicPreviewAndAPlayableBeatMap) {
    for (const auto& s : songs()) {
        SCOPED_TRACE("song " + std::to_string(s.id));
        // Has to stop the test, because file_size throws on a file that does not exist. The songs
        // after it are then not checked.
        ASSERT_TRUE(fs::exists(songPath(s)));
        EXPECT_GT(fs::file_size(songPath(s)), 500000u);
        EXPECT_TRUE(fs::exists(kOut + "/songserver/mp3/reviewList/" + std::to_string(s.id) + "r.mp3"));
        const auto map =
            songcheck::readBeatMap(kOut + "/assets/Resources/Json/song/" + std::to_string(s.id) + "_all.json");
        EXPECT_FLOAT_EQ(map.bpm, static_cast<float>(s.bpm));
        const auto notes = map.noteTimes();
        // front() needs at least one note, so an empty list ends the test here.
        ASSERT_FALSE(notes.empty());
        EXPECT_GE(notes.front(), 2.0f);
        ASSERT_FALSE(map.entries.empty());
        EXPECT_EQ(map.entries.back().kind, songcheck::Entry::End);
        EXPECT_EQ(map.entries.front().kind, songcheck::Entry::Rest);
        // Leaves out the last entry, the one place where the end marker belongs.
        for (std::size_t i = 0; i + 1 < map.entries.size(); ++i)
            EXPECT_NE(map.entries[i].kind, songcheck::Entry::End) << "end marker before the end";
    }
}

TEST(SongSet, TutorialHasEnoughBlocksForItsRun) {
    const auto map = songcheck::readBeatMap(kOut + "/assets/Resources/Json/song/2015_all.json");
    int early = 0;
    // Counts the notes that start before the tutorial's time is up.
    for (float t : map.noteTimes()) early += t < songgen::kTutorialSeconds;
    EXPECT_GE(early, songgen::kTutorialBlocks);
    // The last entry is the end marker, so its start is where the map ends.
    EXPECT_GE(map.entries.back().start, 80.0f);
}

TEST(SongSet, MenuMusicAndSoundsExist) {
    EXPECT_TRUE(fs::exists(kOut + "/assets/StreamingAssets/mp3/0.mp3"));
    for (const auto& name : songgen::interfaceSoundNames())
        EXPECT_TRUE(fs::exists(kOut + "/assets/Resources/Audio/" + name + ".wav")) << name;
    auto shots = songgen::loadShotSounds(kCsv + "/equip_list.csv");
    // Without the fallback an empty list would let the loop below pass without checking a file.
    if (shots.empty()) shots = songgen::fallbackShotNames();
    for (const auto& name : shots) EXPECT_TRUE(fs::exists(kOut + "/assets/Resources/Audio/" + name + ".wav")) << name;
}

// The text before the row's first comma is the id that picks the line to replace.
struct BadRow {
    const char* table;  // file whose row of the same id is replaced
    const char* row;
    const char* message;  // part of the expected error
};

class Refusal : public ::testing::TestWithParam<BadRow> {};

// A row the generator cannot honour stops it with a message naming the row,
// before anything is written.
TEST_P(Refusal, NamesTheRow) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("songgen-refusal-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* table : {"song_list.csv", "difficulty.csv"}) {
        std::ifstream in(kCsv + "/" + table);
        std::ofstream out(dir / table);
        for (std::string line; std::getline(in, line);) {
            const std::string row = GetParam().row;
            // Keeps the comma, so "3001," cannot match a row with id 30010.
            const std::string id = row.substr(0, row.find(',') + 1);
            // Just the row under test changes; the other table is copied as it is, so the refusal
            // can be traced to this row.
            if (std::string(table) == GetParam().table && line.rfind(id, 0) == 0) line = row;
            out << line << '\n';
        }
    }
    const GeneratorRun r =
        runGenerator("--song-list " + (dir / "song_list.csv").string() + " --difficulty " +
                     (dir / "difficulty.csv").string() + " --out " + (dir / "out").string() + " --quiet");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(std::string(GetParam().table) + " line "), std::string::npos) << r.output;
    // The output directory must not even have been created, which shows that the check comes
    // before any writing.
    EXPECT_FALSE(fs::exists(dir / "out"));
    fs::remove_all(dir);
}

// The numeric cases come from both sides, such as newBpm 400 and 12.5 or ShortSongTime 200 and 5.
// The others have a word for a number, too few cells, or a tempo the tutorial song cannot use.
INSTANTIATE_TEST_SUITE_P(
    BadRows, Refusal,
    ::testing::Values(
        BadRow{"difficulty.csv", "3001,120.0,400.0,15,0,8,32,8,2.0", "(id 3001): newBpm 400"},
        BadRow{"difficulty.csv", "3001,120.0,12.5,15,0,8,32,8,2.0", "(id 3001): newBpm 12.5"},
        BadRow{"difficulty.csv", "3001,120.0,fast,15,0,8,32,8,2.0", "(id 3001): column newBpm"},
        BadRow{"difficulty.csv", "3001,120.0", "(id 3001): has 2 cells"},
        BadRow{"difficulty.csv", "2015,96.0,96.0,30,-1,16,48,14,2.8", "(id 2015): the tutorial song needs a tempo"},
        BadRow{"song_list.csv", "3001,Long Song,0,cover_3001,0,A,B,,,,,0,0,0,,,,200", "(id 3001): ShortSongTime 200"},
        BadRow{"song_list.csv", "3001,Short Song,0,cover_3001,0,A,B,,,,,0,0,0,,,,5", "(id 3001): ShortSongTime 5"}));
