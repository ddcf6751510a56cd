// A player's own songs in the game: listed at the end of the Main page with their badge and
// playable at once, imported by dropping a file on the window, removed by holding the row,
// and played through by the bot like any other song.
#include <gtest/gtest.h>

#include <fstream>

#include "data/UserSongs.h"
#include "engine/res/sprite.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "menu_fixture.h"
#include "music/SongImport.h"
#include "screens/Song/ImportView.h"

namespace {

using menu_test::MenuGame;
using menu_test::MenuOptions;
namespace fs = std::filesystem;

fs::path GeneratedSong(int id) {
    return testing_support::AssetsDir().parent_path() / "songserver" / "mp3" / (std::to_string(id) + ".mp3");
}

class ImportFlow : public ::testing::Test {
protected:
    // One import for the suite: every test starts from a copy of its data directory.
    static void SetUpTestSuite() {
        shared_ = new testing_support::TempDir();
        SongImport::Options o;
        o.file = GeneratedSong(3001);
        o.dataDir = shared_->path();
        o.title = "Own Tune";
        o.artist = "The Player";
        const auto r = SongImport::Import(o);
        ASSERT_TRUE(r.ok) << r.error;
        songId_ = r.record.song.id;
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    // A returning player's data directory holding the imported song.
    fs::path Data() {
        const fs::path d = temp_.path() / "data";
        fs::create_directories(d);
        fs::copy(shared_->path() / UserSongs::kFolder, d / UserSongs::kFolder, fs::copy_options::recursive);
        return d;
    }
    MenuOptions Options() {
        MenuOptions o;
        o.dataDir = Data();
        return o;
    }
    static int LastIndex(MenuGame& g) { return static_cast<int>(g.view().songsData.size()) - 1; }
    // Holds the row's background down for s seconds of game time, then lets go.
    static void Hold(MenuGame& g, const std::string& row, double s) {
        std::string why;
        const auto p = ScriptSupport::TapTarget(row + "/bg", &why);
        ASSERT_TRUE(p) << why;
        eng::Input::QueueTouchDown(*p);
        g.RunMs(s * 1000);
        eng::Input::QueueTouchUp();
        g.Frames(1);
    }
    static void ScrollToEnd(MenuGame& g) {
        std::string why;
        auto scroll = SongListDriver::ScrollTo(LastIndex(g), &why);
        ASSERT_TRUE(eng::DriveTask(scroll, [&] {
            g.Frames(1);
            return true;
        })) << why;
    }

    testing_support::TempDir temp_;
    static testing_support::TempDir* shared_;
    static int songId_;
};

testing_support::TempDir* ImportFlow::shared_ = nullptr;
int ImportFlow::songId_ = 0;

TEST_F(ImportFlow, ImportedSongEndsTheMainPageOwnedWithItsBadge) {
    MenuGame g(Options());
    ASSERT_FALSE(g.view().songsData.empty());
    EXPECT_EQ(g.view().songsData.back()->id, songId_);
    EXPECT_EQ(g.view().songsData.back()->name, "Own Tune");
    ScrollToEnd(g);
    SongItemView* row = g.RowOf(songId_);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->ActionName(), "Play");
    ASSERT_TRUE(row->upRightTip && row->upRightTip->enabled() && row->upRightTip->sprite);
    EXPECT_EQ(row->upRightTip->sprite->name, "mine");
    ASSERT_TRUE(row->icon && row->icon->sprite);
    EXPECT_NE(row->icon->sprite->texturePath.find("cover.png"), std::string::npos);
    // Playing it starts the run of that song, with its own beat map.
    ASSERT_TRUE(g.Tap(g.Row(songId_) + "/PlayBtn"));
    EXPECT_EQ(BlockLogic::Instance().ToPalyMp3Id, songId_);
}

TEST_F(ImportFlow, HoldingTheRowAsksBeforeRemoving) {
    MenuGame g(Options());
    ScrollToEnd(g);
    const std::string row = g.Row(songId_);
    ASSERT_FALSE(row.empty());
    // A tap is a preview, not a removal.
    Hold(g, row, 0.2);
    EXPECT_EQ(ImportViewCtrl::Instance().phase(), ImportViewCtrl::Phase::Idle);

    Hold(g, row, 1.0);
    ASSERT_EQ(ImportViewCtrl::Instance().phase(), ImportViewCtrl::Phase::Confirm);
    EXPECT_NE(ImportViewCtrl::Instance().message().find("Own Tune"), std::string::npos);
    ASSERT_TRUE(g.Tap("ImportView:bg_black/bg/No"));
    EXPECT_TRUE(fs::is_directory(UserSongs::Folder(g.dataDir(), songId_)));

    Hold(g, g.Row(songId_), 1.0);
    ASSERT_EQ(ImportViewCtrl::Instance().phase(), ImportViewCtrl::Phase::Confirm) << g.Row(songId_);
    ASSERT_TRUE(g.Tap("ImportView:bg_black/bg/Yes"));
    EXPECT_FALSE(fs::exists(UserSongs::Folder(g.dataDir(), songId_)));
    g.Frames(2);
    EXPECT_NE(g.view().songsData.back()->id, songId_);
    EXPECT_EQ(SongListMgr::Instance().GetSong(songId_), nullptr);
}

TEST_F(ImportFlow, ADroppedFileIsImportedThenPlayed) {
    MenuOptions o;  // a player with no song of their own yet
    MenuGame g(o);
    const std::size_t before = g.view().songsData.size();
    // Not audio: one line, the dialog says so and closes.
    const fs::path junk = temp_.path() / "notes.ogg";
    std::ofstream(junk) << "not music";
    eng::Input::QueueFileDrop(junk.string());
    g.Frames(1);
    ASSERT_EQ(ImportViewCtrl::Instance().phase(), ImportViewCtrl::Phase::Failed);
    EXPECT_NE(ImportViewCtrl::Instance().message().find("not an audio file"), std::string::npos);
    ASSERT_TRUE(g.Tap("ImportView:bg_black/bg/No"));

    eng::Input::QueueFileDrop(GeneratedSong(3002).string());
    g.Frames(1);
    ASSERT_EQ(ImportViewCtrl::Instance().phase(), ImportViewCtrl::Phase::Imported)
        << ImportViewCtrl::Instance().message();
    const int id = ImportViewCtrl::Instance().songId();
    EXPECT_TRUE(UserSongs::IsUserSong(id));
    ASSERT_EQ(g.view().songsData.size(), before + 1);
    EXPECT_EQ(g.view().songsData.back()->id, id);
    ASSERT_TRUE(g.Tap("ImportView:bg_black/bg/Yes"));
    EXPECT_EQ(BlockLogic::Instance().ToPalyMp3Id, id);
}

TEST_F(ImportFlow, TheBotPlaysAnImportedSongThroughWithoutAMiss) {
    const fs::path data = Data();
    menu_test::WriteFile(data / "json/userData.json", menu_test::Record(0).dump());
    const fs::path report = temp_.path() / "report.json";
    const auto run = testing_support::RunLauncher("--headless --data-dir " + data.string() + " --autoplay " +
                                                  std::to_string(songId_) + " --mode long --report " + report.string());
    ASSERT_EQ(run.status, 0) << run.out;
    std::ifstream in(report);
    const auto r = nlohmann::json::parse(in);
    EXPECT_EQ(r["result"], "finished");
    EXPECT_EQ(r["misses"], 0);
    EXPECT_EQ(r["stars"], 3);
    EXPECT_GT(r["hits"].get<int>(), 100);
}

}  // namespace

namespace {

// A file manager's "open with": files named on the command line are imported once the game is up.
TEST(ImportFromCommandLine, FilesNamedAtLaunchAreImported) {
    testing_support::TempDir t;
    const fs::path data = t.path() / "data";
    menu_test::WriteFile(data / "json/userData.json", menu_test::Record(0).dump());
    const auto run = testing_support::RunLauncher("--headless --frames 20 --data-dir " + data.string() + " " +
                                                  GeneratedSong(3004).string());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(UserSongs::List(data).size(), 1u);
}

}  // namespace
