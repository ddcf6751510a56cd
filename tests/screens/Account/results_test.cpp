// The results screen: what it pays and how often, what it records, the tripling, the new
// best, the suggestions, and the way back to the menu with its rate prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/CommonComs.h"
#include "core/TimeTool.h"
#include "data/AccountSongData.h"
#include "data/CsvTables.h"
#include "data/GradeData.h"
#include "data/UserData.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/url_opener.h"
#include "music/AudioMgr.h"
#include "music/AuditionMgr.h"
#include "screens/Account/AccountsView.h"
#include "screens/Grade/GradeView.h"
#include "screens/common/AdRequests.h"
#include "tests/screens/Account/results_fixture.h"

using namespace results_test;

namespace {

AccountsView* Results() { return AccountViewCtrl::InstanceOrNull() ? AccountViewCtrl::Instance().view() : nullptr; }

int Wallet() { return UserDataCtrl::Instance().data().goldCount; }

// Runs frames while the coins fly (at most 3 s).
void LandCoins(HudGame& g) {
    const double until = eng::Time::time + 3;
    while (State() == GameState::UIGoldPlay && eng::Time::time < until) g.game().Frames(1);
}

}  // namespace

// The payment is the run's FinallyGetGold, written at once, and made once: not again when the
// screen opens a second time (open or after disposal), nor when the game goes to the
// background while the coins fly. The next run pays again.
TEST(Results, PaysFinallyGetGoldOnce) {
    HudGame g;
    UserDataCtrl::Instance().data().goldCount = 100;
    RunEnded(7, 2, 245);
    const int pay = GameRunData::Instance().FinallyGetGold();
    ASSERT_EQ(pay, 7 + 2 * 30);  // a record without a remote coin formula

    AccountViewCtrl::Instance().OpenFrom();
    EXPECT_EQ(Wallet(), 100 + pay);
    EXPECT_EQ(SaveFile(g.game().dataDir(), "userData.json")["goldCount"], 100 + pay);  // on disk already
    EXPECT_EQ(Results()->paidText(), "+67");
    EXPECT_EQ(Results()->walletText(), "167");
    EXPECT_EQ(State(), GameState::UIGoldPlay);

    std::string why;
    ASSERT_EQ(g.Script({{{"wait_ms", 100}}, {{"focus", false}}, {{"wait_ms", 200}}, {{"focus", true}}}, &why), 0)
        << why;
    LandCoins(g);
    EXPECT_EQ(State(), GameState::Wind);
    EXPECT_EQ(Wallet(), 167);

    AccountViewCtrl::Instance().OpenFrom();  // open again while open
    EXPECT_EQ(Wallet(), 167);
    AccountViewCtrl::Instance().DisposeFrom();
    AccountViewCtrl::Instance().OpenFrom();  // and built again
    EXPECT_EQ(Wallet(), 167);
    EXPECT_EQ(Results()->paidText(), "+67");
    EXPECT_EQ(State(), GameState::Account);  // no second coin flight
    EXPECT_TRUE(g.Logged("the results of this run were paid already"));
    EXPECT_EQ(SaveFile(g.game().dataDir(), "userData.json")["goldCount"], 167);

    AccountViewCtrl::RunReady();  // the next run
    EXPECT_FALSE(Exists(UIView::AccountsView));
    AccountViewCtrl::Instance().OpenFrom();
    EXPECT_EQ(Wallet(), 167 + pay);
}

// Restarting plays the same song again; that run's readiness closes the screen and its
// results pay again.
TEST(Results, RestartPlaysTheSongAgainAndPaysItsOwnRun) {
    HudGame g;
    ASSERT_TRUE(StartRun(g));
    RunEnded(2, 1, 50);
    AccountViewCtrl::Instance().OpenFrom();
    LandCoins(g);
    ASSERT_EQ(Wallet(), 32);
    std::string why;
    ASSERT_EQ(g.Tap("AccountsView:bottom/ReStart", &why), 0) << why;
    EXPECT_FALSE(Exists(UIView::AccountsView));
    ASSERT_TRUE(g.RunUntil(GameState::RunWait));
    EXPECT_EQ(BlockLogic::Instance().lastSongId, kPackedSong);
    RunEnded(2, 1, 50);
    AccountViewCtrl::Instance().OpenFrom();
    EXPECT_EQ(Wallet(), 64);
}

