// The death dialog: its countdown, star marks, the two-step decline and a revive when no
// advertisement can be had; and the three one-time explanations, each shown once in a
// player's life even across restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "data/UserData.h"
#include "engine/audio/null_audio.h"
#include "engine/render/animation.h"
#include "engine/time.h"
#include "engine/ui/widgets.h"
#include "music/AudioMgr.h"
#include "music/ShotName.h"
#include "screens/Account/AccountsView.h"
#include "screens/Died/DiedView.h"
#include "screens/GameRun/PatternView.h"
#include "tests/screens/Account/results_fixture.h"

using namespace results_test;

namespace {

// A run of the packed song lost at the given progress.
void Die(HudGame& g, float progress) {
    ASSERT_TRUE(StartRun(g));
    BlockLogic::Instance().gameProgress = progress;
    GameRunData::Instance().LostHealth(3);
    ASSERT_EQ(State(), GameState::Died);
    ASSERT_TRUE(IsOpen(UIView::DiedView));
}

DiedView* Dialog() { return DiedViewCtrl::InstanceOrNull() ? DiedViewCtrl::Instance().view() : nullptr; }

void RunSeconds(HudGame& g, double s) { g.game().RunMs(s * 1000); }

}  // namespace

// Without input the digits tick 5, 4, 3, 2, 1 with their sounds, the decline shows after 3 s
// and the results open after 5 s.
TEST(DeathDialog, CountdownWithoutInputEndsOnTheResults) {
    HudGame g;
    Die(g, 0.45f);
    DiedView* v = Dialog();
    EXPECT_EQ(v->bigText(), "5");
    EXPECT_EQ(v->bigTextSize(), DiedView::kDigitFontSize);
    EXPECT_FALSE(v->noThanksShown());
    EXPECT_TRUE(v->sliderShown());
    EXPECT_FALSE(v->confirmShown());
    EXPECT_EQ(v->sliderText->text, "45%");
    EXPECT_TRUE(v->ContinueAdAnima->isPlaying());

    const double start = eng::Time::time;
    std::vector<std::string> digits{v->bigText()};
    // The countdown sounds played in the frame each digit appeared.
    std::map<std::string, std::vector<std::string>> soundOf;
    auto& null = dynamic_cast<eng::NullAudioBackend&>(eng::Audio::backend());
    double declineAt = -1;
    while (IsOpen(UIView::DiedView) && eng::Time::time - start < 6) {
        const auto before = null.oneShotCount();
        g.game().Frames(1);
        if (DiedView* d = Dialog()) {
            if (d->bigText() != digits.back()) {
                digits.push_back(d->bigText());
                auto& heard = soundOf[d->bigText()];
                const auto fresh = static_cast<std::size_t>(null.oneShotCount() - before);
                for (auto it =
                         null.oneShots().end() - static_cast<std::ptrdiff_t>(std::min(fresh, null.oneShots().size()));
                     it != null.oneShots().end(); ++it)
                    if (*it == ShotName::cutDown1 || *it == ShotName::cutDown2) heard.push_back(*it);
            }
            if (declineAt < 0 && d->noThanksShown()) declineAt = eng::Time::time - start;
            EXPECT_NEAR(d->ringFill(), DiedViewCtrl::Instance().waitTime / 5, 1e-4f);
        }
    }
    const double resultsAt = eng::Time::time - start;
    EXPECT_EQ(digits, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_NEAR(declineAt, 3.0, 0.05);
    EXPECT_NEAR(resultsAt, 5.0, 0.05);
    EXPECT_FALSE(Exists(UIView::DiedView));
    EXPECT_TRUE(IsOpen(UIView::AccountsView));
    using Sounds = std::vector<std::string>;
    const std::map<std::string, Sounds> expected{
        {"4", Sounds{"4-1"}}, {"3", Sounds{"4-1"}}, {"2", Sounds{"4-1"}}, {"1", Sounds{"1-0"}}};
    EXPECT_EQ(soundOf, expected);
}

// The mark of the next star to earn animates; those before it stand still, those after it
// are hidden.
TEST(DeathDialog, StarMarksFollowTheProgress) {
    const struct {
        float progress;
        int animated;
    } cases[] = {{0.45f, 2}, {0.0f, 0}, {0.2f, 1}, {1.0f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        HudGame g;
        GameLogic::Instance().SetState(GameState::Died);
        BlockLogic::Instance().gameProgress = c.progress;
        DiedViewCtrl::Instance().OpenFrom();
        DiedView* v = Dialog();
        ASSERT_EQ(v->stars.size(), 4u);
        EXPECT_EQ(v->playingAni, c.animated);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v->stars[i]->activeSelf(), i <= c.animated) << i;
            EXPECT_EQ(v->starAni[i]->isPlaying(), i == c.animated) << i;
        }
    }
}

