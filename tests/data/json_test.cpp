#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "data/JsonDataTool.h"
#include "data/UserData.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "tests/data/data_test_util.h"

using data_test::CountLog;
using data_test::LogHas;
using data_test::ReadText;
using data_test::WriteText;
namespace fs = std::filesystem;

namespace {

class JsonTest : public data_test::StorageTest {
protected:
    std::string UserPath() const { return JsonFile("userData.json").string(); }
    UserData Sample() const {
        UserData u;
        u.goldCount = 250;
        u.FirstLogic = 1;
        u.abString = "Base";
        u.songDatas.push_back({3001, 2});
        u.songDatas.back().topScore = 4100;
        return u;
    }
};

TEST_F(JsonTest, KeysInDeclarationOrderAndRoundTrip) {
    JsonDataTool::WriteJson(UserPath(), Sample());
    const std::string text = ReadText(UserPath());
    const char* keys[] = {"\"FirstLogic\"", "\"FirstMiss\"", "\"FirstDied\"", "\"moveSpeed\"", "\"goldCount\"",
                          "\"abGroup\"", "\"abString\"", "\"FirstDifficulty\"", "\"songDatas\"", "\"Archive\"",
                          "\"ExpertMd\"", "\"EquipEt\"", "\"CoinGt\""};
    std::size_t at = 0;
    for (const char* k : keys) {
        const std::size_t p = text.find(k);
        ASSERT_NE(p, std::string::npos) << k;
        EXPECT_GT(p, at) << k;
        at = p;
    }
    EXPECT_LT(text.find("\"songID\""), text.find("\"Stars\""));
    EXPECT_LT(text.find("\"topScore\""), text.find("\"difficultyModle\""));
    // The preferences hold the same text under the file's path.
    EXPECT_EQ(eng::Prefs::GetString(UserPath()), text);

    const UserData back = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
    EXPECT_EQ(back.goldCount, 250);
    EXPECT_EQ(back.abString, "Base");
    ASSERT_EQ(back.songDatas.size(), 3u);
    EXPECT_EQ(back.songDatas[2].songID, 3001);
    EXPECT_EQ(back.songDatas[2].Stars, 2);
    EXPECT_EQ(back.songDatas[2].topScore, 4100);
    EXPECT_FLOAT_EQ(back.moveSpeed, 17);
}

TEST_F(JsonTest, ByteOrderMarkMissingAndUnknownKeys) {
    WriteText(UserPath(), "\xEF\xBB\xBF{\"goldCount\": 5, \"somethingElse\": [1, 2], \"songDatas\": [{\"songID\": 7}]}");
    const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
    EXPECT_EQ(u.goldCount, 5);
    EXPECT_FLOAT_EQ(u.moveSpeed, 17);
    EXPECT_EQ(u.abString, "Undefined");
    EXPECT_EQ(u.Archive, 99);
    ASSERT_EQ(u.songDatas.size(), 1u);  // the file's list replaces the new-record list
    EXPECT_EQ(u.songDatas[0].songID, 7);
    EXPECT_EQ(u.songDatas[0].Stars, 0);
    EXPECT_EQ(CountLog("错误的字符串解析", eng::LogLevel::Log), 0);
}

TEST_F(JsonTest, MissingFileIsCreatedWithANewRecord) {
    ASSERT_FALSE(fs::exists(UserPath()));
    const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
    EXPECT_EQ(u.songDatas.size(), 2u);
    ASSERT_TRUE(fs::exists(UserPath()));
    auto onDisk = JsonDataTool::Parse<UserData>(ReadText(UserPath()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->songDatas.size(), 2u);
    EXPECT_TRUE(eng::Prefs::HasKey(UserPath()));
}

// A damaged file is replaced by the preferences copy; with no usable copy, a new record.
TEST_F(JsonTest, DamagedFileFallsBackToThePreferencesCopy) {
    JsonDataTool::WriteJson(UserPath(), Sample());
    const std::string good = ReadText(UserPath());
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {{"cut in half", good.substr(0, good.size() / 2)},
                 {"empty", ""},
                 {"null", "null"},
                 {"wrong type", "{\"goldCount\": \"lots\"}"},
                 {"not an object", "[1, 2, 3]"}};
    for (const auto& c : cases) {
        WriteText(UserPath(), c.file);
        eng::Log::Reset();
        eng::Log::SetEnabled(true);
        const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
        EXPECT_EQ(u.goldCount, 250) << c.what;
        EXPECT_EQ(u.songDatas.size(), 3u) << c.what;
        EXPECT_EQ(CountLog(" 错误的字符串解析 :\n" + c.file, eng::LogLevel::Log), 1) << c.what;
        EXPECT_EQ(CountLog(" PlayerPrefs  解析 :\n" + good, eng::LogLevel::Log), 1) << c.what;
        EXPECT_EQ(CountLog("starting from a new record", eng::LogLevel::Error), 0) << c.what;
    }

    // The copy is unusable too (absent, or damaged): a new record and an error line.
    for (const char* copy : {"", "{\"goldCount\":"}) {
        if (*copy)
            eng::Prefs::SetString(UserPath(), copy);
        else
            eng::Prefs::DeleteKey(UserPath());
        WriteText(UserPath(), good.substr(0, 10));
        const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
        EXPECT_EQ(u.goldCount, 0) << copy;
        EXPECT_EQ(u.songDatas.size(), 2u) << copy;
        EXPECT_TRUE(LogHas("save " + UserPath() + " and its preferences copy are both unusable", eng::LogLevel::Error));
    }
}

TEST_F(JsonTest, ResourceModeReadsPackedText) {
    testing_support::TempDir overlay;
    eng::Resources::SetRoots(testing_support::AssetsDir(), overlay.path());
    WriteText(overlay.path() / "Resources" / "Json" / "probe.json", "{\"goldCount\": 12}");
    EXPECT_EQ(JsonDataTool::ReadJson<UserData>("Json/probe", LoadMode::Resouces).goldCount, 12);
    // A missing resource is never created; a new record comes back.
    EXPECT_EQ(JsonDataTool::ReadJson<UserData>("Json/absent", LoadMode::Resouces).goldCount, 0);
    EXPECT_FALSE(fs::exists(overlay.path() / "Resources" / "Json" / "absent.json"));
}

TEST_F(JsonTest, WriteOnlyWhenChanged) {
    auto& ctrl = UserDataCtrl::Instance();
    ctrl.AddGold(30);
    ctrl.WriteData();
    EXPECT_EQ(JsonDataTool::Parse<UserData>(ReadText(UserPath()))->goldCount, 30);
    fs::remove(UserPath());
    ctrl.WriteData();  // nothing changed since: no file appears
    EXPECT_FALSE(fs::exists(UserPath()));
    EXPECT_EQ(CountLog(" 吊起 写数据 True", eng::LogLevel::Log), 1);
    EXPECT_EQ(CountLog(" 吊起 写数据 False", eng::LogLevel::Log), 1);
}

TEST_F(JsonTest, FailedWriteKeepsThePreferencesCopy) {
    auto& ctrl = UserDataCtrl::Instance();
    ctrl.data();
    fs::remove(UserPath());
    fs::create_directories(UserPath());  // a directory where the file should be: rename fails
    ctrl.AddGold(40);
    ctrl.WriteData();
    EXPECT_FALSE(ctrl.dataChange);
    EXPECT_TRUE(LogHas("save " + UserPath() + " not written", eng::LogLevel::Error));
    EXPECT_EQ(JsonDataTool::Parse<UserData>(eng::Prefs::GetString(UserPath()))->goldCount, 40);
}

TEST_F(JsonTest, NoStorageDirectoryWritesNothing) {
    eng::Storage::Reset();
    const UserData u = JsonDataTool::ReadJson<UserData>("/json/userData.json", LoadMode::None);
    EXPECT_EQ(u.goldCount, 0);
    EXPECT_TRUE(LogHas("no private storage directory is set 错误的字符串解析", eng::LogLevel::Log));
    EXPECT_TRUE(LogHas("both unusable", eng::LogLevel::Error));
    JsonDataTool::WriteJson("/json/userData.json", u);
    EXPECT_TRUE(LogHas("save /json/userData.json not written: no private storage directory is set",
                       eng::LogLevel::Error));
}

TEST_F(JsonTest, PreferencesPersistAndSurviveDamage) {
    ASSERT_TRUE(eng::Prefs::SetString("a/b", "line1\nline2 \"quoted\""));
    ASSERT_TRUE(eng::Prefs::SetString("k", "v"));
    eng::Prefs::Reset();  // as on the next start
    EXPECT_EQ(eng::Prefs::GetString("a/b"), "line1\nline2 \"quoted\"");
    EXPECT_EQ(eng::Prefs::GetString("missing", "dflt"), "dflt");
    ASSERT_TRUE(eng::Prefs::DeleteKey("k"));
    eng::Prefs::Reset();
    EXPECT_FALSE(eng::Prefs::HasKey("k"));

    WriteText(eng::Prefs::FilePath(), "{\"a/b\": \"x\"");
    eng::Prefs::Reset();
    EXPECT_FALSE(eng::Prefs::HasKey("a/b"));
    EXPECT_TRUE(LogHas("are damaged", eng::LogLevel::Error));
    EXPECT_TRUE(eng::Prefs::SetString("k", "again"));
    eng::Prefs::Reset();
    EXPECT_EQ(eng::Prefs::GetString("k"), "again");
}

// The record n: the coin count, and as many songs as n says, each carrying n, so a file that
// mixed two records would not pass Consistent.
UserData Numbered(int n) {
    UserData u;
    u.goldCount = n;
    u.songDatas.clear();
    for (int i = 0; i < n % 40 + 1; ++i) {
        u.songDatas.push_back({3000 + i, 1});
        u.songDatas.back().topScore = n;
    }
    return u;
}

int Consistent(const std::string& text) {
    const auto u = JsonDataTool::Parse<UserData>(text);
    if (!u) throw std::runtime_error("no record");
    const int n = u->goldCount;
    if (u->songDatas.size() != static_cast<std::size_t>(n % 40 + 1)) throw std::runtime_error("song count");
    for (const auto& s : u->songDatas)
        if (s.topScore != n) throw std::runtime_error("mixed records");
    return n;
}

// A writer killed at any moment leaves the file (and its preferences copy) holding a whole
// record: the one before the interrupted write, or the one it wrote.
TEST_F(JsonTest, KilledWriterLeavesTheOldOrTheNewRecord) {
    eng::Log::SetEnabled(false);
    JsonDataTool::WriteJson(UserPath(), Numbered(0));
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    int last = 0, lastCopy = 0, advanced = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int n = last + 1;; ++n) JsonDataTool::WriteJson(UserPath(), Numbered(n));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        int now = -1;
        try {
            now = Consistent(ReadText(UserPath()));
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": file holds no whole record (" << e.what() << ")";
        }
        EXPECT_GE(now, last) << "round " << round;
        // The copy is written after the file: it holds the file's record or an earlier one,
        // never one older than the copy already seen.
        eng::Prefs::Reset();
        int copy = -1;
        try {
            copy = Consistent(eng::Prefs::GetString(UserPath()));
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": preferences copy holds no whole record (" << e.what() << ")";
        }
        EXPECT_TRUE(copy >= lastCopy && copy <= now) << "round " << round << ": " << copy << " vs " << now;
        lastCopy = copy;
        advanced += now > last;
        last = now;
    }
    // The kills landed while the writer was busy, not only before it started.
    EXPECT_GT(advanced, 20);
}

}  // namespace
