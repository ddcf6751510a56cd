// Importing a player's own file. The fixtures are made here, from the generator's songs
// re-encoded with libsndfile, so the notes the import finds can be held against the
// generator's own chart of the same music.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "analysis.hpp"
#include "beatmap_read.hpp"
#include "data/UserSongs.h"
#include "loudness.hpp"
#include "music/SongImport.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;
using songgen::Level;
using testing_support::TempDir;

namespace {

// The generator's songs, charts and plans are found from the parent of the assets directory, so
// these tests need a build that has already produced them.
fs::path BuildDir() { return testing_support::AssetsDir().parent_path(); }
fs::path GeneratedSong(int id) { return BuildDir() / "songserver" / "mp3" / (std::to_string(id) + ".mp3"); }
fs::path GeneratedMap(int id) {
    return testing_support::AssetsDir() / "Resources" / "Json" / "song" / (std::to_string(id) + "_all.json");
}

// Writes stereo samples at 44.1 kHz in a libsndfile format.
void WriteAudio(const fs::path& path, const songgen::Bus& a, int format, std::size_t frames = 0) {
    // Passing 0 for frames writes the whole bus. A larger count pads the end with silence and a
    // smaller one cuts it, which lets a short or empty bus become a file of any length.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal assertion can only stand in a function that returns void, which is why the path is
    // passed in and not returned.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    if (frames == 0) frames = a.size();
    // Interleaves the channels as libsndfile expects: frame i takes places 2i for left and 2i + 1
    // for right.
    std::vector<float> inter(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        inter[2 * i] = i < a.size() ? a.l[i] : 0.0f;
        inter[2 * i + 1] = i < a.size() ? a.r[i] : 0.0f;
    }
    // In blocks: the Vorbis encoder does not take a whole song in one call.
    for (std::size_t at = 0; at < frames; at += 4096)
        sf_writef_float(f, inter.data() + 2 * at, static_cast<sf_count_t>(std::min<std::size_t>(4096, frames - at)));
    // Closing completes the header and writes what is still buffered, so it must come before
    // anyone reads the file.
    sf_close(f);
}

// The same sine on both channels, with level as its peak. Ten seconds give 441000 samples.
songgen::Bus Tone(double seconds, double hz, float level) {
    songgen::Bus b(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < b.size(); ++i)
        b.l[i] = b.r[i] = level * static_cast<float>(std::sin(2 * M_PI * hz * i / 44100.0));
    return b;
}

std::vector<float> NoteTimes(const fs::path& map) { return songcheck::readBeatMap(map.string()).noteTimes(); }

// Median distance (ms) from each note to the nearest note of the reference.
double MedianDistanceMs(const std::vector<float>& notes, std::vector<float> ref) {
    // The binary search below needs ascending times. The reference is taken by value so that
    // sorting leaves the caller's list alone.
    std::sort(ref.begin(), ref.end());
    std::vector<double> d;
    for (float t : notes) {
        // Finds the first reference note at or after t. The nearest one is either that or its
        // predecessor. With references at 1.00 and 1.50 and a note at 1.02, the next is 0.48 s
        // away and the one before 0.02 s, which gives 20 ms.
        auto it = std::lower_bound(ref.begin(), ref.end(), t);
        // Stays this large only if the reference is empty, so a chart without notes fails the
        // limit instead of passing as a perfect match.
        double best = 1e9;
        if (it != ref.end()) best = *it - t;
        if (it != ref.begin()) best = std::min<double>(best, t - *(it - 1));
        d.push_back(best * 1000);
    }
    return songcheck::percentile(d, 0.5);
}

std::vector<std::string> SongFolders(const fs::path& dataDir) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a root that does not exist gives an empty list instead of throwing.
    // Names starting with a dot are listed too, so the remains of an unfinished import count as
    // folders.
    for (const auto& e : fs::directory_iterator(UserSongs::Root(dataDir), ec))
        out.push_back(e.path().filename().string());
    return out;
}

