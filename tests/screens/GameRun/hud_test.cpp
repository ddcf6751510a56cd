#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include "core/CommonComs.h"
#include "core/DIYTool.h"
#include "core/UIManager.h"
#include "data/UserData.h"
#include "engine/node.h"
#include "engine/render/animation.h"
#include "engine/ui/controls.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/entities/BlockBase.h"
#include "screens/Equip/SceneEquipView.h"
#include "screens/GameRun/PatternView.h"
#include "tests/gameplay/track_fixture.h"
#include "tests/screens/GameRun/hud_fixture.h"

using hud_test::HudGame;

namespace {

bool Parked(const eng::RectTransform* rt) {
    return rt->anchoredPosition().x == -5000 && rt->anchoredPosition().y == -5000;
}

float Angle180(float a) { return std::remainder(a, 360.0f); }

}  // namespace

// Every screen builds from its template with every node the screen looks up, and no error.
TEST(GameRunScreens, TemplatesBuildWithEveryNamedNode) {
    HudGame g;
    GameRunViewCtrl::Instance().OpenFrom();
    PatternViewCtrl::Instance().OpenFrom();
    PatternViewCtrl1::Instance().OpenFrom();
    EXPECT_TRUE(g.errors.empty()) << g.errors.front();

    GameRunView* v = HudGame::hud();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->_ui->parent(), CommonComs::MainUIRoot);
    for (const char* path :
         {"scoreMesh", "start", "PbProgressBar", "PbProgressBar/Star",
          "PbProgressBar/Handle Slide Area/Handle/KX_UIEffect_Bar_001", "Pause", "PauseWind", "PauseWind/Continue",
          "PauseWind/END", "guide", "guide/hand", "light", "missLight", "Combo", "Combo/ValueMesh", "EquipBtn", "gold"})
        EXPECT_NE(v->_ui->Find(path), nullptr) << path;
    EXPECT_EQ(v->starFgs.size(), 3u);
    ASSERT_NE(v->handAni, nullptr);
    ASSERT_NE(v->handAni->clip, nullptr);
    EXPECT_EQ(v->handAni->clip->wrapMode, eng::WrapMode::Loop);
    // Both flashes start parked out of sight.
    EXPECT_TRUE(Parked(v->light));
    EXPECT_TRUE(Parked(v->missLight));

    auto* p1 = PatternViewCtrl1::Instance().ViewAs<PatternView1>();
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->_ui->parent(), CommonComs::TripleUIRoot);
    for (const eng::Node* n :
         {p1->Simpled, p1->simpleness, p1->Fulled, p1->Full, p1->Difficulty, p1->Difficultyed, p1->Greey})
        EXPECT_NE(n, nullptr);
    for (const char* path :
         {"Simpled/Image", "Simpled/Text", "simpleness/Text", "Fulled/Image", "Fulled/Text", "Full/Text"})
        EXPECT_NE(p1->_ui->Find(path), nullptr) << path;
}

// The progress bar fills from its left end: at each value the fill covers that share of the
// trough and the handle sits at its end.
TEST(GameRunScreens, ProgressBarFillsFromTheLeftEnd) {
    HudGame g;
    GameRunViewCtrl::Instance().OpenFrom();
    GameRunView* v = HudGame::hud();
    ASSERT_NE(v, nullptr);
    g.game().Frames(1);
    auto rectOf = [&](const char* path) {
        eng::Rect r;
        EXPECT_TRUE(eng::UIRaycast::ScreenRectOf(eng::RectTransform::Of(v->_ui->Find(path)), &r)) << path;
        return r;
    };
    const eng::Rect trough = rectOf("PbProgressBar/Background");
    for (float value : {0.25f, 0.5f, 1.0f}) {
        v->SetBar(value);
        g.game().Frames(1);
        const eng::Rect fill = rectOf("PbProgressBar/Fill Area/Fill");
        EXPECT_NEAR(fill.x, trough.x, 0.5f) << value;
        EXPECT_NEAR(fill.width, trough.width * value, 0.5f) << value;
        const eng::Rect handle = rectOf("PbProgressBar/Handle Slide Area/Handle");
        EXPECT_NEAR(handle.x + handle.width / 2, trough.x + trough.width * value, 0.5f) << value;
    }
}

