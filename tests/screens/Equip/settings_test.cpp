// The settings screen, the aim sensitivity, the quit dialog by the back key, the rising tip
// and the song links.
#include "core/CommonComs.h"
#include "core/Notice.h"
#include "data/AppSetData.h"
#include "engine/audio.h"
#include "engine/loop.h"
#include "engine/ui/controls.h"
#include "gameplay/GameLogic.h"
#include "music/AudioMgr.h"
#include "screens/Setting/SettingView.h"
#include "screens/Setting/SmallDialogs.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {
// The part before the colon names the view, and the rest is the path to the button inside it.
const std::string kSound = "SettingView:Scroll View/Viewport/Content/sound/Button";

// An ASSERT that fails in this helper returns from the helper only, so the test that called it
// goes on to its next line.
void OpenSettings(MenuGame& m) {
    ASSERT_TRUE(m.Tap("MainView:Top/Setting"));
    m.RunMs(1200);  // the rows slide in
    ASSERT_TRUE(SettingViewCtrl::Instance().view()->isOpen());
}
}  // namespace

TEST(Settings, SoundOffMutesEverythingAndIsStoredOnCloseAndBackOnStoresNothing) {
    testing_support::TempDir t;
    // Declared outside the inner block, so the directory outlives the first game and the second
    // one starts on the files left there.
    const fs::path data = t.path() / "data";
    {
        MenuOptions first;
        first.dataDir = data;
        MenuGame m(first);
        OpenSettings(m);
        ASSERT_TRUE(m.Tap(kSound));
        ASSERT_TRUE(m.Tap(kSound));  // off and back on before closing
        ASSERT_TRUE(m.Tap("SettingView:Top/Close"));
        // The stored value counts the other way round from its name: 0 goes with sound heard, 1
        // with sound muted. Two taps cancel out and leave 0; the single tap further down leaves 1.
        EXPECT_EQ(AppSetDataCtrl::Instance().data().Sound, 0);
        EXPECT_FALSE(AudioMgr::Instance().Muted());
        OpenSettings(m);
        ASSERT_TRUE(m.Tap(kSound));
        EXPECT_EQ(AppSetDataCtrl::Instance().data().Sound, 0);  // only the screen's copy so far
        ASSERT_TRUE(m.Tap("SettingView:Top/Close"));
        EXPECT_EQ(AppSetDataCtrl::Instance().data().Sound, 1);
        EXPECT_TRUE(AudioMgr::Instance().Muted());
        EXPECT_TRUE(CommonComs::AudioSour->mute);
        EXPECT_TRUE(CommonComs::AudioShot->mute);
        EXPECT_TRUE(SongViewCtrl::Instance().ViewAs<SongView>()->isOpen());  // back on the song list
    }
    // The next start is silent from the first frame.
    MenuOptions o;
    // No record is passed, so the muted state checked below has to come from the files of the
    // first game.
    o.record = nullptr;
    o.dataDir = data;
    MenuGame m(o);
    EXPECT_EQ(AppSetDataCtrl::Instance().data().Sound, 1);
    EXPECT_TRUE(AudioMgr::Instance().Muted());
    EXPECT_TRUE(CommonComs::AudioSour->mute);
}

TEST(Settings, TheSensitivitySliderKeepsToItsRangeAndWritesOnlyAChange) {
    MenuGame m;
    OpenSettings(m);
    ASSERT_TRUE(m.Tap("SettingView:Scroll View/Viewport/Content/Sensitivity/SetBtn"));
    m.RunMs(400);
    auto* v = SensitivitySetViewCtrl::Instance().view();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::SensitivitySet);
    // The slider counts in tenths of the number shown: 17 reads "1.7", and 25 reads "2.5" further
    // down.
    EXPECT_EQ(v->tempSliderValue, 17);
    EXPECT_EQ(v->sliderValue->text, "1.7");
    // 100 is brought down to kMax and -3 up to kMin, while 25 passes unchanged. The 25 has to stay
    // last, as the text, moveSpeed and the saved file are checked against it afterwards.
    const std::pair<float, float> cases[] = {{100, SensitivitySetView::kMax}, {-3, SensitivitySetView::kMin}, {25, 25}};
    for (const auto& [asked, kept] : cases) {
        v->slider->set_value(asked);
        EXPECT_EQ(v->tempSliderValue, kept) << asked;
    }
    EXPECT_EQ(v->sliderValue->text, "2.5");
    ASSERT_TRUE(m.Tap("SensitivitySetView:panel/bg2/exitSitting"));
    EXPECT_EQ(UserDataCtrl::Instance().data().moveSpeed, 25);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::Wind);
    std::ifstream in(m.dataDir() / "json/userData.json");
    EXPECT_EQ(nlohmann::json::parse(in)["moveSpeed"], 25);
}

