// Replays: the file's format and its refusals, the cap, and whole runs recorded by the bot
// and played back by `laneshot --replay`, which must give the same report.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayWatch.h"
#include "app/replay/Replays.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunLauncher;
using testing_support::TempDir;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

ReplayData Sample() {
    ReplayData r;
    r.gameVersion = "1.0";
    r.song = 2016;
    r.beatMapHash = "ab";
    r.audioHash = "cd";
    r.records = {{"userData.json", {{"goldCount", 5}}}};
    r.events = {{1, 16.667, ReplayEvent::Down, 360.5f, 200.25f, 0},
                {2, 33.333, ReplayEvent::Seed, 0, 0, 7},
                {2, 33.333, ReplayEvent::Up, 360.5f, 200.25f, 0}};
    r.report = {{"score", 12}};
    return r;
}

TEST(ReplayFile, RoundTripsEveryField) {
    const auto back = ReplayFile::Decode(ReplayFile::Encode(Sample()), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->song, 2016);
    EXPECT_EQ(back->records, Sample().records);
    EXPECT_EQ(back->report, Sample().report);
    ASSERT_EQ(back->events.size(), 3u);
    EXPECT_EQ(back->events[0].x, 360.5f);
    EXPECT_EQ(back->events[1].kind, ReplayEvent::Seed);
    EXPECT_EQ(back->events[1].seed, 7u);
}

TEST(ReplayFile, RefusesBadFilesWithALine) {
    const std::string good = ReplayFile::Encode(Sample());
    std::string flipped = good;
    flipped[good.size() - 3] ^= 0x10;
    std::string newer = good;
    newer[8] = 2;  // format version, little-endian
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "cut short"},
        {"header only", good.substr(0, 12), "cut short"},
        {"body cut", good.substr(0, good.size() - 10), "cut short"},
        {"someone else's", "PK\x03\x04 not ours at all", "not a replay"},
        {"newer format", newer, "newer version"},
        {"changed byte", flipped, "checksum"},
        {"bytes appended", good + "x", "after its end"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ReplayFile::Decode(c.bytes, &why)) << c.name;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
    }
}

TEST(Replays, KeepsTheNewestFiftyAndEveryKeptOne) {
    TempDir t;
    for (int i = 0; i < 55; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "replay-%013d-2016-%d.lsr", 1000 + i, i);
        Spit(t.path() / name, "x");
    }
    Spit(t.path() / "kept-replay-0000000000001-2016-0.lsr", "x");
    Spit(t.path() / "notes.txt", "x");
    Replays::Prune(t.path());
    int replays = 0;
    for (const auto& e : fs::directory_iterator(t.path()))
        replays += e.path().filename().string().rfind("replay-", 0) == 0;
    EXPECT_EQ(replays, Replays::kMaxKept);
    EXPECT_FALSE(fs::exists(t.path() / "replay-0000000001004-2016-4.lsr"));  // the oldest went
    EXPECT_TRUE(fs::exists(t.path() / "replay-0000000001005-2016-5.lsr"));
    EXPECT_TRUE(fs::exists(t.path() / "kept-replay-0000000000001-2016-0.lsr"));
    EXPECT_TRUE(fs::exists(t.path() / "notes.txt"));
}

// A returning player (tutorial done, first bomb explained), with settings of its own; with
// `expert`, the expert mode of song 2016 is open (its bombs end a poor run).
struct Player {
    TempDir t;
    fs::path data = t.path() / "data";
    fs::path settings = t.path() / "settings.json";
    explicit Player(bool expert = false) {
        fs::create_directories(data / "json");
        std::ofstream(data / "json/userData.json")
            << (expert ? R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1, "ExpertMd": 1,
                  "songDatas": [{"songID": 2016, "Stars": 3, "topScore": 0, "difficultyModle": 1}]})"
                       : R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1})");
        std::ofstream(settings) << "{}";
    }
    std::string Args() const { return "--headless --data-dir " + data.string() + " --settings " + settings.string(); }
    nlohmann::json Read(const fs::path& p) const { return nlohmann::json::parse(Slurp(p), nullptr, false); }
    fs::path OnlyReplay() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(data / "replays")) files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files[0];
    }
};

