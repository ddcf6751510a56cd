// The song list on the booted game: rows bound while the list flies, the pages, previews, buying,
// and what a missing cover or a song that cannot be fetched leaves behind.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "core/CommonComs.h"
#include "data/CsvTables.h"
#include "engine/audio.h"
#include "engine/storage.h"
#include "engine/tween/tween.h"
#include "engine/ui/layout.h"
#include "engine/ui/raycast.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "music/AuditionMgr.h"
#include "music/LoadingMp3.h"
#include "screens/Main/MainView.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {

// The packed song table with one column rewritten by f(row cells).
std::string TableWith(const std::function<void(std::vector<std::string>&)>& f) {
    // The header line is copied unchanged, so f sees data rows only. Cells are split at plain
    // commas and joined the same way, so a quoted cell holding a comma would reach f as two cells.
    std::ifstream in(testing_support::AssetsDir() / "Resources/csv/song_list.csv");
    std::stringstream out;
    std::string line;
    std::getline(in, line);
    out << line << "\n";
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, ',');) cells.push_back(c);
        // getline yields no cell after a trailing comma: "a,b," splits into two cells, not three.
        // The empty last one is put back so that the row keeps its column count when written out.
        if (line.back() == ',') cells.emplace_back();
        f(cells);
        for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << cells[i];
        out << "\n";
    }
    return out.str();
}
// Zero-based cell positions as f sees them, so a row needs at least 14 cells for kIsNew to be a
// valid index.
constexpr int kIcon = 3, kIsNew = 13;

// Reads the file the game saves to, not the record in memory, so a test can tell what would
// survive a restart. With exceptions off, text that does not parse comes back as a discarded value
// instead of throwing here.
nlohmann::json SavedRecord(const fs::path& dataDir) {
    std::ifstream in(dataDir / "json/userData.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

// A record without songDatas counts as owning nothing. Stars play no part: a song held with 0
// stars is still owned.
bool Owns(const nlohmann::json& record, int song) {
    for (const auto& s : record.value("songDatas", nlohmann::json::array()))
        if (s["songID"] == song) return true;
    return false;
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    // The zeroed address asks for port 0, so the system picks a free port and getsockname reads
    // back which. The socket is closed without listen having been called, so a connection to that
    // port is refused at once instead of timing out.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    // Converted to host order, because the caller prints the number into a URL.
    return ntohs(a.sin_port);
}

}  // namespace

// Checks each live row on each frame of a fast scroll, since a reused row that kept something of
// its former song would be wrong only for the moments before its next binding.
TEST(SongList, RowsNeverShowAnotherSongsStarsOrButtonWhileFlungBothWays) {
    // Owned songs whose table rows say Buy (3005, 3020), Watch (3006) and Play (3009), each with
    // stars of its own; the rest are shown as the table says.
    const nlohmann::json owned = nlohmann::json::parse(R"([
        {"songID": 2015, "Stars": 1}, {"songID": 2016, "Stars": 0}, {"songID": 3005, "Stars": 2},
        {"songID": 3006, "Stars": 3}, {"songID": 3009, "Stars": 1}, {"songID": 3020, "Stars": 2}])");
    MenuOptions o;
    o.record = Record(0, owned);
    MenuGame m(o);
    SongView& v = m.view();
    M_VerticalScrollRect& list = *v.scrollRect;
    // A preview asked for and wanted: only its row shows "stop".
    AuditionMgr::Instance().ClickID = 3012;
    AuditionMgr::Instance().ClickPlay = true;

    int checked = 0;
    // What a row should show is worked out afresh from the table and the record, not from the row
    // itself. A failed ASSERT in here leaves only this lambda, so the scroll loop goes on.
    auto check = [&] {
        for (VerticalItem* it = list.FirstItem; it; it = it->Next) {
            const SongItemView& r = *v.verticalDic.at(it);
            const SongList& s = *v.songsData.at(static_cast<std::size_t>(it->dataIndex));
            // -1 stands for not owned, which keeps it apart from an owned song with 0 stars, such
            // as 2016.
            int stars = -1;
            for (const auto& e : owned)
                if (e["songID"] == s.id) stars = e["Stars"];
            // Owning a song overrides its table row: 3005 is Buy in the table but owned with 2
            // stars, so state is 0 and the row must say Play. A song not owned keeps isGet: 0 is
            // Play, 1 is Buy and anything else Watch.
            const int state = stars >= 0 ? 0 : s.isGet;
            SCOPED_TRACE("row of data index " + std::to_string(it->dataIndex));
            ASSERT_EQ(r.SongID, s.id);
            EXPECT_EQ(r.name->text, s.name);
            EXPECT_EQ(r.tips->text, s.author);
            EXPECT_STREQ(r.ActionName(), state == 0 ? "Play" : state == 1 ? "Buy" : "Watch");
            EXPECT_EQ(r.FilledStars(), std::max(stars, 0));
            // Empty stars go with Play rows, including songs that the table gives away and the
            // player has no record of; those show 0 filled stars.
            EXPECT_EQ(r.EmptyStarsShown(), state == 0);
            if (state == 1) {
                EXPECT_EQ(r.btn_Gold->text, std::to_string(s.unlock_val));
            }
            EXPECT_EQ(r.auditionState == SongItemView::AuditionState::Play, s.id == 3012);
            ++checked;
        }
    };
    const int last = static_cast<int>(v.songsData.size()) - 1;
    // EndItem can return null, and -1 matches no data index, so the loop below simply goes on.
    auto endRow = [&] { return list.EndItem() ? list.EndItem()->dataIndex : -1; };
    // Flung down to the end and back up to the top, kicked again whenever it slows.
    for (float speed : {7000.0f, -7000.0f}) {
        for (int f = 0; f < 600; ++f) {
            // Inertia slows the list, so the speed is set again every 15 frames, starting with
            // frame 0. Otherwise it could stop before reaching the far end.
            if (f % 15 == 0) list.m_Velocity = speed;
            m.Frames(1);
            check();
            if (speed > 0 ? endRow() == last : list.FirstItem->dataIndex == 0) break;
        }
        // The loop also ends when its 600 frames run out, so this confirms that the end was really
        // reached.
        EXPECT_EQ(speed > 0 ? endRow() : list.FirstItem->dataIndex, speed > 0 ? last : 0);
    }
    // Guards against passing because hardly any rows were looked at.
    EXPECT_GT(checked, 200);
    // Every song of the packed table has its cover in the atlas.
    EXPECT_EQ(m.Count("the song atlas has no cover"), 0);
    // Rows are reused, not made anew, however far the list went.
    EXPECT_LE(list.rowsCreated(), list.liveRows() + 4);
}

