/*
 * Opens the song loading dialog through its controller, moves game time on with RunMs, and checks
 * when the close button appears, how the bar moves and what a close by hand cancels. Boot has to
 * come first in a test, because it builds the game that the clock and the touches depend on.
 * SetTitle opens the dialog or restarts it in another mode, and the view is then read for the
 * result. The last test ties the dialog to WebLoadMgr, whose success report starts no song after a
 * close by hand.
 */
#include <gtest/gtest.h>

#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/ScriptSupport.h"
#include "engine/loop.h"
#include "engine/reset.h"
#include "engine/script.h"
#include "engine/ui/widgets.h"
#include "music/LoadingMp3.h"
#include "music/WebLoadMgr.h"
#include "tests/support/game_fixture.h"

using testing_support::Game;
using testing_support::GameOptions;

namespace {

class LoadingDialog : public testing::Test {
protected:
    void Boot(bool adsTest = false) {
        GameOptions o;
        o.settings = {{"GoogleAdsTest", adsTest}};
        game = std::make_unique<Game>(o);
        game->Frames(1);
    }
    LoadingMp3View* View() { return LoadingMp3Ctrl::Instance().ViewAs<LoadingMp3View>(); }
    // A real touch on the close button, through hit testing.
    void TapClose() {
        eng::ScriptRunner runner;
        std::string err;
        ASSERT_TRUE(
            runner.LoadFromJson(nlohmann::json::parse(R"([{"tap": "LoadingMp3View:bg_black/bg/Close"}])"), &err))
            << err;
        eng::ScriptHooks hooks;
        ScriptSupport::Install(hooks);
        // A tap that finds no touchable button must still end with 0, since the first test taps
        // once before the button is there.
        ASSERT_EQ(eng::FrameLoop::Get().Run(runner.Run(hooks, eng::FrameLoop::Get().clock())), 0) << runner.failure();
    }
    std::unique_ptr<Game> game;
};

}  // namespace

TEST_F(LoadingDialog, CloseButtonAppearsAfterItsDelay) {
    for (bool adsTest : {false, true}) {
        Boot(adsTest);
        const double delayMs = adsTest ? 1000 : 5000;
        LoadingMp3Ctrl& c = LoadingMp3Ctrl::Instance();
        c.SetTitle(false, 2016, false);
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(View()->_ui->parent(), CommonComs::TripleUIRoot);
        EXPECT_STREQ(View()->loadingText->text.c_str(), "The song is loading");
        // The checks fall about 100 ms either side of the delay: 4900 and 5100 ms normally, 900
        // and 1100 ms with the ads test setting.
        game->RunMs(delayMs - 100);
        EXPECT_FALSE(View()->closeShown());
        TapClose();  // not touchable yet: nothing happens
        EXPECT_TRUE(c.IsOpen);
        game->RunMs(200);
        EXPECT_TRUE(View()->closeShown());
        TapClose();
        EXPECT_FALSE(c.IsOpen);
        EXPECT_TRUE(c.closeByHand);
        EXPECT_FALSE(View()->isOpen());
        // Both passes share one test body, so the game is destroyed and the engine reset here
        // before Boot builds the next one.
        game.reset();
        eng::ResetAll();
    }
}

TEST_F(LoadingDialog, ADelayFromAnEarlierOpeningDoesNotShowTheButton) {
    Boot();
    LoadingMp3Ctrl& c = LoadingMp3Ctrl::Instance();
    c.SetTitle(false, 2016, false);
    game->RunMs(3000);
    // The second opening starts at 3000 ms, so its button is due at 8000. The checks come at 5500
    // and 8100.
    c.CloseFrom();
    c.SetTitle(false, 2002, false);
    game->RunMs(2500);  // the first opening's 5 s have passed
    EXPECT_FALSE(View()->closeShown());
    game->RunMs(2600);
    EXPECT_TRUE(View()->closeShown());
}

TEST_F(LoadingDialog, BarRules) {
    Boot();
    LoadingMp3Ctrl& c = LoadingMp3Ctrl::Instance();
    // A network load climbs to half in 10 s and holds there.
    c.SetTitle(true, 3001, false);
    game->RunMs(5000);
    EXPECT_NEAR(View()->slider(), 0.25f, 0.01f);
    // The percentage is cut off, not rounded: a slider at 0.249 reads "24%", so the expected text
    // is worked out from the slider itself.
    EXPECT_EQ(View()->percent->text, std::to_string(static_cast<int>(View()->slider() * 100)) + "%");
    game->RunMs(8000);
    EXPECT_FLOAT_EQ(View()->slider(), 0.5f);
    EXPECT_EQ(View()->percent->text, "50%");
    // A failure stops the bar and says so.
    c.SetTitle(true, 3001, true);
    EXPECT_STREQ(View()->loadingText->text.c_str(), "Network link failure");
    EXPECT_FALSE(c.NetWork);
    game->RunMs(3000);
    EXPECT_FLOAT_EQ(View()->slider(), 0.0f);
    // A local load follows the clock towards half (no scene is loading).
    c.SetTitle(false, 2016, false);
    game->RunMs(4000);
    EXPECT_NEAR(View()->slider(), 0.2f, 0.01f);
    // Values of 99 and more are ignored.
    c.SetSlider(99);
    EXPECT_NEAR(View()->slider(), 0.2f, 0.01f);
}

TEST_F(LoadingDialog, ClosedByHandTheDownloadDoesNotStartTheSong) {
    Boot();
    int started = 0;
    WebLoadMgr::Instance().downLoadSuccess = [&](int id) { started = id; };
    auto job = std::make_shared<WebLoad>(3001, "http://127.0.0.1:1/x", nullptr);
    LoadingMp3Ctrl::Instance().SetTitle(true, 3001, false);
    LoadingMp3Ctrl::Instance().LoadMp3Close();
    WebLoadMgr::Instance().WriteSuccess(job);
    EXPECT_EQ(started, 0);
    // Opening the dialog again lifts the earlier close by hand, and the same job now reports its
    // song id.
    LoadingMp3Ctrl::Instance().SetTitle(true, 3001, false);
    WebLoadMgr::Instance().WriteSuccess(job);
    EXPECT_EQ(started, 3001);
}