// Everything the results record is on disk when the screen has opened: a game killed right
// then finds the coins, stars, best score and the recommendation record on the next launch.
TEST(Results, RecordsSurviveAKillRightAfterThePayment) {
    testing_support::TempDir data;
    testing_support::GameOptions o;
    o.dataDir = data.path();
    {
        HudGame g(o);
        RunEnded(5, 3, 300);
        AccountViewCtrl::Instance().OpenFrom();
    }  // no save point: the game simply stops
    HudGame g(o);
    const UserData& user = UserDataCtrl::Instance().data();
    EXPECT_EQ(user.goldCount, 5 + 90);
    const UserSongData* song = UserDataCtrl::Instance().data().Song(kPackedSong);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->Stars, 3);
    EXPECT_EQ(song->topScore, 300);
    EXPECT_TRUE(AccountSongDataCtrl::Instance().HasIdInFirst(kPackedSong));
}

// A free song (its row says isGet 0) is playable without being owned; its first paid run
// puts it at the end of the record, so its stars, best score and expert state are kept.
TEST(Results, AFreeSongsFirstPaidRunEntersTheRecord) {
    testing_support::TempDir data;
    testing_support::GameOptions o;
    o.dataDir = data.path();
    constexpr int kFree = 3001;
    {
        HudGame g(o);
        ASSERT_EQ(SongListMgr::Instance().GetSong(kFree)->isGet, 0);
        ASSERT_FALSE(UserDataCtrl::Instance().data().HasSong(kFree));
        UserDataCtrl::Instance().data().ExpertMd = 1;
        RunEnded(3, 3, 203, kFree);
        AccountViewCtrl::Instance().OpenFrom();
    }
    HudGame g(o);  // the next start
    const auto& songs = UserDataCtrl::Instance().data().songDatas;
    ASSERT_FALSE(songs.empty());
    EXPECT_EQ(songs.back().songID, kFree);
    EXPECT_EQ(songs.back().Stars, 3);
    EXPECT_EQ(songs.back().topScore, 203);
    EXPECT_EQ(songs.back().difficultyModle, 1);
    // Its next run updates the same entry.
    RunEnded(0, 1, 500, kFree);
    AccountViewCtrl::Instance().OpenFrom();
    EXPECT_EQ(std::count_if(songs.begin(), songs.end(), [](const UserSongData& s) { return s.songID == kFree; }), 1);
    EXPECT_EQ(UserDataCtrl::Instance().data().Song(kFree)->topScore, 500);
}

// "NewRecord" shows, and the best is stored, only when the score beats the stored best.
TEST(Results, NewBestOnlyWhenTheScoreBeatsTheRecord) {
    const struct {
        int best, score;
        bool shown;
        int stored;
    } cases[] = {{500, 499, false, 500}, {500, 500, false, 500}, {500, 501, true, 501}, {0, 0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.best << " then " << c.score);
        HudGame g;
        UserDataCtrl::Instance().data().Song(kPackedSong)->topScore = c.best;
        RunEnded(0, 1, c.score);
        AccountViewCtrl::Instance().OpenFrom();
        EXPECT_EQ(Results()->newRecordShown(), c.shown);
        EXPECT_EQ(AccountViewCtrl::Instance().newRecord(), c.shown);
        EXPECT_EQ(SongOnDisk(g.game().dataDir(), kPackedSong)["topScore"], c.stored);
        EXPECT_EQ(Results()->Sorce->text, std::to_string(c.score));
    }
}

// Stars and coins shown; 0 stars and no coins pay nothing: no flight, no "overWin".
TEST(Results, ShowsTheRunAndPaysNothingForAnEmptyRun) {
    const struct {
        int coinsHit, stars;
        const char* paid;
        bool flight;
    } cases[] = {{0, 0, "+0", false}, {4, 1, "+34", true}, {0, 3, "+90", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid);
        HudGame g;
        RunEnded(c.coinsHit, c.stars, 120);
        AccountViewCtrl::Instance().OpenFrom();
        AccountsView* v = Results();
        EXPECT_EQ(v->paidText(), c.paid);
        EXPECT_EQ(v->starsShown(), c.stars);
        EXPECT_EQ(State(), c.flight ? GameState::UIGoldPlay : GameState::Account);
        EXPECT_EQ(AudioMgr::Instance().OneShot.count("overWin") == 1, c.stars > 0);
        EXPECT_TRUE(v->restartShown());
        const SongList* song = SongListMgr::Instance().GetSong(kPackedSong);
        EXPECT_EQ(v->songName->text, song->name);
        EXPECT_EQ(v->AuthorText->text, song->author);
    }
}