TEST(SongList, TheNewPageWithNoNewSongsIsEmptyAndTheMainPageSlidesInAfterASwitch) {
    testing_support::TempDir overlay;
    // Clearing the new flag in every row leaves the New page without songs while the Main page
    // keeps its own. The overlay directory is declared before the game, so it is removed only
    // after the game has shut down.
    WriteFile(overlay.path() / "Resources/csv/song_list.csv", TableWith([](auto& c) { c[kIsNew] = "0"; }));
    MenuOptions o;
    o.overlay = overlay.path();
    MenuGame m(o);
    SongView& v = m.view();
    EXPECT_TRUE(v.newSongsData.empty());
    EXPECT_EQ(v.newScrollRect->FirstItem, nullptr);
    // The first page shown after launch does not slide in.
    eng::RectTransform* firstRow = v.scrollRect->FirstItem->Item;
    EXPECT_EQ(eng::Tweens::PlayingCount(firstRow), 0);

    ASSERT_TRUE(m.Tap("SongView:Switch/New"));
    m.Frames(30);
    EXPECT_EQ(v.newScrollRect->m_Content->node()->childCount(), 0u);
    EXPECT_TRUE(v.newList.empty());
    // The hidden page's scroll rect stops updating while the other page is up, and has to be
    // switched on again on return, as checked below.
    EXPECT_FALSE(v.scrollRect->OpenLateUpdate());
    EXPECT_EQ(m.Count("New row bound"), 0);

    ASSERT_TRUE(m.Tap("SongView:Switch/Main"));
    EXPECT_TRUE(v.scrollRect->OpenLateUpdate());
    // Exactly one tween: a second on the same row would fight the first over its position.
    EXPECT_EQ(eng::Tweens::PlayingCount(firstRow), 1);
    m.Frames(60);
    EXPECT_EQ(eng::Tweens::PlayingCount(firstRow), 0);
    // The slide has to end at the row's resting x of 20, not merely stop playing.
    EXPECT_FLOAT_EQ(firstRow->anchoredPosition().x, 20);
    // Its rows still answer taps.
    ASSERT_TRUE(m.Tap(m.Row(2016) + "/PlayBtn"));
    EXPECT_EQ(BlockLogic::Instance().ToPalyMp3Id, 2016);
}