// What the playback's report must share with the bot's: all but the wall time, the bot and
// the simulated seconds (the replay counts those from the wait for the start to the results).
nlohmann::json Comparable(nlohmann::json r) {
    for (const char* k : {"wallSeconds", "bot", "simulatedSeconds"}) r.erase(k);
    return r;
}

struct BotRun {
    const char* name;
    const char* args;  // after --autoplay
    bool expert;
};

class BotRunReplay : public testing::TestWithParam<BotRun> {};

TEST_P(BotRunReplay, ReproducesTheReport) {
    Player p(GetParam().expert);
    const fs::path report = p.t.path() / "bot.json", played = p.t.path() / "played.json";
    const auto bot = RunLauncher(p.Args() + " --autoplay " + GetParam().args + " --report " + report.string());
    ASSERT_EQ(bot.status, 0) << bot.out;
    const fs::path replay = p.OnlyReplay();
    const auto again = RunLauncher(p.Args() + " --replay " + replay.string() + " --report " + played.string());
    ASSERT_EQ(again.status, 0) << again.out;
    const nlohmann::json a = p.Read(report), b = p.Read(played);
    EXPECT_EQ(Comparable(a), Comparable(b)) << a.dump() << "\n" << b.dump();
    EXPECT_EQ(b["bot"], "replay");
    if (std::string(GetParam().name) == "died") {
        EXPECT_EQ(b["result"], "died");
    }
    if (std::string(GetParam().name) == "revived") {
        EXPECT_EQ(b["revived"], true);
        const auto& st = b["states"];
        EXPECT_NE(std::find(st.begin(), st.end(), "Pause"), st.end()) << st.dump();
    }
    // Watching pays nothing: the player's coins are those the bot's run left.
    const auto user = p.Read(p.data / "json/userData.json");
    EXPECT_EQ(user["goldCount"], a["coinsPaid"]);
}

const BotRun kBotRuns[] = {
    {"perfect", "2016 --bot perfect", false},
    {"good", "2016 --bot good", false},
    {"poor", "2016 --bot poor --mode long", false},
    {"died", "2016 --bot poor --mode long --expert --seed 3", true},
    // Paused by the bomb, died, revived by an advertisement, died again.
    {"revived", "2016 --bot poor --mode long --expert --seed 3 --revive", true},
};
INSTANTIATE_TEST_SUITE_P(Levels, BotRunReplay, testing::ValuesIn(kBotRuns),
                         [](const testing::TestParamInfo<BotRun>& i) { return std::string(i.param.name); });

// The watch's controls pace the frames to the wall clock and hold them while paused; the run's
// frames are the recorded ones at any speed, so the report is the same (the controls run the
// watch headless too, on a virtual wall clock).
TEST(ReplayWatch, EverySpeedAndAPauseReproduceTheReport) {
    Player p;
    const fs::path report = p.t.path() / "bot.json";
    ASSERT_EQ(RunLauncher(p.Args() + " --autoplay 2016 --bot good --report " + report.string()).status, 0);
    const fs::path replay = p.OnlyReplay();
    const struct {
        const char* controls;
        const char* logs;  // a line the watch writes on its way
    } cases[] = {
        {"1:0.5", "replay: speed 0.5× at frame 0"},
        {"1:2", "replay: speed 2× at frame 0"},
        {"1:2,900:pause,960:play,1500:0.5,2400:1,3000:2", "replay: playing at frame"},
    };
    for (const auto& c : cases) {
        const fs::path played = p.t.path() / "played.json";
        const auto out = RunLauncher(p.Args() + " --log --replay " + replay.string() + " --report " + played.string() +
                                     " --replay-controls " + c.controls);
        ASSERT_EQ(out.status, 0) << c.controls << ": " << out.out;
        EXPECT_NE(out.out.find(c.logs), std::string::npos) << c.controls << ": " << out.out;
        EXPECT_EQ(Comparable(p.Read(report)), Comparable(p.Read(played))) << c.controls;
    }
    // Stopped before the end: no report to check, nothing refused.
    const auto stopped = RunLauncher(p.Args() + " --log --replay " + replay.string() + " --replay-controls 200:back");
    EXPECT_EQ(stopped.status, 0) << stopped.out;
    EXPECT_NE(stopped.out.find("replay: stopped watching at frame"), std::string::npos) << stopped.out;
}

