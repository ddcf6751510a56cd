#include <gtest/gtest.h>

#include "core/AppConstant.h"
#include "core/CommonComs.h"
#include "engine/ui/widgets.h"
#include "gameplay/LBX.h"
#include "gameplay/LX.h"
#include "gameplay/MainBGEffect.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "tests/gameplay/world/world_fixture.h"

using world_test::ErrorsSince;
using world_test::Options;

namespace {
// Start-up opens the main menu, whose background animates its ornaments at once; the tests
// put that background away and make a fresh set, which waits, closed, until a test opens it.
MainBGEffect& FreshOrnaments(testing_support::Game& g) {
    world_test::Boot(g);
    MainBGViewCtrl::Instance().Close();
    MainBGEffect::SetInstanceNull();
    return MainBGEffect::Instance();
}

struct Menu {
    testing_support::Game g{Options()};
    MainBGEffect& bg;
    Menu() : bg(FreshOrnaments(g)) {}
    int Flying() const {
        int n = 0;
        for (LX* l : bg.lxS) n += l->play;
        return n;
    }
};
}  // namespace

TEST(Ornaments, TenShapesAndSixStarsUnderTheMenuPicture) {
    const std::size_t mark = 0;
    Menu m;
    ASSERT_EQ(m.bg.lbxS.size(), 10u);
    ASSERT_EQ(m.bg.lxS.size(), 6u);
    EXPECT_EQ(ErrorsSince(mark), std::vector<std::string>{});
    eng::Node* parent = CommonComs::MainImage2->node();
    for (LBX* l : m.bg.lbxS) EXPECT_EQ(l->node()->parent(), parent);
    for (std::size_t i = 0; i < m.bg.lxS.size(); ++i) {
        LX* l = m.bg.lxS[i];
        EXPECT_EQ(l->node()->parent(), parent);
        // Waiting just off the right edge, one sixth of the height apart.
        EXPECT_GT(l->startPos.x, m.bg.PosX);
        EXPECT_FLOAT_EQ(l->startPos.y, AppConstant::CanvasHeight / 6 * static_cast<float>(i));
        EXPECT_EQ(l->RectPos(), l->startPos);
    }
}

TEST(Ornaments, OpeningAnimatesClosingHidesAndKeepsEverythingWhereItIs) {
    Menu m;
    std::vector<eng::Vec2> start;
    for (LBX* l : m.bg.lbxS) start.push_back(l->RectPos());
    m.g.Frames(10);
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_EQ(m.bg.lbxS[i]->RectPos(), start[i]);  // not open yet

    m.bg.Open();
    m.g.Frames(1);
    // The launch clock starts full: two picks on the first step (the same star may be picked twice).
    EXPECT_GE(m.Flying(), 1);
    EXPECT_LE(m.Flying(), 2);
    m.g.Frames(29);
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_LT(m.bg.lbxS[i]->RectPos().y, start[i].y);
        EXPECT_EQ(m.bg.lbxS[i]->RectPos().x, start[i].x);
        EXPECT_TRUE(m.bg.lbxS[i]->image->enabled());
    }

    m.bg.Close();
    std::vector<eng::Vec2> closed;
    for (LBX* l : m.bg.lbxS) closed.push_back(l->RectPos());
    m.g.Frames(30);
    for (std::size_t i = 0; i < closed.size(); ++i) {
        EXPECT_EQ(m.bg.lbxS[i]->RectPos(), closed[i]);
        EXPECT_FALSE(m.bg.lbxS[i]->image->enabled());
    }
    for (LX* l : m.bg.lxS) EXPECT_FALSE(l->image->enabled());

    m.bg.Open();
    m.g.Frames(1);
    for (std::size_t i = 0; i < closed.size(); ++i) EXPECT_LT(m.bg.lbxS[i]->RectPos().y, closed[i].y);
}

TEST(Ornaments, ShapesWrapToTheTopAndStarsReturnToWaitOnceOffScreen) {
    Menu m;
    m.bg.Open();
    LBX* shape = m.bg.lbxS[0];
    shape->SetRectPosition({10, -m.bg.PosY - shape->RecSize().y + 0.01f});
    LX* star = m.bg.lxS[3];
    star->play = true;
    star->SetRectPosition({-m.bg.PosX - star->RecSize().x + 0.01f, 40});
    m.g.Frames(1);
    EXPECT_EQ(shape->RectPos(), (eng::Vec2{10, m.bg.PosY}));
    EXPECT_EQ(star->RectPos(), star->startPos);
    // Picked again while flying, a star just keeps flying.
    star->play = true;
    const eng::Vec2 before = star->RectPos();
    m.bg.timer = MainBGEffect::lxInternal;
    m.g.Frames(1);
    EXPECT_TRUE(star->play);
    EXPECT_LT(star->RectPos().x, before.x);
}