SongImport::Result ImportFile(const fs::path& file, const fs::path& dataDir, Level level = Level::Normal) {
    SongImport::Options o;
    o.file = file;
    o.dataDir = dataDir;
    o.level = level;
    return SongImport::Import(o);
}

// Reads the level the generator planned for the song, so that the import charts it at the same
// level and the two sets of notes can be compared. A missing plan file or level key throws and
// fails the test.
Level GeneratedLevel(int id) {
    std::ifstream in(BuildDir() / "songset" / (std::to_string(id) + "_plan.json"));
    const auto plan = nlohmann::json::parse(in);
    Level level = Level::Normal;
    SongImport::ParseLevel(plan.at("level").get<std::string>(), &level);
    return level;
}

}  // namespace

// One generated song per format: the import hears the generator's events.
TEST(SongImport, NotesSitOnTheGeneratorsEventsInEveryFormat) {
    struct Case {
        int song;
        // Container and encoding combined, as libsndfile takes them.
        int format;
        const char* ext;
    };
    const Case cases[] = {{3001, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "ogg"},
                          {3005, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "flac"},
                          {3012, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "wav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // A new data directory for each format, so no case meets a song that an earlier one
        // imported.
        TempDir t;
        const fs::path file = t.path() / (std::string("song.") + c.ext);
        WriteAudio(file, songgen::decodeMp3(GeneratedSong(c.song).string()), c.format);
        const Level level = GeneratedLevel(c.song);
        const SongImport::Result r = ImportFile(file, t.path() / "data", level);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.record.tempoFound);
        // Measured from the import's notes to the generator's, so notes the import leaves out cost
        // nothing, while invented ones push the distance up. As a median it lets almost half of
        // them lie further off.
        const double median = MedianDistanceMs(NoteTimes(r.beatMap), NoteTimes(GeneratedMap(c.song)));
        std::printf("import of %d as %s: %d notes, %.1f BPM, median %.1f ms from the generator's notes, %.2f s\n",
                    c.song, c.ext, r.record.notes, r.record.bpm, median, r.seconds);
        EXPECT_LE(median, 10.0);
        EXPECT_TRUE(fs::is_regular_file(r.audio));
        EXPECT_TRUE(fs::is_regular_file(r.preview));
        EXPECT_TRUE(fs::is_regular_file(r.cover));
        // Stored at the set's loudness, under its true-peak limit.
        const auto loud = songgen::measureLoudness(songgen::decodeMp3(r.audio.string()), false, true);
        EXPECT_NEAR(loud.integrated, -14.0, 1.0);
        EXPECT_LE(loud.truePeak, -1.0);
        const auto preview = songgen::decodeMp3(r.preview.string());
        // Half a second either way allows 1300950 to 1345050 samples at 44.1 kHz.
        EXPECT_NEAR(static_cast<double>(preview.size()) / 44100, 30.0, 0.5);
    }
}