// A touch on the start area while the gun still flies in does nothing; in RunWait it starts
// the run, hides the outfit button, stops taking touches and the picker goes.
TEST(GameRunScreens, StartAreaStartsTheRunOnlyFromRunWait) {
    HudGame g;
    g.Prepare();
    ASSERT_TRUE(g.RunUntil(GameState::GameReady));
    GameRunView* v = HudGame::hud();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isOpen());
    EXPECT_FALSE(v->pauseBtn->activeSelf());
    std::string why;
    ASSERT_EQ(g.Tap("GameRunView:start", &why), 0) << why;
    EXPECT_EQ(GameLogic::Instance().State(), GameState::GameReady);
    EXPECT_NE(UIManager::Instance().GetView(UIView::PatternView), nullptr);
    EXPECT_TRUE(v->equipBtn->interactable);
    EXPECT_TRUE(v->startImage->raycastTarget);

    ASSERT_TRUE(g.RunUntil(GameState::RunWait));
    EXPECT_TRUE(v->guideShown());  // the gun is in place: the hand shows where to touch
    EXPECT_TRUE(v->handAni->isPlaying());
    ASSERT_EQ(g.Tap("GameRunView:start", &why), 0) << why;
    EXPECT_EQ(GameLogic::Instance().State(), GameState::BlockRun);
    EXPECT_EQ(UIManager::Instance().GetView(UIView::PatternView), nullptr);
    EXPECT_FALSE(PatternViewCtrl::HasInstance());
    EXPECT_FALSE(v->equipBtn->interactable);
    EXPECT_FALSE(v->equipImage->enabled());
    EXPECT_FALSE(v->startImage->raycastTarget);
    EXPECT_TRUE(v->pauseBtn->activeSelf());
    EXPECT_FALSE(v->guideShown());
    EXPECT_TRUE(g.ScreenErrors().empty()) << g.ScreenErrors().front();
}

// The coin figure is written only when the coins the run would pay change.
TEST(GameRunScreens, CoinFigureRewrittenOnlyOnChange) {
    struct Case {
        int coinGt;
        int hits;
        const char* after;  // the figure after the hits; "mark" when it was left alone
    };
    // Under CoinGt 1 every 10 points pay a coin; otherwise the score pays nothing.
    const Case cases[] = {{0, 9, "mark"}, {1, 9, "mark"}, {1, 10, "+2 coins"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "CoinGt " << c.coinGt << ", " << c.hits << " hits");
        HudGame g;
        UserDataCtrl::Instance().data().CoinGt = c.coinGt;
        GameRunViewCtrl& hud = GameRunViewCtrl::Instance();
        hud.OpenFrom();
        GameRunView* v = HudGame::hud();
        EXPECT_EQ(v->goldText(), "+0 coins");
        v->gold->text = "mark";
        hud.RefeshGold();
        EXPECT_EQ(v->goldText(), "mark");
        GameRunData::Instance().AddHitGold();
        EXPECT_EQ(v->goldText(), "+1 coins");
        v->gold->text = "mark";
        for (int i = 0; i < c.hits; ++i) PlayerLogic::Instance().AddCombo(true);
        EXPECT_EQ(v->goldText(), c.after);
        EXPECT_EQ(v->scoreText(), std::to_string(GameRunData::Instance().sorce));
    }
}

