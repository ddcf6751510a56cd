#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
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
    // The preferences copy is keyed by the file's name inside the data directory.
    static constexpr const char* kCopy = "json/userData.json";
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

TEST_F(JsonTest, KeysInDeclarationOrderAndRoundTrip) {
    JsonDataTool::WriteJson(UserPath(), Sample());
    const std::string text = ReadText(UserPath());
    const char* keys[] = {"\"FirstLogic\"", "\"FirstMiss\"", "\"FirstDied\"",       "\"moveSpeed\"", "\"goldCount\"",
                          "\"abGroup\"",    "\"abString\"",  "\"FirstDifficulty\"", "\"songDatas\"", "\"Archive\"",
                          "\"ExpertMd\"",   "\"EquipEt\"",   "\"CoinGt\""};
    std::size_t at = 0;
    for (const char* k : keys) {
        const std::size_t p = text.find(k);
        ASSERT_NE(p, std::string::npos) << k;
        EXPECT_GT(p, at) << k;
        at = p;
    }
    EXPECT_LT(text.find("\"songID\""), text.find("\"Stars\""));
    EXPECT_LT(text.find("\"topScore\""), text.find("\"difficultyModle\""));
    // The preferences hold the same text under the file's name in the data directory.
    EXPECT_EQ(JsonDataTool::BackupKey(UserPath()), kCopy);
    EXPECT_EQ(eng::Prefs::GetString(kCopy), text);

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
    WriteText(UserPath(),
              "\xEF\xBB\xBF{\"goldCount\": 5, \"somethingElse\": [1, 2], \"songDatas\": [{\"songID\": 7}]}");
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
    EXPECT_TRUE(eng::Prefs::HasKey(kCopy));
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
            eng::Prefs::SetString(kCopy, copy);
        else
            eng::Prefs::DeleteKey(kCopy);
        WriteText(UserPath(), good.substr(0, 10));
        const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
        EXPECT_EQ(u.goldCount, 0) << copy;
        EXPECT_EQ(u.songDatas.size(), 2u) << copy;
        EXPECT_TRUE(LogHas("save " + UserPath() + " and its preferences copy are both unusable", eng::LogLevel::Error));
    }
}

// However the data directory is typed, the copy is found: it is keyed by the file's name inside
// the directory. Copies an earlier run kept under the path as it typed it are still read.
TEST_F(JsonTest, CopyIsFoundHoweverTheDataDirectoryIsTyped) {
    const fs::path cwd = fs::current_path();
    fs::current_path(tmp_.path());
    const std::string typings[] = {"d", "./d", (tmp_.path() / "d").string(), (tmp_.path() / "d/").string()};
    for (const std::string& wrote : typings)
        for (const std::string& reads : typings) {
            eng::Prefs::Reset();  // as on the next start
            fs::remove_all(tmp_.path() / "d");
            std::string err;
            ASSERT_TRUE(eng::Storage::SetDataDir(wrote, &err)) << err;
            const std::string path = JsonDataTool::josnDir() + "/userData.json";
            JsonDataTool::WriteJson(path, Sample());
            EXPECT_EQ(JsonDataTool::BackupKey(path), kCopy) << wrote;
            WriteText(path, "{\"goldCount\": ");  // damaged after the write
            eng::Prefs::Reset();                  // as on the next start
            ASSERT_TRUE(eng::Storage::SetDataDir(reads, &err)) << err;
            EXPECT_EQ(
                JsonDataTool::ReadJson<UserData>(JsonDataTool::josnDir() + "/userData.json", LoadMode::None).goldCount,
                250)
                << wrote << " then " << reads;
        }
    // A copy under an old key, from this typing or another.
    for (const std::string& oldKey :
         {std::string("d/json/userData.json"), tmp_.path().string() + "/d/json/userData.json"}) {
        eng::Prefs::Reset();  // as on the next start
        std::string err;
        ASSERT_TRUE(eng::Storage::SetDataDir("./d", &err)) << err;
        const std::string path = JsonDataTool::josnDir() + "/userData.json";
        eng::Prefs::DeleteKey(kCopy);
        eng::Prefs::SetString(oldKey, json_record::ToValue(Sample()).dump());
        WriteText(path, "");
        EXPECT_EQ(JsonDataTool::ReadJson<UserData>(path, LoadMode::None).goldCount, 250) << oldKey;
        // The next write moves the copy to its key.
        JsonDataTool::WriteJson(path, Numbered(3));
        EXPECT_TRUE(eng::Prefs::HasKey(kCopy));
    }
    fs::current_path(cwd);
}