// Tripling after a payment of 40 shows +120 and adds 80 more, once; the button goes.
TEST(Results, TriplingPaysTwiceMoreOnce) {
    HudGame g;
    RunEnded(10, 1, 0);
    AccountViewCtrl::Instance().OpenFrom();
    ASSERT_EQ(Wallet(), 40);
    LandCoins(g);
    AccountsView* v = Results();
    EXPECT_TRUE(v->tripleShown());
    AccountViewCtrl::Instance().AdsFinsh();
    EXPECT_EQ(Wallet(), 120);
    EXPECT_EQ(v->paidText(), "+120");
    EXPECT_FALSE(v->tripleShown());
    EXPECT_EQ(eng::RectTransform::Of(v->goldGroup)->anchoredPosition().x, 0);
    EXPECT_EQ(SaveFile(g.game().dataDir(), "userData.json")["goldCount"], 120);
    AccountViewCtrl::Instance().AdsFinsh();
    EXPECT_EQ(Wallet(), 120);
}

// The tutorial's results store no stars, hide the restart button, finish the tutorial on
// disk, and leave without the rate prompt.
TEST(Results, TheTutorialsResults) {
    HudGame g(nlohmann::json::object(), /*tutorial=*/true);
    ASSERT_TRUE(g.RunUntil(GameState::RunWait));  // the tutorial run that start-up began
    RunEnded(3, 3, 200);
    AccountViewCtrl::Instance().OpenFrom();
    LandCoins(g);  // the flying coins cover the screen until they land
    EXPECT_FALSE(Results()->restartShown());
    EXPECT_EQ(AccountViewCtrl::Instance().stars(), 0);
    EXPECT_EQ(SongOnDisk(g.game().dataDir(), kPackedSong)["Stars"], 0);
    EXPECT_EQ(SaveFile(g.game().dataDir(), "userData.json")["FirstLogic"], 1);
    EXPECT_EQ(Wallet(), 3 + 3 * 30);  // the coins count the run's stars all the same
    std::string why;
    ASSERT_EQ(g.Tap("AccountsView:bottom/RewardBtn", &why), 0) << why;
    EXPECT_FALSE(Exists(UIView::AccountsView));
    EXPECT_FALSE(Exists(UIView::GradeView));
    EXPECT_TRUE(IsOpen(UIView::MainView));
    EXPECT_TRUE(IsOpen(UIView::SongView));
}

