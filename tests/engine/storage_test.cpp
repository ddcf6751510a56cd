/*
 * Checks how files reach the disk and come back: atomic replacement, choosing the data directory,
 * overlaid resource lookup, settings parsing and bounded reads. The tests build a real tree under
 * a TempDir, call the engine on it, then judge the result by return value, message text and what
 * is left on disk. Storage, Resources, Settings, Log and the flush hook are reached through static
 * calls, so what one test sets there outlives its local objects. That is why the order of setup
 * matters: files exist before the call that scans them, and the log is reset before warnings are
 * counted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "engine/atomic_file_writer.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "tests/support/game_fixture.h"

using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {
// The stream is a temporary, so it is flushed and closed by the end of the statement and the next
// line of a test sees the whole content.
void Write(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << s;
}
}  // namespace

TEST(Storage, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaries) {
    TempDir t;
    const fs::path f = t.path() / "json" / "userData.json";
    ASSERT_TRUE(eng::WriteFileAtomic(f, "first"));
    ASSERT_TRUE(eng::WriteFileAtomic(f, "second, longer"));
    EXPECT_EQ(eng::ReadFile(f).value_or(""), "second, longer");
    std::size_t entries = 0;
    // Adds 1 for a regular file and 0 otherwise; a leftover temporary next to the target would
    // make the total 2.
    for (auto& e : fs::directory_iterator(f.parent_path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u);
    // A parent that is a file: a clear failure, nothing written.
    Write(t.path() / "plain", "x");
    std::string err;
    EXPECT_FALSE(eng::WriteFileAtomic(t.path() / "plain" / "x", "y", &err));
    EXPECT_FALSE(err.empty());
}

// A failed flush fails the commit: the old file stays whole and the temporary file goes.
TEST(Storage, FailedFlushLeavesTheTargetAndNoTemporary) {
    TempDir t;
    const fs::path f = t.path() / "json" / "userData.json";
    ASSERT_TRUE(eng::WriteFileAtomic(f, "old record"));
    // Puts the normal flush back in its destructor, so it also happens when an ASSERT returns
    // early; otherwise the failing hook would stay in force for later tests.
    struct Guard {
        ~Guard() { eng::AtomicFileWriter::SetFlushForTest(nullptr); }
    } restore;
    // Fails the way a POSIX call does, with -1 and errno set. The lambda captures nothing.
    eng::AtomicFileWriter::SetFlushForTest([](int) {
        errno = EIO;
        return -1;
    });
    std::string err;
    {
        // The inner scope destroys the writer before the directory is counted, so cleanup done in
        // its destructor is included.
        eng::AtomicFileWriter w(f);
        // 3 << 20 is 3,145,728 bytes. Append must still succeed: the failure belongs to Commit.
        ASSERT_TRUE(w.Append(std::string(3 << 20, 'n')));  // past the early write-out too
        EXPECT_FALSE(w.Commit(&err));
    }
    EXPECT_NE(err.find("cannot flush"), std::string::npos) << err;
    // The one-call form meets the same hook, so it must fail too and leave "old record" readable.
    EXPECT_FALSE(eng::WriteFileAtomic(f, "new record", &err));
    EXPECT_EQ(eng::ReadFile(f).value_or(""), "old record");
    std::size_t entries = 0;
    for (auto& e : fs::directory_iterator(f.parent_path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u);
}

TEST(Storage, DataDirMustBeWritable) {
    TempDir t;
    Write(t.path() / "plain", "x");
    std::string err;
    // "plain" is a regular file, so no directory can be made beneath it, and the error has to name
    // the path.
    EXPECT_FALSE(eng::Storage::SetDataDir(t.path() / "plain" / "d", &err));
    EXPECT_NE(err.find("plain"), std::string::npos);
    EXPECT_TRUE(eng::Storage::SetDataDir(t.path() / "new" / "dir", &err)) << err;
    EXPECT_TRUE(fs::is_directory(t.path() / "new" / "dir"));
}

TEST(Resources, OverlayWinsFileByFileAndPathsStayInside) {
    TempDir base, overlay;
    Write(base.path() / "Resources" / "csv" / "a.csv", "base-a");
    Write(base.path() / "Resources" / "csv" / "b.csv", "base-b");
    Write(overlay.path() / "Resources" / "csv" / "a.csv", "overlay-a");
    // A real file beside Resources, so "../secret" points at something that exists outside the
    // tree rather than at nothing.
    Write(base.path() / "secret.txt", "no");
    Write(base.path() / "StreamingAssets" / "mp3" / "0.mp3", "m");
    eng::Resources::SetRoots(base.path(), overlay.path());
    // LoadText takes names without an extension: "csv/a" finds csv/a.csv. Only a.csv is in the
    // overlay, so "csv/b" falls back to the base root.
    EXPECT_EQ(eng::Resources::LoadText("csv/a").value_or(""), "overlay-a");
    EXPECT_EQ(eng::Resources::LoadText("csv/b").value_or(""), "base-b");
    EXPECT_FALSE(eng::Resources::LoadText("csv/c"));
    EXPECT_FALSE(eng::Resources::LoadText("../secret"));
    EXPECT_FALSE(eng::Resources::LoadText("/etc/passwd"));
    EXPECT_TRUE(eng::Resources::StreamingFile("mp3/0.mp3"));
    // From StreamingAssets this path leads to a file that exists, so the empty result comes from
    // leaving the folder, not from absence. StreamingFile names keep their extension.
    EXPECT_FALSE(eng::Resources::StreamingFile("../Resources/csv/a.csv"));
}

TEST(Settings, LoadResults) {
    TempDir t;
    std::string msg;
    EXPECT_EQ(eng::Settings::Load(t.path() / "none.json", &msg), eng::Settings::LoadResult::Missing);
    EXPECT_NE(msg.find("none.json"), std::string::npos);
    // The number 5 under songServerBaseUrl still loads as Ok: value types are checked by Get, not
    // by Load.
    Write(t.path() / "ok.json", R"({"logEnabled": true, "audioOffsetMs": 40, "songServerBaseUrl": 5})");
    EXPECT_EQ(eng::Settings::Load(t.path() / "ok.json", &msg), eng::Settings::LoadResult::Ok);
    EXPECT_TRUE(eng::Settings::Get("logEnabled", false));
    EXPECT_EQ(eng::Settings::Get("audioOffsetMs", 0), 40);
    // A value of the wrong type takes the default, with one warning naming the key.
    eng::Log::Reset();
    eng::Log::SetEnabled(true);
    EXPECT_EQ(eng::Settings::Get<std::string>("songServerBaseUrl", "d"), "d");
    // Asked twice on purpose: the second Get returns the default again but must not add a second
    // warning.
    EXPECT_EQ(eng::Settings::Get<std::string>("songServerBaseUrl", "d"), "d");
    // The default's type decides what is expected, so the key that just gave 40 as an int is a
    // mismatch when read as a bool.
    EXPECT_FALSE(eng::Settings::Get("audioOffsetMs", false));
    int warned = 0;
    for (const auto& l : eng::Log::history())
        warned += l.level == eng::LogLevel::Warning &&
                  l.text.find("\"songServerBaseUrl\" should be a string") != std::string::npos;
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(eng::Log::history().back().text,
              "settings: \"audioOffsetMs\" should be true or false; using its default");
    eng::Log::Reset();
    // Well-formed JSON, but the top level is an array instead of an object, which counts as
    // Invalid just like the syntax error below.
    Write(t.path() / "arr.json", "[1, 2]");
    EXPECT_EQ(eng::Settings::Load(t.path() / "arr.json", &msg), eng::Settings::LoadResult::Invalid);
    Write(t.path() / "bad.json", "{\n  \"a\": 1,\n  oops\n}");
    EXPECT_EQ(eng::Settings::Load(t.path() / "bad.json", &msg), eng::Settings::LoadResult::Invalid);
    EXPECT_NE(msg.find("bad.json"), std::string::npos);
    EXPECT_NE(msg.find("at byte"), std::string::npos);
}

// Only the writer's own temporaries, and only where the game writes: the storage directory
// and its folders.
TEST(Storage, StartSweepsTemporariesOfInterruptedWrites) {
    TempDir t;
    const std::string sfx = eng::AtomicFileWriter::kTemporarySuffix;
    struct Case {
        const char* path;
        bool swept;
    } cases[] = {
        {"json/.userData.json.a1B2c3", false},  // someone else's: no suffix of ours
        {"json/.notmine.txt.abcdef", false},   {"json/userData.json", false}, {"json/.keep", false},
        {".prefs.json.Qw3rTy", false},
    };
    // Holds std::string where Case holds a pointer, because these paths are joined with the suffix
    // at run time.
    struct Ours {
        std::string path;
        bool swept;
    } ours[] = {{".prefs.json.Qw3rTy" + sfx, true},
                {"json/.userData.json.a1B2c3" + sfx, true},
                {"mp3/.3001.mp3.Zz9yX8" + sfx, true},
                {"mp3/deeper/.x.mp3.Zz9yX8" + sfx, false},  // never written there
                {"json/.x" + sfx, false}};
    for (const auto& c : cases) Write(t.path() / c.path, "x");
    for (const auto& c : ours) Write(t.path() / c.path, "x");
    std::string err;
    // SetDataDir does the sweeping, so the files above have to be in place before it. Folders
    // directly below the data directory are covered; "mp3/deeper" is one level too far. The suffix
    // alone is not enough either: "json/.x" plus the suffix stays.
    ASSERT_TRUE(eng::Storage::SetDataDir(t.path(), &err)) << err;
    for (const auto& c : cases) EXPECT_EQ(fs::exists(t.path() / c.path), !c.swept) << c.path;
    for (const auto& c : ours) EXPECT_EQ(fs::exists(t.path() / c.path), !c.swept) << c.path;
}

// Saves, preferences and settings are read only from regular files of a bounded size: a
// FIFO or a device in their place is refused at once instead of blocking or filling memory.
TEST(Storage, SmallFilesAreRegularAndBounded) {
    TempDir t;
    Write(t.path() / "ok", "hello");
    Write(t.path() / "big", std::string(5000, 'x'));
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo((t.path() / "fifo").c_str(), 0600), 0);
    // Links are judged by their target: this one leads to an endless device, the next to nothing,
    // which reads as Missing like an absent name.
    fs::create_symlink("/dev/zero", t.path() / "zero");
    fs::create_symlink(t.path() / "gone", t.path() / "dangling");
    using S = eng::SmallFileStatus;
    struct Case {
        const char* name;
        S status;
    } cases[] = {{"ok", S::Ok},           {"big", S::TooLarge},     {"fifo", S::NotRegular},
                 {"zero", S::NotRegular}, {"dangling", S::Missing}, {"absent", S::Missing},
                 {".", S::NotRegular}};
    for (const auto& c : cases) {
        std::string out, why;
        // With a limit of 4096 bytes, the 5 bytes of "ok" fit and the 5000 of "big" do not.
        EXPECT_EQ(eng::ReadSmallFile(t.path() / c.name, out, &why, 4096), c.status) << c.name;
        // A reason is given exactly when the read fails; both strings are new in each pass, so no
        // earlier message can satisfy this.
        EXPECT_EQ(why.empty(), c.status == S::Ok) << c.name;
    }
    std::string msg;
    EXPECT_EQ(eng::Settings::Load(t.path() / "fifo", &msg), eng::Settings::LoadResult::Invalid);
    EXPECT_NE(msg.find("not a regular file"), std::string::npos) << msg;
}