TEST(SongList, PreviewsStartStopAndSwitchBetweenRowsAndStopWhenARunStarts) {
    MenuGame m;  // previews come from the bundled song server on 127.0.0.1
    AuditionMgr& a = AuditionMgr::Instance();
    eng::AudioSource* music = CommonComs::AudioSour;
    // Both parts matter: isPlaying alone does not say which song is heard, and ClickID alone only
    // says which was asked for.
    auto playing = [&](int song) { return a.isPlaying && a.ClickID == song; };

    ASSERT_TRUE(m.Tap(m.Row(2023) + "/bg"));
    EXPECT_TRUE(m.RowOf(2023)->maskShown());  // fetching: the mask covers the icon
    ASSERT_TRUE(m.Until([&] { return playing(2023); }));
    EXPECT_FALSE(m.RowOf(2023)->maskShown());
    EXPECT_EQ(m.RowOf(2023)->auditionState, SongItemView::AuditionState::Play);
    EXPECT_TRUE(music->isPlaying());

    // Another row: the first goes back to "play", the second plays once fetched.
    ASSERT_TRUE(m.Tap(m.Row(2002) + "/icon"));
    // Checked before waiting for the new song: the old row must change back on the tap, not when
    // the next fetch ends.
    EXPECT_EQ(m.RowOf(2023)->auditionState, SongItemView::AuditionState::Pause);
    ASSERT_TRUE(m.Until([&] { return playing(2002); }));
    EXPECT_EQ(m.RowOf(2002)->auditionState, SongItemView::AuditionState::Play);
    EXPECT_EQ(m.view().checkIDOld, 2002);

    // The playing row again: it stops.
    ASSERT_TRUE(m.Tap(m.Row(2002) + "/bg"));
    // No waiting here: the stop has to happen within the two frames that Tap runs.
    EXPECT_FALSE(a.isPlaying);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(m.RowOf(2002)->auditionState, SongItemView::AuditionState::Pause);

    // A cached preview plays at once; starting a run stops it.
    ASSERT_TRUE(m.Tap(m.Row(2023) + "/bg"));
    // Song 2023 was fetched earlier in this test, so half a second is allowed instead of the
    // default ten.
    ASSERT_TRUE(m.Until([&] { return playing(2023); }, 500));
    ASSERT_TRUE(m.Tap(m.Row(2016) + "/PlayBtn"));
    EXPECT_FALSE(a.isPlaying);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(BlockLogic::Instance().ToPalyMp3Id, 2016);
    EXPECT_TRUE(LoadingMp3Ctrl::Instance().IsOpen);
    // Song 2016 is included because its row started the run, and that must not leave it marked as
    // previewing.
    for (int song : {2023, 2002, 2016}) EXPECT_EQ(m.RowOf(song)->auditionState, SongItemView::AuditionState::Pause);
}