// Leaving asks for the rating when the player never answered, or on a new day after the last
// showing or decline; "No" records the decline, "Go" opens the store page and records nothing.
TEST(Results, TheRatePromptsRule) {
    const long long now = TimeTool::ToTimestamp();
    const struct {
        const char* name;
        int grade;
        long long lastClose;
        int playCount;
        bool asked;
        const char* answer;  // the button pressed, when asked
    } cases[] = {
        {"never answered", 0, 0, 1, true, "Go"},
        {"declined today", 1, now, 2, false, nullptr},
        {"declined two days ago", 1, now - 2 * 86400, 3, true, "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HudGame g;
        auto opener = std::make_unique<eng::DesktopUrlOpener>();
        eng::DesktopUrlOpener* urls = opener.get();
        eng::Urls::SetOpener(std::move(opener));
        GradeData& grade = GradeDataCtrl::Instance().data();
        grade.grade = c.grade;
        grade.lastCloseTime = c.lastClose;
        BlockLogic::Instance().playCount = c.playCount;  // with no interstitial to show, leaving is at once
        RunEnded(0, 1, 10);
        AccountViewCtrl::Instance().OpenFrom();
        LandCoins(g);
        std::string why;
        ASSERT_EQ(g.Tap("AccountsView:bottom/RewardBtn", &why), 0) << why;
        EXPECT_FALSE(Exists(UIView::AccountsView));
        EXPECT_TRUE(IsOpen(UIView::MainView));
        EXPECT_EQ(IsOpen(UIView::GradeView), c.asked);
        if (!c.asked) continue;
        if (c.grade == 1) {
            EXPECT_GE(grade.lastCloseTime, now);  // the showing counts as the day's
        }
        ASSERT_EQ(g.Tap(std::string("GradeView:") + c.answer, &why), 0) << why;
        EXPECT_FALSE(Exists(UIView::GradeView));
        const nlohmann::json onDisk = SaveFile(g.game().dataDir(), "grade.json");
        if (std::string(c.answer) == "Go") {
            EXPECT_EQ(urls->opened(), std::vector<std::string>{"market://details?id=com.laneshot.game"});
            EXPECT_EQ(grade.grade, 0);
        } else {
            EXPECT_TRUE(urls->opened().empty());
            EXPECT_EQ(grade.grade, 1);
            EXPECT_EQ(onDisk["grade"], 1);
            EXPECT_GE(onDisk["lastCloseTime"].get<long long>(), now);
        }
    }
}

// Three suggestions skip the songs finished well; when every one is, the list starts over.
// Each item shows the button of its unlock kind, and selecting one sets the bottom bar.
TEST(Results, SuggestionsAndTheirButtons) {
    HudGame g;
    const auto& table = AccountSongList1Mgr::Instance().GetData();
    ASSERT_GE(table.size(), 4u);
    EXPECT_EQ(AccountList::GetSongIds(), (std::vector<int>{table[0].id, table[1].id, table[2].id}));
    AccountSongDataCtrl& played = AccountSongDataCtrl::Instance();
    played.AddIDFirst(table[1].id);
    EXPECT_EQ(AccountList::GetSongIds(), (std::vector<int>{table[0].id, table[2].id, table[3].id}));
    for (const auto& row : table) played.AddIDFirst(row.id);
    EXPECT_EQ(AccountList::GetSongIds(), (std::vector<int>{table[0].id, table[1].id, table[2].id}));
    EXPECT_TRUE(g.Logged(" 列表1 刷新数据。。。。。 "));
    EXPECT_FALSE(played.HasIdInFirst(table[0].id));

    RunEnded(0, 0, 0);
    AccountViewCtrl::Instance().OpenFrom();
    AccountList& list = *Results()->list;
    ASSERT_EQ(list.songItemViews.size(), 3u);
    for (const auto& item : list.songItemViews) {
        const SongList* song = SongListMgr::Instance().GetSong(item->SongID);
        SCOPED_TRACE(song->name);
        const char* want = song->isGet == 1 ? "Buy" : song->isGet == 2 ? "Watch" : "Play";
        EXPECT_STREQ(item->ActionName(), want);
        EXPECT_EQ(item->name->text, song->name);
        if (song->isGet == 1) {
            EXPECT_EQ(item->BuyGoldText->text, std::to_string(song->unlock_val));
        }
    }
    EXPECT_EQ(list.nextSongID, table[0].id);
    g.game().RunMs(300);
    std::string why;
    ASSERT_EQ(g.Tap("AccountsView:Scroll View/Viewport/Content/#1/bg", &why), 0) << why;
    const int second = list.songItemViews[1]->SongID;
    EXPECT_EQ(list.nextSongID, second);
    EXPECT_EQ(list.nextName->text, "Next: " + SongListMgr::Instance().GetSong(second)->name);
    EXPECT_EQ(AuditionMgr::Instance().ClickID, second);  // its preview was asked for
}

namespace {
// Advertising that shows nothing but a banner of a chosen height.
class BannerOnly final : public IAdRequests {
public:
    float height = 0;
    void UserChoseToWatchAd(ADRewardType, int) override {}
    void WatchBanner() override {}
    void HideBanner() override {}
    float BannerHeight() override { return height; }
    bool WatchInterstitial(InterstitialRewardType) override { return false; }
    std::optional<bool> AdWaiting() override { return std::nullopt; }
};
}  // namespace

// The bottom row stands clear of a banner, follows it when it comes and goes, and keeps its
// layout without one.
TEST(Results, TheBottomRowStandsAboveTheBanner) {
    HudGame g;
    BannerOnly ads;
    IAdRequests::Register(&ads);
    RunEnded(7, 2, 245);
    AccountViewCtrl::Instance().OpenFrom();
    AccountsView* v = Results();
    ASSERT_TRUE(v && v->RewardBtn);
    auto lowerEdge = [&] {  // design pixels above the screen's bottom
        const auto* button = eng::RectTransform::Of(v->RewardBtn->node());
        return eng::RectTransform::Of(v->bottom)->anchoredPosition().y + button->anchoredPosition().y -
               button->rect().height / 2 + CommonComs::CanvasRectTran->rect().height / 2;
    };
    g.game().Frames(1);
    const float laidOut = lowerEdge();
    EXPECT_EQ(v->bottomLift(), 0);
    for (const float banner : {96.0f, 40.0f, 0.0f}) {
        ads.height = banner;
        g.game().Frames(1);
        EXPECT_GE(lowerEdge(), banner + 12 - 0.5f) << banner;
        EXPECT_NEAR(lowerEdge(), std::max(laidOut, banner + 12), 0.5f) << banner;
    }
    IAdRequests::Register(nullptr);
}