TEST(ReplayRefusal, ChangedReportSongOrBeatMap) {
    Player p;
    ASSERT_EQ(RunLauncher(p.Args() + " --autoplay 2016 --bot good").status, 0);
    const fs::path replay = p.OnlyReplay();
    const ReplayData good = *ReplayFile::Decode(Slurp(replay), nullptr);
    const struct {
        const char* name;
        void (*change)(ReplayData&);
        const char* says;
    } cases[] = {
        {"report", [](ReplayData& r) { r.report["score"] = r.report["score"].get<int>() + 1; },
         "report does not match its events: score"},
        {"beatmap", [](ReplayData& r) { r.beatMapHash = "0"; }, "beat map of song 2016 has changed"},
        {"music", [](ReplayData& r) { r.audioHash = "0"; }, "music of song 2016 has changed"},
        {"song", [](ReplayData& r) { r.song = 424242; }, "song 424242 is not in this game's song list"},
    };
    for (const auto& c : cases) {
        ReplayData r = good;
        c.change(r);
        const fs::path f = p.t.path() / (std::string(c.name) + ".lsr");
        Spit(f, ReplayFile::Encode(r));
        const auto out = RunLauncher(p.Args() + " --replay " + f.string());
        EXPECT_EQ(out.status, 1) << c.name << ": " << out.out;
        EXPECT_NE(out.out.find(c.says), std::string::npos) << c.name << ": " << out.out;
    }
}

}  // namespace

namespace {
// The centre of a strip button in screen coordinates (design pixels, bottom-left origin), from
// the template's layout: the strip is 100 high at the bottom, its buttons centred in it.
eng::Vec2 StripButton(float x) { return {x, 50}; }
}  // namespace