TEST(Settings, ADoubleBackPressAsksToQuitAndYesSavesAndEnds) {
    MenuOptions o;
    o.record = Record(40);
    MenuGame m(o);
    eng::Input::QueueBack();
    m.Frames(1);
    m.RunMs(300);
    EXPECT_FALSE(QuitViewCtrl::HasInstance() && QuitViewCtrl::Instance().GetView());  // one press: nothing
    // With the 300 ms above, the first press is now about 900 ms old, too old to pair with the
    // next one. If it still paired, the dialog would open one press early and the second press
    // below would answer it with "No".
    m.RunMs(600);
    eng::Input::QueueBack();
    m.Frames(1);
    eng::Input::QueueBack();
    m.Frames(1);
    ASSERT_TRUE(QuitViewCtrl::HasInstance() && QuitViewCtrl::Instance().GetView());
    UserDataCtrl::Instance().AddGold(2);
    m.RunMs(400);
    ASSERT_TRUE(m.Tap("QuitView:Yes"));
    EXPECT_TRUE(eng::FrameLoop::Get().quitRequested());
    // The 40 of the record plus the 2 added while the dialog was open make 42, so Yes has to save
    // the gold as it stands at that moment.
    std::ifstream in(m.dataDir() / "json/userData.json");
    EXPECT_EQ(nlohmann::json::parse(in)["goldCount"], 42);
}

TEST(Settings, TwoTipsInQuickSuccessionShowTheSecondTextOnTheFirstRise) {
    MenuGame m;
    Notice::Tip("Failed to load the AD");
    m.RunMs(100);
    auto* c = TipsViewViewCtrl::InstanceOrNull();
    ASSERT_NE(c, nullptr);
    const float risen = c->nowPosY;
    Notice::Tip("Network link failure");
    // The controller was fetched during the first tip, so finding the new text through it shows
    // that the second tip reuses the same view.
    EXPECT_EQ(c->view()->text(), "Network link failure");
    EXPECT_GE(c->nowPosY, risen);  // the rise goes on, not over
    m.RunMs(2500);
    EXPECT_FALSE(c->Playing);
    EXPECT_FALSE(c->view()->isOpen());
}

TEST(Settings, OnlyPlainWebAddressesAreOpened) {
    // Besides the scheme, the address needs something after the slashes and may hold no space. The
    // "xhttps" case shows that the scheme must stand at the very start, not just somewhere in the
    // text.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/artist", true},
        {"http://example.org", true},
        {"", false},
        {"https://", false},
        {"ftp://example.org", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://a b", false},
        {"xhttps://example.org", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(IsWebLink(url), ok) << url;
}

TEST(Settings, TheBackKeyClosesTheDialogOnTopFirst) {
    MenuGame m;
    ASSERT_TRUE(m.Tap("MainView:Top/Gold"));
    m.RunMs(400);
    ASSERT_TRUE(CoinsViewCtrl::HasInstance() && CoinsViewCtrl::Instance().GetView());
    eng::Input::QueueBack();
    m.Frames(2);
    EXPECT_FALSE(CoinsViewCtrl::HasInstance() && CoinsViewCtrl::Instance().GetView());
    // A second press right after starts a double press of its own: the quit dialog needs two.
    eng::Input::QueueBack();
    m.Frames(1);
    EXPECT_FALSE(QuitViewCtrl::HasInstance() && QuitViewCtrl::Instance().GetView());
    eng::Input::QueueBack();
    m.Frames(1);
    ASSERT_TRUE(QuitViewCtrl::HasInstance() && QuitViewCtrl::Instance().GetView());
    // Keeps the next press apart from the pair that opened the dialog, so it counts as a single
    // press.
    m.RunMs(600);
    eng::Input::QueueBack();  // on the quit dialog: "No"
    m.Frames(2);
    EXPECT_FALSE(QuitViewCtrl::HasInstance() && QuitViewCtrl::Instance().GetView());
    EXPECT_FALSE(eng::FrameLoop::Get().quitRequested());
}
