// The main menu around the song list: the tabs, the background pictures, and the buttons that
// ask for advertisements, with none to show and with a service that has one.
#include <deque>

#include "core/CommonComs.h"
#include "engine/ads.h"
#include "engine/audio.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "music/LoadingMp3.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "screens/Main/MainView.h"
#include "services/AdsLoadView.h"
#include "services/GoogleAdsMgr.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {

// An advertising service that always has an advertisement. Its events come one round per
// Pump, as a real service's arrive frames later; a replaced (destroyed) advertisement reports
// nothing more, and one that has not loaded cannot be shown.
class FilledService : public eng::AdService {
public:
    std::deque<std::function<void()>> pending;
    void Pump() {
        for (std::size_t n = pending.size(); n > 0 && !pending.empty(); --n) {
            auto f = std::move(pending.front());
            pending.pop_front();
            f();
        }
    }
    std::unique_ptr<eng::Ad> Create(eng::AdKind, const std::string&, eng::AdEvents ev) override {
        struct State {
            bool alive = true, loaded = false;
            eng::AdEvents ev;
        };
        class A : public eng::Ad {
        public:
            A(FilledService& s, eng::AdEvents e) : s_(s), st_(std::make_shared<State>()) { st_->ev = std::move(e); }
            ~A() override { st_->alive = false; }
            void Load() override {
                s_.pending.push_back([st = st_] {
                    if (!st->alive) return;
                    st->loaded = true;
                    if (st->ev.loaded) st->ev.loaded();
                });
            }
            bool IsLoaded() const override { return st_->loaded; }
            void Show() override {
                if (!st_->loaded) {
                    if (st_->ev.failedToShow) st_->ev.failedToShow("not loaded");
                    return;
                }
                st_->loaded = false;
                s_.pending.push_back([st = st_] {
                    if (!st->alive) return;
                    if (st->ev.opening) st->ev.opening();
                    if (st->ev.rewardEarned) st->ev.rewardEarned();
                    if (st->ev.closed) st->ev.closed();
                });
            }

        private:
            FilledService& s_;
            std::shared_ptr<State> st_;
        };
        return std::make_unique<A>(*this, std::move(ev));
    }
};

MainView& Menu() { return *MainViewCtrl::Instance().ViewAs<MainView>(); }

}  // namespace

TEST(MainMenu, WithNoAdvertisementTheGiftAndWatchButtonsPayNothing) {
    for (const std::string button : {"gift", "watch"}) {
        SCOPED_TRACE(button);
        MenuOptions o;
        o.record = Record(50);
        MenuGame m(o);
        ASSERT_TRUE(m.Tap(button == "gift" ? "MainView:Top/Gift" : m.Row(2037) + "/ADBtn"));
        // The waiting dialog came and went once the load found nothing to show.
        m.RunMs(1500);
        // This request's load; the start-up one, still loading, was replaced by it.
        EXPECT_EQ(m.Count("no advertisement available"), 1);
        EXPECT_EQ(m.Count("Failed to load the AD"), 1);
        EXPECT_FALSE(AdsLoadViewCtrl::HasInstance() && AdsLoadViewCtrl::Instance().ISLoading);
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 50);
        EXPECT_EQ(Menu().giftNumber, 5);
        EXPECT_FALSE(UserDataCtrl::Instance().data().HasSong(2037));
        EXPECT_STREQ(m.RowOf(2037)->ActionName(), "Watch");
        EXPECT_EQ(GoogleAdsMgr::Instance().viewed, 0);
    }
}

TEST(MainMenu, AFilledAdvertisementPaysTheLastRequestOnceAndCoinsOnlyWhenTheyLand) {
    auto* service = new FilledService;
    eng::Ads::SetService(std::unique_ptr<eng::AdService>(service));
    MenuGame m;
    GoogleAdsMgr& ads = GoogleAdsMgr::Instance();
    service->Pump();  // the start-up advertisement is ready

    // The gift: shown at once; the coins fly from the middle of the screen and count when they
    // land.
    ASSERT_TRUE(m.Tap("MainView:Top/Gift"));
    service->Pump();
    m.Frames(2);
    EXPECT_EQ(ads.viewed, 1);
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 0);
    m.RunMs(4000);
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 200);
    EXPECT_EQ(Menu().giftNumber, 4);
    EXPECT_EQ(Menu().giftText->text, "4");

    // Two song requests before the next advertisement has loaded: only the second is paid, once,
    // and it starts.
    ads.UserChoseToWatchAd(ADRewardType::Song, 2037);
    ads.UserChoseToWatchAd(ADRewardType::Song, 3003);
    service->Pump();  // loaded: shown at once, the waiting dialog being up
    service->Pump();  // watched to the end
    m.Frames(2);
    service->Pump();
    m.Frames(2);
    EXPECT_EQ(ads.viewed, 2);
    EXPECT_FALSE(UserDataCtrl::Instance().data().HasSong(2037));
    EXPECT_TRUE(UserDataCtrl::Instance().data().HasSong(3003));
    EXPECT_EQ(LoadingMp3Ctrl::Instance().ShowLoadingSongId, 3003);
    EXPECT_EQ(m.Count(" 激励广告添加 歌曲 成功 !!! "), 1);
}

TEST(MainMenu, TabsSwapTheSongListAndScrollingCrossFadesTheBackground) {
    MenuOptions o;
    o.record = Record(1234);
    MenuGame m(o);
    EXPECT_EQ(Menu().goldText->text, "1234");
    // The menu music, read from the packed songs, plays behind it.
    ASSERT_TRUE(m.Until([] { return CommonComs::AudioSour->isPlaying(); }, 2000));
    EXPECT_EQ(CommonComs::AudioSour->clip, MainBGViewCtrl::Instance().BGClip);
    ASSERT_TRUE(m.Tap("MainView:Bottom/Equip"));
    EXPECT_EQ(MainViewCtrl::Instance().mainSwitch, MainSwitch::Equip);
    EXPECT_FALSE(m.view().isOpen());
    EXPECT_FALSE(Menu().MusicBG->enabled());
    ASSERT_TRUE(m.Tap("MainView:Bottom/Music"));
    EXPECT_EQ(MainViewCtrl::Instance().mainSwitch, MainSwitch::Music);
    EXPECT_TRUE(m.view().isOpen());
    EXPECT_TRUE(Menu().MusicBG->enabled());

    // One viewport height fades the first picture out and the second in; the next fades back.
    const float h = m.view().viewPortHeight;
    ASSERT_GT(h, 0);
    EXPECT_EQ(CommonComs::MainImage1->sprite->name, "bg0");
    EXPECT_EQ(CommonComs::MainImage2->sprite->name, "bg1");
    for (const auto& [y, first] :
         std::vector<std::pair<float, float>>{{0, 1}, {h / 2, 0.5f}, {h, 0}, {1.5f * h, 0.5f}, {2 * h, 1}}) {
        m.view().ScrollChange({0, y});
        EXPECT_NEAR(CommonComs::MainImage1->color.a, first, 1e-4) << y;
        EXPECT_NEAR(CommonComs::MainImage2->color.a, 1 - first, 1e-4) << y;
    }
    m.view().ScrollChange({0, -40});  // pulled above the top: left as it was
    EXPECT_NEAR(CommonComs::MainImage1->color.a, 1, 1e-4);
}
