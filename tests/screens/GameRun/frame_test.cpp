// The in-run screen as a player sees it before the first touch: drawn on the window host
// (SDL's offscreen driver, Mesa's software OpenGL) and checked where the rects place it.
#include <gtest/gtest.h>

#include "screens/GameRun/PatternView.h"
#include "tests/screens/GameRun/hud_fixture.h"
#include "tests/support/frame_probe.h"

// Mesa's drivers keep their allocations until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using testing_support::Ink;
using testing_support::TopLeftRect;

TEST(GameRunFrames, ScoreAndModeChoicesShowWhereTheirRectsAre) {
    testing_support::Game game({.window = true});
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    game.Frames(2);
    GameRunViewCtrl::Instance().OpenFrom();
    GameRunView* v = GameRunViewCtrl::Instance().view();
    auto* picker = PatternViewCtrl::Instance().ViewAs<PatternView>();
    ASSERT_TRUE(v && picker);
    game.Frames(1);
    eng::gfx::Picture p;
    std::string err;
    ASSERT_TRUE(game.frameHost().CaptureFrame(p, &err)) << err;

    // The score "0" in the middle of its rect, not at its sides.
    const eng::Rect score = TopLeftRect(v->scoreMesh->node());
    const float third = score.width / 3;
    EXPECT_GT(Ink(p, {score.x + third, score.y, third, score.height}), 200);
    EXPECT_EQ(Ink(p, {score.x, score.y, third - 20, score.height}), 0);
    // The short and full labels on their buttons; the chosen one's look carries the label.
    for (const eng::Node* label : {picker->Simpled->Find("Text"), picker->Full->Find("Text")}) {
        const eng::Rect r = TopLeftRect(label);
        EXPECT_GT(Ink(p, r), 150) << label->Path();
    }
}