// Counted hits swing the combo label one way then the other; long-block segments count
// without a swing; a miss shows "x0" without one and flashes the cracked glass.
TEST(GameRunScreens, ComboSwingAndMiss) {
    track_test::TrackGame g;
    GameRunViewCtrl::Instance().OpenFrom();
    GameRunView* v = HudGame::hud();
    ASSERT_NE(v, nullptr);
    PlayerLogic& player = PlayerLogic::Instance();
    player.combo = 0;

    player.AddCombo(true);
    EXPECT_EQ(v->comboText(), "x1");
    EXPECT_TRUE(v->comboSwinging());
    EXPECT_FLOAT_EQ(v->combo->localScale().x, 0.5f);
    EXPECT_EQ(v->comboZ, -10);
    EXPECT_FALSE(Parked(v->light));  // the hit flash
    g.game().RunMs(300);
    EXPECT_FALSE(v->comboSwinging());
    EXPECT_TRUE(Parked(v->light));
    EXPECT_NEAR(v->combo->localScale().x, 1, 1e-4);
    EXPECT_NEAR(Angle180(v->combo->localEulerAngles().z), -10, 0.01);
    player.AddCombo(true);
    EXPECT_EQ(v->comboZ, 10);
    g.game().RunMs(300);
    EXPECT_NEAR(Angle180(v->combo->localEulerAngles().z), 10, 0.01);
    player.AddCombo(false);
    EXPECT_EQ(v->comboText(), "x3");
    EXPECT_FALSE(v->comboSwinging());
    EXPECT_EQ(v->comboZ, 10);

    // A block reaches the player.
    BlockLogic& t = g.Prepare(track_test::kPlain, "a1[K],empty[J]");
    t.bombCirculationCount = 1000;
    t.CreateABlock();
    ASSERT_EQ(t.Blocks.size(), 1u);
    t.Blocks[0]->SetPosition({t.Blocks[0]->_Pos().x, 0, 1.8f});
    t.MoveLogic(0);
    EXPECT_EQ(v->comboText(), "x0");
    EXPECT_FALSE(v->comboSwinging());
    EXPECT_FALSE(Parked(v->missLight));
    g.game().RunMs(250);
    EXPECT_TRUE(Parked(v->missLight));
}

// The pause window pauses and continues the run; the application going to the background
// shows it too.
TEST(GameRunScreens, PauseWindow) {
    HudGame g;
    g.Prepare();
    ASSERT_TRUE(g.RunUntil(GameState::RunWait));
    std::string why;
    ASSERT_EQ(g.Tap("GameRunView:start", &why), 0) << why;
    GameRunView* v = HudGame::hud();
    ASSERT_EQ(g.Tap("GameRunView:Pause", &why), 0) << why;
    EXPECT_EQ(GameLogic::Instance().State(), GameState::Pause);
    EXPECT_TRUE(v->pauseWindowShown());
    ASSERT_EQ(g.Tap("GameRunView:PauseWind/Continue", &why), 0) << why;
    EXPECT_EQ(GameLogic::Instance().State(), GameState::BlockRun);
    EXPECT_FALSE(v->pauseWindowShown());
    GameLogic::Instance().OnApplicationPause(true);
    EXPECT_EQ(GameLogic::Instance().State(), GameState::Pause);
    EXPECT_TRUE(v->pauseWindowShown());
}

