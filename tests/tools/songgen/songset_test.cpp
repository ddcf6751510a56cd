// The generated song set: every song of the song table has its music, its
// preview and a beat map the track can play; the generator refuses rows it
// cannot honour.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "beatmap_read.hpp"
#include "sfx.hpp"
#include "tables.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kOut = SONGSET_OUT;
const std::string kCsv = SONGSET_CSV_DIR;

std::vector<songgen::SongSpec> songs() {
    return songgen::loadSongs(kCsv + "/song_list.csv", kCsv + "/difficulty.csv");
}

std::string songPath(const songgen::SongSpec& s) {
    return kOut + (s.packed ? "/assets/StreamingAssets/mp3/" : "/songserver/mp3/") + std::to_string(s.id) + ".mp3";
}

struct GeneratorRun {
    int status;
    std::string output;
};

GeneratorRun runGenerator(const std::string& args) {
    const std::string cmd = std::string(SONGGEN_BIN) + " " + args + " 2>&1";
    GeneratorRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, "popen failed"};
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    r.status = pclose(p);
    return r;
}

}  // namespace

TEST(SongSet, TablesHoldAtLeast24SongsWithThePackedOnes) {
    const auto all = songs();
    EXPECT_GE(all.size(), 24u);
    int packed = 0;
    for (const auto& s : all) packed += s.packed;
    EXPECT_EQ(packed, 6);
}

TEST(SongSet, EverySongHasMusicPreviewAndAPlayableBeatMap) {
    for (const auto& s : songs()) {
        SCOPED_TRACE("song " + std::to_string(s.id));
        ASSERT_TRUE(fs::exists(songPath(s)));
        EXPECT_GT(fs::file_size(songPath(s)), 500000u);
        EXPECT_TRUE(fs::exists(kOut + "/songserver/mp3/reviewList/" + std::to_string(s.id) + "r.mp3"));
        const auto map = songcheck::readBeatMap(kOut + "/assets/Resources/Json/song/" + std::to_string(s.id) + "_all.json");
        EXPECT_FLOAT_EQ(map.bpm, static_cast<float>(s.bpm));
        const auto notes = map.noteTimes();
        ASSERT_FALSE(notes.empty());
        EXPECT_GE(notes.front(), 2.0f);
        ASSERT_FALSE(map.entries.empty());
        EXPECT_EQ(map.entries.back().kind, songcheck::Entry::End);
        EXPECT_EQ(map.entries.front().kind, songcheck::Entry::Rest);
        for (std::size_t i = 0; i + 1 < map.entries.size(); ++i)
            EXPECT_NE(map.entries[i].kind, songcheck::Entry::End) << "end marker before the end";
    }
}

TEST(SongSet, TutorialHasEnoughBlocksForItsRun) {
    const auto map = songcheck::readBeatMap(kOut + "/assets/Resources/Json/song/2015_all.json");
    int early = 0;
    for (float t : map.noteTimes()) early += t < 70.0f;
    EXPECT_GE(early, 129);
    EXPECT_GE(map.entries.back().start, 80.0f);
}

TEST(SongSet, MenuMusicAndSoundsExist) {
    EXPECT_TRUE(fs::exists(kOut + "/assets/StreamingAssets/mp3/0.mp3"));
    for (const auto& name : songgen::interfaceSoundNames())
        EXPECT_TRUE(fs::exists(kOut + "/assets/Resources/Audio/" + name + ".wav")) << name;
    auto shots = songgen::loadShotSounds(kCsv + "/equip_list.csv");
    if (shots.empty()) shots = songgen::fallbackShotNames();
    for (const auto& name : shots) EXPECT_TRUE(fs::exists(kOut + "/assets/Resources/Audio/" + name + ".wav")) << name;
}

class Refusal : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// A row the generator cannot honour stops it with a message naming the row.
TEST_P(Refusal, NamesTheRow) {
    const fs::path dir = fs::temp_directory_path() / ("songgen-refusal-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(kCsv + "/song_list.csv", dir / "song_list.csv", fs::copy_options::overwrite_existing);
    std::ifstream in(kCsv + "/difficulty.csv");
    std::ofstream out(dir / "difficulty.csv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("3001,", 0) == 0) line = GetParam().first;
        out << line << '\n';
    }
    out.close();
    const GeneratorRun r = runGenerator("--song-list " + (dir / "song_list.csv").string() + " --difficulty " +
                               (dir / "difficulty.csv").string() + " --out " + (dir / "out").string() + " --quiet");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(GetParam().second), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing is written for a refused table";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BadRows, Refusal,
                         ::testing::Values(std::make_pair("3001,120.0,400.0,15,0,8,32,8,2.0", "(id 3001): newBpm 400"),
                                           std::make_pair("3001,120.0,12.5,15,0,8,32,8,2.0", "(id 3001): newBpm 12.5"),
                                           std::make_pair("3001,120.0,fast,15,0,8,32,8,2.0", "(id 3001): column newBpm"),
                                           std::make_pair("3001,120.0", "(id 3001): has 2 cells")));