// Every level's chart keeps its band, its gap and its peak, and the lead-in rest.
TEST(SongImport, EachLevelKeepsItsBand) {
    const songgen::Bus song = songgen::decodeMp3(GeneratedSong(3003).string());
    std::vector<float> mono(song.size());
    // Averaging instead of adding keeps the mix within the range of the two channels.
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (song.l[i] + song.r[i]);
    // The analysis does not depend on the level, so it is made once and the three charts are built
    // from it.
    const SongImport::Analysis a = SongImport::Analyse(mono, 44100);
    for (Level level : {Level::Easy, Level::Normal, Level::Hard}) {
        SCOPED_TRACE(songgen::levelName(level));
        const auto& rule = songgen::levelRule(level);
        const SongImport::Chart chart = SongImport::MakeChart(a, level);
        TempDir t;
        const fs::path map = t.path() / "map.json";
        // The temporary stream is closed at the end of this statement, so the map is complete when
        // it is read back below.
        std::ofstream(map) << SongImport::BeatMapJson(chart, 100000, "t", "a");
        const auto read = songcheck::readBeatMap(map.string());
        const auto times = read.noteTimes();
        // Stops here on a nearly empty chart, because the lines below use the first and last note
        // and divide by the time between them.
        ASSERT_GT(times.size(), 10u);
        // Counts gaps, not notes: 61 notes spread over 30 s make 60 gaps, a mean of 2 per second.
        const double mean = (times.size() - 1) / (times.back() - times.front());
        EXPECT_GE(mean, rule.minMean);
        EXPECT_LT(mean, rule.maxMean);
        EXPECT_GE(times.front(), 2.0f);
        EXPECT_LE(times.back(), a.seconds - 2.0);
        // The 0.02 s of slack lets a gap come out slightly under the rule without failing.
        for (std::size_t i = 1; i < times.size(); ++i) ASSERT_GE(times[i] - times[i - 1], rule.minGapSeconds - 0.02);
        // A sliding window: j is the first note no more than 5 s before note i. It only moves
        // forward, as the times ascend.
        for (std::size_t i = 0, j = 0; i < times.size(); ++i) {
            while (times[j] < times[i] - 5) ++j;
            // The window includes both its ends, so an even rate fits one note more than rate
            // times length. At 4 per second, notes from 0 to 5 s number 21, which is 4 * 5 + 1.
            ASSERT_LE(static_cast<double>(i - j + 1), rule.maxPeak * 5 + 1);
        }
        EXPECT_EQ(read.entries.back().kind, songcheck::Entry::End);
    }
}