TEST(SongList, BuyingWithExactlyThePricePaysAndGrantsInOneSaveAndOneCoinLessBuysNothing) {
    // The price is 300, so the two amounts sit on either side of the limit: 300 must be enough and
    // 299 must not.
    for (const int coins : {300, 299}) {
        SCOPED_TRACE(coins);
        MenuOptions o;
        o.record = Record(coins);
        MenuGame m(o);
        ASSERT_STREQ(m.RowOf(2023)->ActionName(), "Buy");
        ASSERT_EQ(m.RowOf(2023)->goldCost, 300);
        ASSERT_TRUE(m.Tap(m.Row(2023) + "/bg"));  // a preview runs while the player decides
        ASSERT_TRUE(m.Tap(m.Row(2023) + "/BuyGoldBtn"));
        const UserData& user = UserDataCtrl::Instance().data();
        // Read straight after the tap, with no further frames, so a save put off until later would
        // be caught here.
        const nlohmann::json saved = SavedRecord(m.dataDir());
        EXPECT_FALSE(AuditionMgr::Instance().isPlaying);
        if (coins == 300) {
            // Paid and granted, and both already in the file: a crash now loses neither.
            EXPECT_EQ(user.goldCount, 0);
            EXPECT_TRUE(user.HasSong(2023));
            EXPECT_EQ(saved["goldCount"], 0);
            EXPECT_TRUE(Owns(saved, 2023));
            EXPECT_STREQ(m.RowOf(2023)->ActionName(), "Play");
            EXPECT_EQ(BlockLogic::Instance().ToPalyMp3Id, 2023);
            EXPECT_TRUE(LoadingMp3Ctrl::Instance().IsOpen);
        } else {
            EXPECT_EQ(user.goldCount, 299);
            EXPECT_FALSE(user.HasSong(2023));
            // The refused purchase must leave the file with the old amount too, not just the
            // record in memory.
            EXPECT_EQ(saved["goldCount"], 299);
            EXPECT_FALSE(Owns(saved, 2023));
            EXPECT_STREQ(m.RowOf(2023)->ActionName(), "Buy");
            EXPECT_EQ(m.Count("not enough coins for song 2023"), 1);
            // A refused purchase need not have made the dialog at all, so HasInstance is asked
            // before Instance.
            EXPECT_FALSE(LoadingMp3Ctrl::HasInstance() && LoadingMp3Ctrl::Instance().IsOpen);
        }
    }
}

TEST(SongList, AMissingCoverShowsThePlaceholderAndIsReportedOnce) {
    testing_support::TempDir overlay;
    WriteFile(overlay.path() / "Resources/csv/song_list.csv", TableWith([](auto& c) {
                  // Cell 0 holds the song id. Only this song's cover name is changed, so the one
                  // report expected below can come from no other row.
                  if (c[0] == "2002") c[kIcon] = "cover_gone";
              }));
    MenuOptions o;
    o.overlay = overlay.path();
    MenuGame m(o);
    ASSERT_TRUE(m.RowOf(2002)->icon->sprite);
    EXPECT_EQ(m.RowOf(2002)->icon->sprite->name, "cover_default");
    M_VerticalScrollRect& list = *m.view().scrollRect;
    // Three trips down and back bind rows again and again, which would repeat the report if it
    // were made per binding. The last leg runs upwards, so song 2002 is live again when RowOf
    // looks for it.
    for (int pass = 0; pass < 3; ++pass)
        for (float speed : {7000.0f, -7000.0f})
            for (int f = 0; f < 120; ++f) {
                if (f % 15 == 0) list.m_Velocity = speed;
                m.Frames(1);
            }
    EXPECT_EQ(m.RowOf(2002)->icon->sprite->name, "cover_default");
    EXPECT_EQ(m.Count("no cover \"cover_gone\""), 1);
}

