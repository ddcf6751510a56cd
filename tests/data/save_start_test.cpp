/*
 * Checks how saved records behave across starts of the game, first with a Game inside the test
 * process and then with the launcher as a separate process. The in-process tests step frames and
 * read the JSON files directly. The launcher tests prepare a data directory, run a short script
 * and judge the result by the exit status, the files and the dumped state. Between sessions in one
 * process eng::ResetAll() has to drop the engine state, or the next start would not begin fresh.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "data/AppSetData.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/reset.h"
#include "tests/data/data_test_util.h"

using data_test::LogHas;
using data_test::ReadText;
using data_test::WriteText;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// First start: the tutorial is active; small devices store sound on and vibration off.
TEST(SaveStart, FirstRunStoresSettingsOnSmallDevices) {
    // settingsWritten decides only the expected Vibration value, since the settings file exists in
    // every case. 2048 MB still counts as small, and the last row shows that a small device past
    // its first run keeps vibration on.
    struct Case {
        int memoryMB;
        bool firstRun;
        bool settingsWritten;
    } cases[] = {{4096, true, false}, {2048, true, true}, {1024, true, true}, {2048, false, false}};
    for (const auto& c : cases) {
        TempDir tmp;
        if (!c.firstRun) {
            UserData done;
            done.FirstLogic = 1;
            // The directory must be set before josnDir() is used to build the path. The reset
            // afterwards makes the Game below read the finished tutorial from disk.
            eng::Storage::SetDataDir(tmp.path(), nullptr);
            JsonDataTool::WriteJson(JsonDataTool::josnDir() + "/userData.json", done);
            eng::ResetAll();
        }
        {
            // The inner block destroys the Game before the reset that follows it, and both happen
            // while the temporary directory is still in scope.
            GameOptions o;
            o.dataDir = tmp.path();
            o.memoryMB = c.memoryMB;
            o.firstRun = c.firstRun;
            Game g(o);
            g.Frames(2);
            EXPECT_TRUE(fs::exists(tmp.path() / "json" / "userData.json")) << c.memoryMB;
            // Start-up reads the switches (the settings screen is built, the sound applied), so
            // the record always exists; small devices store vibration off.
            auto s = JsonDataTool::Parse<AppSetData>(ReadText(tmp.path() / "json" / "appSetData.json"));
            ASSERT_TRUE(s) << c.memoryMB;
            EXPECT_EQ(s->Sound, 0);
            // 1 means off, as for Sound.
            EXPECT_EQ(s->Vibration, c.settingsWritten ? 1 : 0) << c.memoryMB;
        }
        eng::ResetAll();
    }
}

TEST(SaveStart, GoingToTheBackgroundSavesChangedRecords) {
    Game g;
    g.Frames(1);
    UserDataCtrl::Instance().AddGold(5);
    const fs::path file = g.dataDir() / "json" / "userData.json";
    // The 5 gold exist only in memory so far; the file still holds the record from the first
    // frame.
    EXPECT_EQ(JsonDataTool::Parse<UserData>(ReadText(file))->goldCount, 0);
    // The focus change is only queued, so another frame has to run before the save happens.
    eng::Input::QueueFocus(false);
    g.Frames(1);
    EXPECT_EQ(JsonDataTool::Parse<UserData>(ReadText(file))->goldCount, 5);
}

// The game as a player starts it: headless, with a script that dumps the state.
class LauncherSave : public testing::Test {
protected:
    // Settings, script and dump sit beside the data directory, not in it, so they don't mix with
    // the save files. The script waits, dumps the state and quits, which lets the process end by
    // itself.
    testing_support::ProcessResult Start() {
        WriteText(tmp_.path() / "settings.json", "{\"logEnabled\": true}");
        WriteText(tmp_.path() / "script.json", "[{\"wait_ms\": 200}, {\"dump\": \"" +
                                                   (tmp_.path() / "dump.json").string() + "\"}, {\"quit\": true}]");
        return testing_support::RunLauncher("--headless --data-dir " + data_.string() + " --settings " +
                                            (tmp_.path() / "settings.json").string() + " --script " +
                                            (tmp_.path() / "script.json").string());
    }
    nlohmann::json Dump() const { return nlohmann::json::parse(ReadText(tmp_.path() / "dump.json")); }
    // The level must match exactly, the text only as a substring.
    static bool DumpLogHas(const nlohmann::json& d, const std::string& level, const std::string& text) {
        for (const auto& l : d["log"])
            if (l["level"] == level && l["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }
    fs::path UserFile() const { return data_ / "json" / "userData.json"; }
    // A record saved by an earlier session (file and preferences copy), written in-process.
    void SaveEarlierSession(int coins) {
        UserData u;
        u.FirstLogic = 1;
        u.goldCount = coins;
        // The extra song, with three stars, lets a test tell a recovered record from a new one.
        u.songDatas.push_back({3001, 3});
        eng::Storage::SetDataDir(data_, nullptr);
        JsonDataTool::WriteJson(UserFile().string(), u);
        eng::ResetAll();
    }

    TempDir tmp_;
    // Built from tmp_, so it must stay declared after it: members are initialised in declaration
    // order.
    fs::path data_ = tmp_.path() / "data";
};

TEST_F(LauncherSave, FirstStartWritesTheNewRecordAndDumpsIt) {
    const testing_support::ProcessResult r = Start();
    ASSERT_EQ(r.status, 0) << r.out;
    auto u = JsonDataTool::Parse<UserData>(ReadText(UserFile()));
    ASSERT_TRUE(u) << r.out;
    EXPECT_EQ(u->goldCount, 0);
    EXPECT_EQ(u->FirstLogic, 0);
    ASSERT_EQ(u->songDatas.size(), 2u);

    const auto d = Dump();
    EXPECT_EQ(d["coins"], 0);
    // Compared as parsed JSON, so key order and spacing don't matter, but the order of the songs
    // does.
    const auto want = nlohmann::json::parse(
        R"([{"songID":2015,"Stars":0,"topScore":0,"difficultyModle":0},
            {"songID":2016,"Stars":0,"topScore":0,"difficultyModle":0}])");
    EXPECT_EQ(d["songs"], want);
    EXPECT_NE(std::find(d["saveFiles"].begin(), d["saveFiles"].end(), "userData.json"), d["saveFiles"].end());
    // The preferences file has to exist from the first start on, because recovery depends on it.
    EXPECT_TRUE(fs::exists(data_ / eng::Prefs::kFileName));
}

TEST_F(LauncherSave, FileCutInHalfIsRecoveredFromThePreferencesCopy) {
    SaveEarlierSession(250);
    // Kept whole before the cut, because the log is later expected to quote exactly this text.
    const std::string good = ReadText(UserFile());
    WriteText(UserFile(), good.substr(0, good.size() / 2));
    const testing_support::ProcessResult r = Start();
    ASSERT_EQ(r.status, 0) << r.out;
    const auto d = Dump();
    EXPECT_EQ(d["coins"], 250);
    ASSERT_EQ(d["songs"].size(), 3u);
    EXPECT_EQ(d["songs"][2]["songID"], 3001);
    EXPECT_EQ(d["songs"][2]["Stars"], 3);
    EXPECT_TRUE(DumpLogHas(d, "log", " 错误的字符串解析 :\n"));
    // The copy holds the same text as the intact file, so the 250 coins and the third song come
    // back unchanged.
    EXPECT_TRUE(DumpLogHas(d, "log", " PlayerPrefs  解析 :\n" + good));
    EXPECT_FALSE(DumpLogHas(d, "error", "both unusable"));
}

TEST_F(LauncherSave, FileCutInHalfWithoutACopyStartsANewRecord) {
    SaveEarlierSession(250);
    const std::string good = ReadText(UserFile());
    WriteText(UserFile(), good.substr(0, good.size() / 2));
    // With the copy gone as well, nothing is left to recover: 250 coins become 0 and three songs
    // become two, yet the game still starts and exits with 0.
    fs::remove(data_ / eng::Prefs::kFileName);
    const testing_support::ProcessResult r = Start();
    ASSERT_EQ(r.status, 0) << r.out;
    const auto d = Dump();
    EXPECT_EQ(d["coins"], 0);
    EXPECT_EQ(d["songs"].size(), 2u);
    EXPECT_TRUE(DumpLogHas(d, "error", "and its preferences copy are both unusable"));
}

}  // namespace
