#include <gtest/gtest.h>

#include "core/UIManager.h"
#include "data/UserData.h"
#include "engine/node.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "screens/GameRun/PatternView.h"
#include "tests/screens/GameRun/hud_fixture.h"

using hud_test::HudGame;

namespace {

// A choice counts as shown when its picture is on (hiding turns components off, not nodes).
bool Shown(const eng::Node* n) {
    const auto* i = n->GetComponent<eng::Image>();
    return n->activeInHierarchy() && i && i->enabled();
}

void ExpectTrack(SongLenth length, DifficultyModel model) {
    EXPECT_EQ(BlockLogic::Instance().songLenth, length);
    EXPECT_EQ(BlockLogic::Instance().m_DifficultyModel, model);
}

void ExpectLook(const PatternView& p, PatternChoice c) {
    EXPECT_EQ(p.chosen(), c);
    EXPECT_EQ(Shown(p.Simpled), c == PatternChoice::Short);
    EXPECT_EQ(Shown(p.simpleness), c != PatternChoice::Short);
    EXPECT_EQ(Shown(p.Fulled), c == PatternChoice::Full);
    EXPECT_EQ(Shown(p.Full), c != PatternChoice::Full);
    // The chosen look's dot and text go with it.
    EXPECT_EQ(p.Simpled->Find("Text")->GetComponent<eng::Text>()->enabled(), c == PatternChoice::Short);
    EXPECT_EQ(p.Simpled->Find("Image")->GetComponent<eng::Image>()->enabled(), c == PatternChoice::Short);
    if (const auto* p1 = dynamic_cast<const PatternView1*>(&p)) {
        EXPECT_EQ(p1->Difficulty->activeSelf(), c != PatternChoice::Expert);
        EXPECT_EQ(p1->Difficultyed->activeSelf(), c == PatternChoice::Expert);
    }
}

}  // namespace

// The in-run screen opens the picker of the player's group with short chosen, whatever the
// track held before; full and short then switch the track and the look.
TEST(ModePickers, OpenWithShortChosen) {
    for (const auto& [expertMd, id] : {std::pair{99, UIView::PatternView}, std::pair{1, UIView::PatternView1}}) {
        SCOPED_TRACE(UIViewName(id));
        HudGame g;
        UserDataCtrl::Instance().data().ExpertMd = expertMd;
        BlockLogic& track = BlockLogic::Instance();
        track.songLenth = SongLenth::Long;
        track.SetDifficultyModel(DifficultyModel::Difficulty);
        GameRunViewCtrl::Instance().OpenFrom();
        auto* p = dynamic_cast<PatternView*>(UIManager::Instance().GetView(id));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isOpen());
        EXPECT_EQ(UIManager::Instance().GetView(id == UIView::PatternView ? UIView::PatternView1 : UIView::PatternView),
                  nullptr);
        ExpectTrack(SongLenth::Short, DifficultyModel::None);
        ExpectLook(*p, PatternChoice::Short);

        const std::string view = UIViewName(id);
        std::string why;
        ASSERT_EQ(g.Tap(view + ":Full", &why), 0) << why;
        ExpectTrack(SongLenth::Long, DifficultyModel::None);
        ExpectLook(*p, PatternChoice::Full);
        // The chosen look takes the touch: it does not fall through to the start area.
        GameLogic::Instance().SetState(GameState::RunWait);
        ASSERT_EQ(g.Tap(view + ":Fulled", &why), 0) << why;
        EXPECT_EQ(GameLogic::Instance().State(), GameState::RunWait);
        ExpectLook(*p, PatternChoice::Full);
        ASSERT_EQ(g.Tap(view + ":simpleness", &why), 0) << why;
        ExpectTrack(SongLenth::Short, DifficultyModel::None);
        ExpectLook(*p, PatternChoice::Short);
        EXPECT_TRUE(g.ScreenErrors().empty()) << g.ScreenErrors().front();
    }
}

// The expert choice: locked under a grey cover that names the way to unlock it, open once
// the song's expert mode is.
TEST(ModePickers, ExpertChoice) {
    HudGame g;
    UserDataCtrl& user = UserDataCtrl::Instance();
    user.data().ExpertMd = 1;
    BlockLogic::Instance().lastSongId = hud_test::kPackedSong;
    PatternViewCtrl1::Instance().OpenFrom();
    auto* p = PatternViewCtrl1::Instance().ViewAs<PatternView1>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Greey->activeSelf());
    EXPECT_FALSE(p->difficultyBtn->interactable);
    std::string why;
    ASSERT_EQ(g.Tap("PatternView1:Greey", &why), 0) << why;
    EXPECT_TRUE(g.Logged("Get 3 stars to unlock Expert Mode"));
    ExpectTrack(SongLenth::Short, DifficultyModel::None);
    ExpectLook(*p, PatternChoice::Short);

    PatternViewCtrl1::Instance().DisposeFrom();
    UserSongData* song = user.data().Song(hud_test::kPackedSong);
    ASSERT_NE(song, nullptr);  // a free song every player owns
    song->difficultyModle = 1;
    PatternViewCtrl1::Instance().OpenFrom();
    p = PatternViewCtrl1::Instance().ViewAs<PatternView1>();
    EXPECT_FALSE(p->Greey->activeSelf());
    EXPECT_TRUE(p->difficultyBtn->interactable);
    // The first offer explains expert mode once, over the picker.
    EXPECT_EQ(user.data().FirstDifficulty, 1);
    ASSERT_EQ(g.Tap("FirstDifficultyView:Continue", &why), 0) << why;
    EXPECT_EQ(UIManager::Instance().GetView(UIView::FirstDifficultyView), nullptr);
    ASSERT_EQ(g.Tap("PatternView1:Difficulty", &why), 0) << why;
    ExpectTrack(SongLenth::Long, DifficultyModel::Difficulty);
    ExpectLook(*p, PatternChoice::Expert);
    ASSERT_EQ(g.Tap("PatternView1:Full", &why), 0) << why;
    ExpectTrack(SongLenth::Long, DifficultyModel::None);
    ExpectLook(*p, PatternChoice::Full);
    // Offered again, expert mode is not explained again.
    PatternViewCtrl1::Instance().DisposeFrom();
    PatternViewCtrl1::Instance().OpenFrom();
    EXPECT_EQ(UIManager::Instance().GetView(UIView::FirstDifficultyView), nullptr);
}