TEST(SongList, ASongThatCannotBeFetchedLeavesTheListUsableAndTheCoinsAsTheyWere) {
    MenuOptions o;
    // Only the server address is changed; the fixture adds its logging switch to these settings
    // afterwards.
    o.settings = {{"songServerBaseUrl", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"}};
    o.record = Record(500, nlohmann::json::parse(R"([{"songID": 2015, "Stars": 0}, {"songID": 2016, "Stars": 0},
                                                     {"songID": 3001, "Stars": 0}])"));
    MenuGame m(o);
    LoadingMp3Ctrl* dialog = nullptr;
    // Taps a button, waits until the dialog is open with NetWork false, then for its close button,
    // and closes it. The dialog is looked up after the tap because it may not exist before. An
    // ASSERT that fails here ends this helper, not the test.
    auto failsAndCloses = [&](const std::string& button) {
        ASSERT_TRUE(m.Tap(button));
        dialog = &LoadingMp3Ctrl::Instance();
        ASSERT_TRUE(m.Until([&] { return dialog->IsOpen && !dialog->NetWork; }, 20000));
        ASSERT_TRUE(m.Until([&] { return dialog->ViewAs<LoadingMp3View>()->closeShown(); }, 6000));
        ASSERT_TRUE(m.Tap("LoadingMp3View:bg_black/bg/Close"));
        EXPECT_FALSE(dialog->IsOpen);
    };
    // An owned song: nothing is paid.
    failsAndCloses(m.Row(3001) + "/PlayBtn");
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 500);
    // A bought one: paid once, owned and saved, and a retry costs nothing.
    std::string why;
    auto scroll7 = SongListDriver::ScrollTo(7, &why);
    // Scrolling takes frames to carry out, so each step of the task runs one. Song 3002's row must
    // be live before its button can be tapped.
    ASSERT_TRUE(eng::DriveTask(scroll7, [&] {
        m.Frames(1);
        return true;
    })) << why;
    failsAndCloses(m.Row(3002) + "/BuyGoldBtn");
    // 500 coins less the 400 paid leaves 100. The purchase stands although the fetch failed.
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 100);
    EXPECT_TRUE(Owns(SavedRecord(m.dataDir()), 3002));
    EXPECT_STREQ(m.RowOf(3002)->ActionName(), "Play");
    // The row now offers Play instead of Buy, so the retry goes through PlayBtn and the coins must
    // stay at 100.
    failsAndCloses(m.Row(3002) + "/PlayBtn");
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 100);
    // The list still answers: its pages switch and a packed song starts.
    ASSERT_TRUE(m.Tap("SongView:Switch/New"));
    ASSERT_TRUE(m.Tap("SongView:Switch/Main"));
    // Song 2016 is near the top, and its row has to be brought back before it can be tapped.
    auto scroll1 = SongListDriver::ScrollTo(1, &why);
    ASSERT_TRUE(eng::DriveTask(scroll1, [&] {
        m.Frames(1);
        return true;
    })) << why;
    ASSERT_TRUE(m.Tap(m.Row(2016) + "/PlayBtn"));
    EXPECT_TRUE(m.Until([&] {
        return GameLogic::Instance().State() == GameState::GameReady ||
               GameLogic::Instance().State() == GameState::RunWait;
    }));
}

TEST(SongList, EveryPartOfARowLiesInItsRectAndTheRowsStackInsideTheList) {
    MenuGame m;
    SongView& v = m.view();
    // Brings the layout up to date first, so the rectangles read below are not left from an
    // earlier state.
    eng::UILayout::RebuildAll();
    auto rectOf = [](const eng::Node* n) {
        eng::Rect r;
        EXPECT_TRUE(eng::UIRaycast::ScreenRectOf(eng::RectTransform::Of(n), &r)) << n->Path();
        return r;
    };
    const eng::Rect list = rectOf(v.viewPort->node());
    // Starts one pixel above the list's top edge, so the first row may sit flush with that edge
    // and still pass the strict comparison.
    float lastTop = list.y + list.height + 1;
    for (VerticalItem* it = v.scrollRect->FirstItem; it; it = it->Next) {
        const eng::Rect row = rectOf(it->Item->node());
        EXPECT_LT(row.y + row.height, lastTop);  // below the row before (screen y grows upwards)
        lastTop = row.y;
        // Only the sides are held against the list: the last live row may reach past the bottom
        // edge, where it is clipped.
        EXPECT_GE(row.x, list.x);
        EXPECT_LE(row.x + row.width, list.x + list.width);
        for (const char* part : {"bg", "icon", "icon/state", "icon/mask", "name", "tips", "upRightTip", "PlayBtn",
                                 "BuyGoldBtn", "ADBtn", "star/Scroll View/Viewport/Content"}) {
            const eng::Rect r = rectOf(it->Item->node()->Find(part));
            // Half a pixel of slack absorbs rounding in the layout.
            EXPECT_GE(r.x, row.x - 0.5f) << part;
            EXPECT_LE(r.x + r.width, row.x + row.width + 0.5f) << part;
            EXPECT_GE(r.y, row.y - 0.5f) << part;
            EXPECT_LE(r.y + r.height, row.y + row.height + 0.5f) << part;
        }
    }
}
