// The audio-offset dialog's by-eye step as a player sees it: drawn on the window host (SDL's
// offscreen driver, Mesa's software OpenGL), the line flashes as a block meets it on a click,
// and is dark between clicks.
#include <gtest/gtest.h>

#include "core/MessageCtrl.h"
#include "engine/gfx/picture.h"
#include "screens/Setting/CalibrationView.h"
#include "tests/support/frame_probe.h"
#include "tests/support/game_fixture.h"

// Mesa's drivers keep their allocations until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
using testing_support::TopLeftRect;

// Pixels of the flash's warm light in a rect.
int Lit(const eng::gfx::Picture& p, const eng::Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const eng::Color c = p.At(x, y);
            n += c.r > 0.55f && c.g > 0.5f && c.b > 0.35f;
        }
    return n;
}
}  // namespace

TEST(CalibrationFrames, TheLineFlashesAsABlockMeetsItOnAClick) {
    testing_support::Game game({.fps = 30, .window = true});
    ASSERT_FALSE(game.frameHost().headless()) << "no offscreen OpenGL";
    game.Frames(2);
    CalibrationViewCtrl& c = CalibrationViewCtrl::Instance();
    c.OpenFrom();
    MessageSend::Send(CalibrationMes::Skip);
    for (int i = 0; i < 60 && c.phase() != CalibrationViewCtrl::Phase::Nudging; ++i) game.Frames(1);
    ASSERT_EQ(c.phase(), CalibrationViewCtrl::Phase::Nudging);
    game.RunMs(500);  // the dialog pops in
    CalibrationView* v = c.view();
    ASSERT_TRUE(v);
    eng::Node* flash = v->track->Find("Flash");
    eng::Node* lineNode = v->track->Find("Line");
    ASSERT_TRUE(flash && lineNode);

    auto capture = [&](bool lit) {
        for (int i = 0; i < 60 && (lit ? v->flash() < 0.7f : v->flash() > 0); ++i) game.Frames(1);
        eng::gfx::Picture p;
        std::string err;
        EXPECT_TRUE(game.frameHost().CaptureFrame(p, &err)) << err;
        return p;
    };
    const eng::Rect line = TopLeftRect(lineNode);
    // The band over the line's ends, clear of the blocks in the middle of the lane.
    const eng::Rect band = TopLeftRect(flash);
    const eng::Rect ends[] = {{band.x, band.y, 60, band.height}, {band.x + band.width - 60, band.y, 60, band.height}};

    const eng::gfx::Picture on = capture(true);
    int litOn = 0;
    for (const eng::Rect& r : ends) litOn += Lit(on, r);
    EXPECT_GT(litOn, 1000) << "flash " << v->flash();
    // A block sits on the line: its rect holds the line's height.
    int onLine = 0;
    for (eng::Node* b : v->blocks) {
        if (!b->activeSelf()) continue;
        const eng::Rect r = TopLeftRect(b);
        const float mid = line.y + line.height / 2;
        onLine += r.y <= mid && mid <= r.y + r.height;
    }
    EXPECT_EQ(onLine, 1);

    const eng::gfx::Picture off = capture(false);
    int litOff = 0;
    for (const eng::Rect& r : ends) litOff += Lit(off, r);
    EXPECT_LT(litOff, litOn / 20) << "flash " << v->flash();
}