// Losing a record, or restoring it from the copy, is said on stderr with the game's log off.
TEST_F(JsonTest, DataLossIsReportedWithTheLogOff) {
    eng::Log::SetEnabled(false);
    JsonDataTool::WriteJson(UserPath(), Sample());
    struct Case {
        const char* file;
        const char* copy;  // null: keep the copy written above
        const char* said;
    } cases[] = {
        {"{\"goldCount\": 1e400}", nullptr, "could not be used (invalid JSON at byte 19"},
        {"{\"goldCount\": ", "", "and its preferences copy are both unusable"},
    };
    for (const auto& c : cases) {
        if (c.copy) eng::Prefs::SetString(kCopy, c.copy);
        WriteText(UserPath(), c.file);
        testing::internal::CaptureStderr();
        JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("save " + UserPath() + " " + c.said), std::string::npos) << err;
    }
    // A file that cannot be written is said too.
    fs::remove(UserPath());
    fs::create_directories(UserPath());
    testing::internal::CaptureStderr();
    JsonDataTool::WriteJson(UserPath(), Sample());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("save " + UserPath() + " not written"), std::string::npos);
    EXPECT_TRUE(eng::Log::history().empty());  // the game's own log stayed off
}

// A number that does not fit its field, or that the field refuses (a negative count, four
// stars), is a damaged file: the copy is used when it holds every value...
TEST_F(JsonTest, RefusedNumbersRestoreTheCopy) {
    struct Case {
        const char* field;
        const char* key;
    } cases[] = {{R"("goldCount": 1e20)", "goldCount"},
                 {R"("goldCount": 9223372036854775807)", "goldCount"},
                 {R"("goldCount": -2147483649)", "goldCount"},
                 {R"("goldCount": -2147483648)", "goldCount"},
                 {R"("goldCount": -1)", "goldCount"},
                 {R"("moveSpeed": 1e300)", "moveSpeed"},
                 {R"("songDatas": [{"songID": 5, "Stars": 4}])", "songDatas[0].Stars"},
                 {R"("songDatas": [{"songID": 5, "difficultyModle": -1}])", "songDatas[0].difficultyModle"},
                 {R"("songDatas": [{"songID": 5}, {"songID": 6, "topScore": 4294967296}])", "songDatas[1].topScore"}};
    for (const auto& c : cases) {
        JsonDataTool::WriteJson(UserPath(), Numbered(7));
        WriteText(UserPath(), std::string("{\"abString\": \"Kept\", \"FirstMiss\": 1, ") + c.field + "}");
        eng::Log::Reset();
        eng::Log::SetEnabled(true);
        const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
        EXPECT_EQ(u.goldCount, 7) << c.field;
        EXPECT_EQ(u.abString, "Undefined") << c.field;
        EXPECT_EQ(CountLog(std::string("restored the record from its preferences copy"), eng::LogLevel::Warning), 1)
            << c.field;
        EXPECT_TRUE(LogHas(std::string("the value of \"") + c.key + "\" is out of range", eng::LogLevel::Warning))
            << c.field;
    }
}