// The outfit button hides itself and does not start the run; until the outfit picker exists
// the mode picker stays for the choice.
TEST(GameRunScreens, OutfitButton) {
    HudGame g;
    g.Prepare();
    ASSERT_TRUE(g.RunUntil(GameState::RunWait));
    GameRunView* v = HudGame::hud();
    std::string why;
    ASSERT_EQ(g.Tap("GameRunView:EquipBtn", &why), 0) << why;
    EXPECT_EQ(GameLogic::Instance().State(), GameState::RunWait);
    EXPECT_FALSE(v->equipBtn->interactable);
    EXPECT_FALSE(v->equipImage->enabled());
    // The outfit picker is up; the mode picker steps aside until the player goes back.
    ASSERT_TRUE(SceneEquipViewCtrl::HasInstance());
    EXPECT_TRUE(SceneEquipViewCtrl::Instance().IsOpen);
    EXPECT_FALSE(UIManager::Instance().GetView(UIView::PatternView)->isOpen());
    g.game().RunMs(1500);
    SceneEquipView* p = SceneEquipViewCtrl::Instance().view();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lastMiddleIndex, 0);  // the equipped weapon, centred
    ASSERT_EQ(g.Tap("SceneEquipView:back", &why), 0) << why;
    EXPECT_FALSE(SceneEquipViewCtrl::Instance().IsOpen);
    EXPECT_TRUE(UIManager::Instance().GetView(UIView::PatternView)->isOpen());
    EXPECT_TRUE(v->equipBtn->interactable);
}

// The carousel keeps its content within three tile pitches whichever way it is pushed, and
// snaps the tile nearest the centre, from any offset.
namespace fs = std::filesystem;

TEST(GameRunScreens, OutfitCarouselWrapsBothWaysAndSnapsFromAnyOffset) {
    // The packed table, and tables of one and of two weapons.
    const std::string header = "id,type,quality,icon,name,describe,unlock,cost,soundName\n";
    const std::string accurate = "2016,1,1,equip_2016,Accurate,A steady rifle,2,0,shot_laser\n";
    const std::string pulse = "2,1,1,equip_2,Pulse Carbine,Short bursts,2,0,shot_pulse\n";
    for (const std::string& rows : {std::string(), accurate, accurate + pulse}) {
        SCOPED_TRACE(std::count(rows.begin(), rows.end(), '\n'));
        testing_support::TempDir overlay;
        testing_support::GameOptions o;
        o.settings["logEnabled"] = true;
        if (!rows.empty()) {
            fs::create_directories(overlay.path() / "Resources/csv");
            std::ofstream(overlay.path() / "Resources/csv/equip_list.csv") << header << rows;
            o.resourcesOverlay = overlay.path();
        }
        HudGame g(o);
        g.Prepare();
        ASSERT_TRUE(g.RunUntil(GameState::RunWait));
        SceneEquipViewCtrl::Instance().OpenFrom();
        g.game().RunMs(1500);
        SceneEquipView* p = SceneEquipViewCtrl::Instance().view();
        ASSERT_NE(p, nullptr);
        const float w = SceneEquipView::ItemWidth;
        for (const float push : {-40.0f, 97.0f, -400.0f, 1000.0f, -2500.0f, 3.5f * w}) {
            SCOPED_TRACE(push);
            eng::Vec2 c = p->Content->anchoredPosition();
            for (float moved = 0; std::fabs(moved) < std::fabs(push);) {
                const float step = std::clamp(push - moved, -w * 0.5f, w * 0.5f);
                c = p->Content->anchoredPosition();
                p->Content->set_anchoredPosition({c.x + step, c.y});
                p->ScrollChangeUpdate();
                moved += step;
            }
            c = p->Content->anchoredPosition();
            if (rows.empty()) {  // a full carousel wraps; a short row does not
                EXPECT_GE(c.x, -3 * w - 0.01f);
                EXPECT_LE(c.x, -w + 0.01f);
            }
            p->CheckOne();
            g.game().RunMs(1500);
            ASSERT_NE(p->BeChecked, nullptr);
            EXPECT_FLOAT_EQ(p->BeChecked->node()->localScale().x, 1.2f);
            EXPECT_EQ(p->lastMiddleIndex, p->BeChecked->listIndex);
            // The centred tile really is in the middle of the view.
            const float x = DIYTool::GetRectPosToOtherRect(p->ScrollView, p->BeChecked->rectTrans).x;
            EXPECT_NEAR(x, p->ScrollView->rect().width * (0.5f - p->ScrollView->pivot().x), 6.0f);
        }
    }
}