// The strip's buttons under the player's pointer, the keys, and a pause that holds the game's
// frames while the picture goes on.
TEST(ReplayWatch, TheStripAndTheKeysControlIt) {
    testing_support::Game g;
    double now = 0;
    ReplayWatch w(
        60, [&] { return now += 1.0 / 60; }, [&](double t) { now = std::max(now, t); });
    int frames = 0;
    auto step = [&] {
        if (!w.BeforeFrame()) return false;
        ++frames;
        return eng::FrameLoop::Get().Frame();
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(step());  // the strip comes with the screen roots
    ASSERT_EQ(eng::Input::playerSink(), &w);
    const struct {
        const char* what;
        std::function<void()> act;
        bool paused;
        double speed;
    } cases[] = {
        {"Pause", [&] { w.Touch(eng::Input::TouchEdge::Down, StripButton(250)); }, true, 1},
        {"Play", [&] { w.Touch(eng::Input::TouchEdge::Down, StripButton(250)); }, false, 1},
        {"2x", [&] { w.Touch(eng::Input::TouchEdge::Down, StripButton(650)); }, false, 2},
        {"0.5x", [&] { w.Touch(eng::Input::TouchEdge::Down, StripButton(400)); }, false, 0.5},
        {"over the track: nothing",
         [&] {
             w.Touch(eng::Input::TouchEdge::Down, {360, 700});
         },
         false, 0.5},
        {"key 2", [&] { w.Key('2'); }, false, 1},
        {"key +", [&] { w.Key('+'); }, false, 2},
        {"key -", [&] { w.Key('-'); }, false, 1},
        {"space", [&] { w.Key(' '); }, true, 1},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(w.paused(), c.paused) << c.what;
        EXPECT_EQ(w.speed(), c.speed) << c.what;
    }
    // Paused (by the space above): the picture is drawn again with no game frame until the
    // controls' list plays on, 5 steps later.
    const long long before = eng::FrameLoop::Get().framesPlayed();
    ASSERT_TRUE(w.SetControls("8:play", nullptr));
    ASSERT_TRUE(w.BeforeFrame());
    EXPECT_FALSE(w.paused());
    EXPECT_EQ(eng::FrameLoop::Get().framesPlayed(), before);
    w.Back();
    EXPECT_FALSE(w.BeforeFrame());
    EXPECT_TRUE(w.stopped());
}

namespace {
// The Main page's rows in a dump: song id -> (live row index, whether it offers its best run).
std::map<int, std::pair<int, bool>> Rows(const nlohmann::json& dump) {
    std::map<int, std::pair<int, bool>> rows;
    int live = 0;
    for (const auto& r : dump["menu"]["songList"]["main"])
        rows[r["songID"].get<int>()] = {live++, r["bestRun"].get<bool>()};
    return rows;
}
}  // namespace

// "Watch best run" on the song list's row: only where a replay of the song's top score exists;
// pressing it plays that replay in the game (to its end, reproduced), back on the song list,
// with the player's records as they were and no replay of its own.
TEST(ReplayWatch, TheSongRowsBestRun) {
    Player p;
    std::ofstream(p.data / "json/singIn.json") << R"({"day": 3, "lastSingInTime": )" << std::time(nullptr) << "}";
    ASSERT_EQ(RunLauncher(p.Args() + " --autoplay 2016 --bot good").status, 0);
    const fs::path replay = p.OnlyReplay();
    const fs::path script = p.t.path() / "script.json", dump = p.t.path() / "dump.json";
    auto menu = [&](const std::string& steps) {
        std::ofstream(script) << "[{\"wait_ms\": 2500}" << steps << ", {\"dump\": \"" << dump.string() << "\"}]";
        const auto out = RunLauncher(p.Args() + " --log --script " + script.string());
        EXPECT_EQ(out.status, 0) << out.out;
        return out.out;
    };
    menu("");
    auto rows = Rows(p.Read(dump));
    ASSERT_TRUE(rows.count(2016));
    for (const auto& [song, row] : rows) EXPECT_EQ(row.second, song == 2016) << song;

    const std::string records = Slurp(p.data / "json/userData.json");
    const std::string out =
        menu(", {\"tap\": \"SongView:SongList/Viewport/Content/#" + std::to_string(rows[2016].first) +
             "/BestRunBtn\"}, {\"wait_for\": {\"screen\": \"SongView\", \"open\": true}, \"timeout_ms\": 5000}");
    EXPECT_NE(out.find("replay: reproduced " + replay.string()), std::string::npos) << out;
    EXPECT_TRUE(Rows(p.Read(dump))[2016].second);
    EXPECT_EQ(Slurp(p.data / "json/userData.json"), records);
    p.OnlyReplay();  // watching recorded nothing

    // A replay whose music has changed since: refused with its line, the player told, back
    // on the song list.
    ReplayData changed = *ReplayFile::Decode(Slurp(replay), nullptr);
    changed.audioHash = "0";
    Spit(replay, ReplayFile::Encode(changed));
    const std::string refused = menu(", {\"tap\": \"SongView:SongList/Viewport/Content/#" +
                                     std::to_string(rows[2016].first) + "/BestRunBtn\"}, {\"wait_ms\": 500}");
    EXPECT_NE(refused.find("music of song 2016 has changed"), std::string::npos) << refused;
    EXPECT_NE(refused.find("tip: This run cannot be watched any more"), std::string::npos) << refused;
    EXPECT_TRUE(p.Read(dump)["screens"].dump().find("\"SongView\"") != std::string::npos);
    EXPECT_EQ(Slurp(p.data / "json/userData.json"), records);

    // A better score than the replay's: no best run to watch.
    nlohmann::json user = p.Read(p.data / "json/userData.json");
    for (auto& s : user["songDatas"])
        if (s["songID"] == 2016) s["topScore"] = s["topScore"].get<int>() + 1;
    Spit(p.data / "json/userData.json", user.dump());
    menu("");
    EXPECT_FALSE(Rows(p.Read(dump))[2016].second);
}