// ...else the refused field takes its default with a warning naming the file and key, and the
// rest of the record is the file's.
TEST_F(JsonTest, RefusedNumbersWithoutAUsableCopyTakeTheirDefault) {
    for (const char* copy : {"", "{\"goldCount\": -5}"}) {
        if (*copy)
            eng::Prefs::SetString(kCopy, copy);
        else
            eng::Prefs::DeleteKey(kCopy);
        WriteText(UserPath(), R"({"abString": "Kept", "goldCount": -3, "songDatas": [{"songID": 6, "Stars": 9}]})");
        eng::Log::Reset();
        eng::Log::SetEnabled(true);
        const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
        EXPECT_EQ(u.abString, "Kept") << copy;
        EXPECT_EQ(u.goldCount, 0) << copy;
        ASSERT_EQ(u.songDatas.size(), 1u) << copy;
        EXPECT_EQ(u.songDatas[0].Stars, 0) << copy;
        for (const char* key : {"goldCount", "songDatas[0].Stars"})
            EXPECT_TRUE(LogHas(
                "save " + UserPath() + ": the value of \"" + key + "\" does not fit its field; it takes its default",
                eng::LogLevel::Warning))
                << copy << key;
    }
}

// A file that is missing, empty, an empty record, a link to nothing, not a regular file or
// too large falls back to the copy with one warning, and the copy is not overwritten.
TEST_F(JsonTest, MissingOrUnusableFileFallsBackToTheCopy) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }},
        {"empty", [](const fs::path& f) { WriteText(f, ""); }},
        {"empty record", [](const fs::path& f) { WriteText(f, "{}"); }},
        {"dangling link",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_symlink(f.string() + ".gone", f);
         }},
        {"fifo",
         [](const fs::path& f) {
             fs::remove(f);
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         }},
        {"link to /dev/zero",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_symlink("/dev/zero", f);
         }},
        {"directory",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         }},
        {"over 4 MiB",
         [](const fs::path& f) { WriteText(f, "{\"abString\": \"" + std::string(5 << 20, 'x') + "\"}"); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(UserPath());
        JsonDataTool::WriteJson(UserPath(), Sample());
        const std::string copy = eng::Prefs::GetString(kCopy);
        c.make(UserPath());
        eng::Log::Reset();
        eng::Log::SetEnabled(true);
        const UserData u = JsonDataTool::ReadJson<UserData>(UserPath(), LoadMode::None);
        EXPECT_EQ(u.goldCount, 250) << c.what;
        EXPECT_EQ(u.songDatas.size(), 3u) << c.what;
        EXPECT_EQ(CountLog("restored the record from its preferences copy", eng::LogLevel::Warning), 1) << c.what;
        EXPECT_EQ(eng::Prefs::GetString(kCopy), copy) << c.what;
        std::error_code ec;
        fs::remove_all(UserPath(), ec);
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
    EXPECT_EQ(JsonDataTool::Parse<UserData>(eng::Prefs::GetString(kCopy))->goldCount, 40);
}

TEST_F(JsonTest, NoStorageDirectoryWritesNothing) {
    eng::Storage::Reset();
    const UserData u = JsonDataTool::ReadJson<UserData>("/json/userData.json", LoadMode::None);
    EXPECT_EQ(u.goldCount, 0);
    EXPECT_TRUE(LogHas("no private storage directory is set 错误的字符串解析", eng::LogLevel::Log));
    EXPECT_TRUE(LogHas("both unusable", eng::LogLevel::Error));
    JsonDataTool::WriteJson("/json/userData.json", u);
    EXPECT_TRUE(
        LogHas("save /json/userData.json not written: no private storage directory is set", eng::LogLevel::Error));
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
            copy = Consistent(eng::Prefs::GetString(kCopy));
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": preferences copy holds no whole record (" << e.what() << ")";
        }
        EXPECT_TRUE(copy >= lastCopy && copy <= now) << "round " << round << ": " << copy << " vs " << now;
        lastCopy = copy;
        advanced += now > last;
        last = now;
    }
    // How many kills landed while the writer was busy depends on the machine's load: reported,
    // not asserted.
    RecordProperty("killsAfterAWrite", advanced);
    std::printf("%d of 200 kills came after the writer had written at least once\n", advanced);
}

}  // namespace