// The first decline halts the count and asks again with the percentage; the second, half a
// second later, opens the results.
TEST(DeathDialog, TwoDeclinesHalfASecondApart) {
    HudGame g;
    Die(g, 0.45f);
    RunSeconds(g, 3.1);
    std::string why;
    ASSERT_EQ(g.Tap("DiedView:NoThanksBtn", &why), 0) << why;
    DiedView* v = Dialog();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->confirmShown());
    EXPECT_FALSE(v->sliderShown());
    EXPECT_EQ(v->bigText(), "45%");
    EXPECT_EQ(v->bigTextSize(), DiedView::kPercentFontSize);
    const float halted = DiedViewCtrl::Instance().waitTime;
    RunSeconds(g, 0.5);
    EXPECT_EQ(DiedViewCtrl::Instance().waitTime, halted);
    EXPECT_TRUE(IsOpen(UIView::DiedView));
    ASSERT_EQ(g.Tap("DiedView:NoThanksBtn", &why), 0) << why;
    EXPECT_FALSE(Exists(UIView::DiedView));
    EXPECT_TRUE(IsOpen(UIView::AccountsView));
    EXPECT_EQ(State(), GameState::Account);
}

// With no advertisement to show, the revive halts the count while the waiting dialog is up;
// the dialog gives up, the count goes on from where it stopped and the results follow.
TEST(DeathDialog, ReviveWithNoAdvertisementAvailable) {
    HudGame g;
    Die(g, 0.3f);
    RunSeconds(g, 1);
    std::string why;
    ASSERT_EQ(g.Tap("DiedView:ContinueAdBtn", &why), 0) << why;
    DiedViewCtrl& died = DiedViewCtrl::Instance();
    const float halted = died.waitTime;
    EXPECT_TRUE(died.Stop);
    const double until = eng::Time::time + 6;
    while (died.Stop && eng::Time::time < until) g.game().Frames(1);
    EXPECT_FALSE(died.Stop);
    EXPECT_FALSE(Exists(UIView::AdsLoadView));
    EXPECT_TRUE(g.Logged("Failed to load the AD"));
    EXPECT_NEAR(died.waitTime, halted, 0.02f);  // resumed where it stopped (this frame counted)
    EXPECT_EQ(State(), GameState::Died);
    EXPECT_EQ(GameRunData::Instance().health, 0);  // nothing was paid
    RunSeconds(g, halted + 0.1);
    EXPECT_TRUE(IsOpen(UIView::AccountsView));
}

// Each explanation shows once; after the player closes it, a restart on the same data does
// not bring it back, even though the game was stopped without a save point.
TEST(FirstTimeDialogs, EachShownOnceAcrossRestarts) {
    enum class Which { FirstBomb, TutorialMiss, FirstExpert };
    const struct {
        const char* name;
        Which which;
        UIView view;
        const char* button;
    } cases[] = {
        {"first bomb", Which::FirstBomb, UIView::FirstDiedView, "FirstDiedView:Continue"},
        {"tutorial's third miss", Which::TutorialMiss, UIView::MissView, "MissView:Continue"},
        {"first expert offer", Which::FirstExpert, UIView::FirstDifficultyView, "FirstDifficultyView:Continue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir data;
        for (int launch = 0; launch < 2; ++launch) {
            SCOPED_TRACE(launch == 0 ? "first launch" : "after a restart");
            testing_support::GameOptions o;
            o.dataDir = data.path();
            o.firstRun = c.which == Which::TutorialMiss;
            HudGame g(o);
            // What brings the explanation up, and the state the run is in afterwards.
            GameState after = GameState::None;
            switch (c.which) {
                case Which::FirstBomb:
                    ASSERT_TRUE(StartRun(g));
                    StrikeBomb();
                    after = launch == 0 ? GameState::Pause : GameState::Died;
                    break;
                case Which::TutorialMiss: {
                    ASSERT_TRUE(g.RunUntil(GameState::RunWait));  // the tutorial starts itself
                    ASSERT_EQ(g.Tap("GameRunView:start"), 0);
                    // Nobody plays: blocks pass the gun until the third miss, or a few more.
                    const BlockLogic& track = BlockLogic::Instance();
                    const double until = eng::Time::time + 40;
                    while (State() == GameState::BlockRun && track.counters.misses < 5 && eng::Time::time < until)
                        g.game().Frames(1);
                    ASSERT_GE(track.counters.misses, launch == 0 ? 3 : 5);
                    after = launch == 0 ? GameState::Pause : GameState::BlockRun;
                    break;
                }
                case Which::FirstExpert:
                    BlockLogic::Instance().lastSongId = kPackedSong;
                    UserDataCtrl::Instance().data().Song(kPackedSong)->difficultyModle = 1;
                    PatternViewCtrl1::Instance().OpenFrom();
                    after = State();
                    break;
            }
            EXPECT_EQ(State(), after);
            EXPECT_EQ(IsOpen(c.view), launch == 0);
            if (launch == 0) {
                g.game().RunMs(300);  // a dialog pops in
                std::string why;
                ASSERT_EQ(g.Tap(c.button, &why), 0) << why;
                EXPECT_FALSE(Exists(c.view));
                if (c.which != Which::FirstExpert) {
                    EXPECT_EQ(State(), GameState::BlockRun);
                }
            }
        }
    }
}