TEST(SongImport, BadFilesGiveOneLineAndWriteNothing) {
    TempDir t;
    const fs::path data = t.path() / "data";
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(t.path() / name, std::ios::binary) << bytes;
        return t.path() / name;
    };
    const fs::path text = write("notes.mp3", "these are not sounds\n");
    // The explicit length 8 keeps the zero bytes, where a plain C string would end at the first.
    // The file starts with the FLAC marker but holds no usable stream after it, so neither name
    // nor marker is enough to be accepted.
    const fs::path broken = write("broken.flac", std::string("fLaC\0\0\0\x22", 8) + std::string(4000, '\x5a'));
    const fs::path silent = t.path() / "silent.wav";
    // An empty bus padded to 35 s, or 1543500 frames, long enough that silence and not length is
    // the reason given.
    WriteAudio(silent, songgen::Bus(0), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 35 * 44100);
    const fs::path shortFile = t.path() / "short.wav";
    WriteAudio(shortFile, Tone(10, 440, 0.3f), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const fs::path longFile = t.path() / "long.flac";
    // Two seconds of tone followed by silence up to 16 minutes, so the file is not silent. FLAC
    // packs it small, where 16-bit WAV would take about 169 MB.
    WriteAudio(longFile, Tone(2, 440, 0.3f), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16 * 60 * 44100);
    struct Case {
        fs::path file;
        const char* says;
    };
    const Case cases[] = {{text, "not an audio file"}, {broken, "not an audio file"},
                          {silent, "silent"},          {shortFile, "too short"},
                          {longFile, "too long"},      {t.path() / "none.ogg", "no such file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const SongImport::Result r = ImportFile(c.file, data);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        // The data directory is shared by the cases and checked after each one, so the first
        // import to leave something behind is the one named in the trace.
        EXPECT_TRUE(SongFolders(data).empty());
    }
    // The launcher says it in one line with exit status 1.
    const auto run = testing_support::RunLauncher("import " + shortFile.string() + " --data-dir " + data.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("too short"), std::string::npos) << run.out;
    // Exactly one line break in the whole output, so nothing else is printed around the message.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

// A second import of the same file, the id range, removal, an interrupted import and the
// leftovers of one that died: all on one imported song, which costs a few seconds.
TEST(SongImport, SameFileRangeRemovalAndInterruption) {
    TempDir t;
    const fs::path data = t.path() / "data";
    const fs::path file = t.path() / "mine.wav";
    WriteAudio(file, songgen::decodeMp3(GeneratedSong(3002).string()), SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    // An import stopped half-way leaves nothing.
    std::atomic<bool> stop{false};
    SongImport::Options o;
    o.file = file;
    o.dataDir = data;
    // The import watches this flag while it runs, and the progress callback below sets it from
    // inside the same call.
    o.cancel = &stop;
    o.progress = [&](float share) {
        // Compares with >= because the reported shares need not hit 0.6 exactly.
        if (share >= 0.6f) stop = true;
    };
    const auto stopped = SongImport::Import(o);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(SongFolders(data).empty());

    // What a killed import left is cleaned at the next.
    fs::create_directories(UserSongs::Root(data) / ".import-999999999-7");
    std::ofstream(UserSongs::Root(data) / ".import-999999999-7" / "song.mp3") << "half";
    const auto first = ImportFile(file, data);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_FALSE(first.existing);
    // The listing holds nothing but the new song's folder, named by its id, so the planted
    // leftover is gone.
    EXPECT_EQ(SongFolders(data), std::vector<std::string>{std::to_string(first.record.song.id)});

    // Ids from a range the packed tables never use.
    EXPECT_TRUE(UserSongs::IsUserSong(first.record.song.id));
    std::ifstream table(testing_support::AssetsDir() / "Resources" / "csv" / "song_list.csv");
    std::string line;
    // Skips the heading line, which has no id to convert.
    std::getline(table, line);
    while (std::getline(table, line))
        if (!line.empty()) {
            // stoi reads the number at the start of the line and stops at the first character that
            // is not a digit, so the other columns do no harm.
            EXPECT_FALSE(UserSongs::IsUserSong(std::stoi(line))) << line;
        }

    // Asks for another level on purpose: the file alone decides that the song is already there,
    // and the first import's id is returned.
    const auto again = ImportFile(file, data, Level::Hard);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.existing);
    EXPECT_EQ(again.record.song.id, first.record.song.id);
    EXPECT_EQ(SongFolders(data).size(), 1u);

    const auto listed = UserSongs::List(data);
    ASSERT_EQ(listed.size(), 1u);
    // The name comes from the file name mine.wav without its extension, as WriteAudio sets no
    // title.
    EXPECT_EQ(listed[0].song.name, "mine");
    EXPECT_EQ(listed[0].difficulty.id, first.record.song.id);

    std::string why;
    EXPECT_TRUE(SongImport::Remove(data, first.record.song.id, &why)) << why;
    EXPECT_TRUE(SongFolders(data).empty());
    // The song is already gone, so removing it a second time reports failure, as does an id that
    // no import here produced.
    EXPECT_FALSE(SongImport::Remove(data, first.record.song.id, &why));
    EXPECT_FALSE(SongImport::Remove(data, 2016, &why));
}

TEST(SongImport, TagsAreCleanedAndCut) {
    struct Case {
        std::string raw;
        // Counted in bytes, not characters. In the last case each character takes three bytes, so
        // a limit of 4 keeps the first and drops the second whole, leaving 3.
        std::size_t max;
        std::string want;
    };
    // Runs of blanks, tabs and line breaks shrink to one space and vanish at the ends. Control
    // characters, markup tags and bytes that are not valid UTF-8 are dropped, while a proper
    // two-byte character stays.
    const Case cases[] = {
        {"Plain Title", 60, "Plain Title"},
        {"  two\t\nlines\r\x07 ", 60, "two lines"},
        {"<color=red>Red</color> <size=90>Big</size>", 60, "Red Big"},
        {"caf\xc3\xa9 \xff\xfe ok", 60, "caf\xc3\xa9 ok"},
        {std::string(100, 'x'), 60, std::string(60, 'x')},
        {"\xe6\x97\xa5\xe6\x9c\xac", 4, "\xe6\x97\xa5"},  // cut at a character, not inside one
    };
    for (const Case& c : cases) EXPECT_EQ(SongImport::CleanTag(c.raw, c.max), c.want) << c.raw;
}
