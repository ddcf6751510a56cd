// The screen framework on the whole game, headless: test screens registered under real ids,
// their templates in a resources overlay.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/GameComponents.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/DIYTool.h"
#include "core/M_GraphicRaycaster.h"
#include "core/ScriptSupport.h"
#include "core/ViewCtrl.h"
#include "engine/loop.h"
#include "engine/script.h"
#include "engine/storage.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/raycast.h"
#include "screens/Main/MainView.h"
#include "screens/Song/SongView.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;
using testing_support::Game;
using testing_support::GameOptions;
using testing_support::TempDir;

namespace {

// A screen root: full-canvas rect, its own canvas and hit tester, one button.
std::string ScreenJson(const std::string& name, const std::string& button, float bx, float by) {
    // The caller's bx and by become the button's anchoredPosition inside Panel. Panel is the
    // root's single child, so the paths "Panel/Close" and "#0/Close" reach the same node.
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "sizeDelta": [720, 1560]},
      {"type": "Canvas"}, {"type": "M_GraphicRaycaster"}],
     "children": [{"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [600, 800]}],
       "children": [{"name": ")" +
           button + R"(", "components": [
          {"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(bx) + ", " + std::to_string(by) + R"(], "sizeDelta": [200, 90]},
          {"type": "Image"}, {"type": "Button"}]},
         {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "start"}]}]}]})";
}

// The path is a resource path without its extension: "Prefabs/UI/Tips/Coins" is written to
// Resources/Prefabs/UI/Tips/Coins.json. An output stream does not create directories, so they are
// made first.
void WriteTemplate(const fs::path& overlay, const std::string& path, const std::string& text) {
    const fs::path f = overlay / "Resources" / (path + ".json");
    fs::create_directories(f.parent_path());
    std::ofstream(f) << text;
}

// The framework creates the views and controllers itself, so they report to the tests through
// globals. These outlive a test, and SetUp puts them back to their start values.
int gPlayClicks = 0;
int gFullCtrlMade = 0;
bool gFullFoundWhileBuilding = false;

// A full screen under MainUIRoot (the Loading id) whose Play button opens the dialog by message.
class FullView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::LoadingView; }
    void InitCommponent() override {
        // Asks for the screen's own id in the middle of its construction; the manager is expected
        // not to list it yet.
        gFullFoundWhileBuilding = UIManager::Instance().GetView(UIView::LoadingView) != nullptr;
        // The results of Find and GetComponent are used unchecked, so the template must hold a
        // Button at exactly this path under the root.
        _ui->Find("Panel/Play")->GetComponent<eng::Button>()->onClick.AddListener([] {
            ++gPlayClicks;
            // The view does not call the dialog's controller. DialogCtrl lists SettingClick among
            // its ids and opens its own screen when the message arrives.
            MessageSend::Send(MainMes::SettingClick);
        });
    }
};
class FullCtrl : public ViewCtrl<FullCtrl> {
public:
    FullCtrl() { ++gFullCtrlMade; }
    UIView _UIType() const override { return UIView::LoadingView; }
    const std::vector<MsgId>& msgIds() const override {
        // Static because the method returns a reference, which has to stay valid after the call.
        static const std::vector<MsgId> ids{Id(MainMes::MusicClick)};
        return ids;
    }
    // The message is not examined: MusicClick is the one id listed above, so whatever arrives
    // means open.
    void ProcessEvent(MessageBody&) override { OpenFrom(); }
};

// Dialogs under SecondUIRoot (they dim what is behind them).
class DialogView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::SongInforView; }
    void InitCommponent() override {
        _ui->Find("Panel/Close")->GetComponent<eng::Button>()->onClick.AddListener([] {
            MessageSend::Send(SongInforMes::SongInforCloseClick);
        });
    }
};
class DialogCtrl : public ViewCtrl<DialogCtrl> {
public:
    UIView _UIType() const override { return UIView::SongInforView; }
    const std::vector<MsgId>& msgIds() const override {
        static const std::vector<MsgId> ids{Id(MainMes::SettingClick), Id(SongInforMes::SongInforCloseClick)};
        return ids;
    }
    void ProcessEvent(MessageBody& m) override {
        // Every id but SettingClick closes the dialog. That holds while msgIds lists just these
        // two; a third id would need a branch of its own.
        if (m.msgId == Id(MainMes::SettingClick))
            OpenFrom();
        else
            CloseFrom();
    }
};
// Has no button handler and no controller, so the tests open and close it through UIManager by its
// id.
class OtherDialogView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::CoinsView; }
};

// A dialog whose own button disposes it, then does something else to the screens, then goes
// on in its own code.
bool gSelfFreed = false;
bool gFreedInItsHandler = false;
// The test must set this before the button is tapped, since calling an empty std::function throws.
std::function<void()> gThenInTheSameFrame;
class SelfDisposingView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::CoinsView; }
    ~SelfDisposingView() override { gSelfFreed = true; }
    void InitCommponent() override {
        // Unlike the handlers of the other test views, this one captures the view, so it is valid
        // only as long as the view is alive.
        _ui->Find("Panel/Get")->GetComponent<eng::Button>()->onClick.AddListener([this] {
            UIManager::Instance().Dispose(UIView::CoinsView);
            gThenInTheSameFrame();
            // Copies the flag while the handler is still running. Checked after the tap,
            // gSelfFreed alone could not tell a view freed under its own handler from one freed
            // just after it.
            gFreedInItsHandler = gSelfFreed;
            ++handled_;  // under ASan, a use after free if the view went already
        });
    }

private:
    int handled_ = 0;
};

struct Screens : testing::Test {
    TempDir overlay;
    std::unique_ptr<Game> game;
    ViewRegistry::Factory old[3];

    void SetUp() override {
        gPlayClicks = 0;
        gFullCtrlMade = 0;
        gFullFoundWhileBuilding = false;
        // The three buttons are 90 high and sit at -200, 300 and -300 in panels of the same size.
        // The offsets are at least 100 apart, so with the panels at the same place and scale no
        // button lies over another.
        WriteTemplate(overlay.path(), "Prefabs/UI/Loading/Loading", ScreenJson("Loading", "Play", 0, -200));
        WriteTemplate(overlay.path(), "Prefabs/UI/GameOver/SongInforView", ScreenJson("SongInfor", "Close", 0, 300));
        WriteTemplate(overlay.path(), "Prefabs/UI/Tips/Coins", ScreenJson("Coins", "Get", 0, -300));
        RegisterGameComponents();  // the game's own views first, so the stand-ins below win
        old[0] = ViewRegistry::Register<FullView>(UIView::LoadingView);
        old[1] = ViewRegistry::Register<DialogView>(UIView::SongInforView);
        old[2] = ViewRegistry::Register<OtherDialogView>(UIView::CoinsView);
        GameOptions o;
        o.resourcesOverlay = overlay.path();
        game = std::make_unique<Game>(o);
        game->Frames(1);
        // The framework is tried on screens of its own: the main menu that start-up opened goes.
        MainViewCtrl::Instance().DisposeFrom();
        SongViewCtrl::Instance().DisposeFrom();
        // The controllers listen from their creation.
        FullCtrl::Instance();
        DialogCtrl::Instance();
    }
    void TearDown() override {
        game.reset();
        ViewRegistry::Register(UIView::LoadingView, old[0]);
        ViewRegistry::Register(UIView::SongInforView, old[1]);
        ViewRegistry::Register(UIView::CoinsView, old[2]);
    }

    // Runs the steps on the game's own frame loop, so frames, tweens and messages go on while the
    // script waits. The tests expect 0 for a script that went through and 1 for one with a failed
    // step, whose description goes to failure if the caller passed one.
    int RunScript(const nlohmann::json& steps, std::string* failure = nullptr) {
        eng::ScriptRunner runner;
        std::string err;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns int.
        EXPECT_TRUE(runner.LoadFromJson(steps, &err)) << err;
        eng::ScriptHooks hooks;
        ScriptSupport::Install(hooks);
        // Set after Install, so the dump holds the screens and nothing else, and the test can
        // compare it whole.
        hooks.dump = [] { return nlohmann::json{{"screens", ScriptSupport::Screens()}}; };
        const int status = eng::FrameLoop::Get().Run(runner.Run(hooks, eng::FrameLoop::Get().clock()));
        if (failure) *failure = runner.failure();
        return status;
    }
};

}  // namespace

TEST_F(Screens, ScriptOpensByMessageTapsThroughHitTestingAndDumpsScreens) {
    MessageSend::Send(MainMes::MusicClick);  // opens the full screen
    const fs::path dump = overlay.path() / "dump.json";
    // Each wait_for makes the next tap depend on the screen being there. The 300 ms let the
    // dialog's pop-in finish before Close is tapped, and "#0" names the root's first child by its
    // index instead of its name.
    const int status = RunScript(nlohmann::json::parse(R"([
        {"wait_for": {"screen": "LoadingView", "open": true}, "timeout_ms": 1000},
        {"tap": "LoadingView:Panel/Play"},
        {"wait_for": {"screen": "SongInforView", "open": true}, "timeout_ms": 1000},
        {"wait_ms": 300},
        {"tap": "SongInforView:#0/Close"},
        {"wait_for": {"screen": "SongInforView", "open": false}, "timeout_ms": 1000},
        {"dump": ")" + dump.string() + R"("}])"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gPlayClicks, 1);
    // The comparison below is of arrays, so order counts: the screens come by rising id, 5, 9, 20,
    // 21. The closed dialog is still listed, with open false, because closing does not dispose it.
    auto d = nlohmann::json::parse(*eng::ReadFile(dump));
    // The settings and the store are built hidden at start-up.
    EXPECT_EQ(d["screens"], nlohmann::json::parse(R"([{"name": "SettingView", "id": 5, "open": false},
                                                      {"name": "SongInforView", "id": 9, "open": false},
                                                      {"name": "LoadingView", "id": 20, "open": true},
                                                      {"name": "EquipView", "id": 21, "open": false}])"));
}

TEST_F(Screens, ButtonCoveredByADialogIsNotReached) {
    MessageSend::Send(MainMes::MusicClick);
    MessageSend::Send(MainMes::SettingClick);  // the dialog: dims and pops in over the screen
    // Taps once while the dialog is popping in and once after it has settled. A tap that lands on
    // something else is not a script failure, so the status stays 0 and the click count shows what
    // happened.
    EXPECT_EQ(RunScript(nlohmann::json::parse(R"([
        {"tap": "LoadingView:Panel/Play"},
        {"wait_ms": 300},
        {"tap": "LoadingView:Panel/Play"}])")),
              0);
    EXPECT_EQ(gPlayClicks, 0);
    // Once the dialog is closed the same tap gets through.
    EXPECT_EQ(RunScript(nlohmann::json::parse(
                  R"([{"tap": "SongInforView:Panel/Close"}, {"tap": "LoadingView:Panel/Play"}])")),
              0);
    // There is no wait between the two taps, so closing has to uncover the button at once.
    EXPECT_EQ(gPlayClicks, 1);
}

TEST_F(Screens, MissingNodeOrScreenFailsTheScriptNamingStepAndPath) {
    MessageSend::Send(MainMes::MusicClick);
    // The cases are an absent name, an index past Panel's two children, a real screen that SetUp
    // disposed, and a name that belongs to no screen. Each failure must quote the full path along
    // with its reason.
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {
        {"LoadingView:Panel/Nope", R"(no node "Nope")"},
        {"LoadingView:Panel/#5", R"(no node "#5")"},
        {"SongView:Play", "screen SongView does not exist"},
        {"Nonsense:Play", R"(no screen is called "Nonsense")"},
    };
    for (const auto& c : cases) {
        std::string failure;
        // The short wait comes first so that the failing tap is the second step; the message has
        // to say "step 2", which shows that steps count from 1.
        EXPECT_EQ(RunScript(nlohmann::json::array({{{"wait_ms", 20}}, {{"tap", c.path}}}), &failure), 1) << c.path;
        EXPECT_NE(failure.find("step 2"), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.path), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.want), std::string::npos) << failure;
    }
    std::string failure;
    // A wait that runs out of time fails the script too. SongView never opens here, so step 1
    // gives up after 100 ms.
    EXPECT_EQ(
        RunScript(nlohmann::json::parse(R"([{"wait_for": {"screen": "SongView"}, "timeout_ms": 100}])"), &failure), 1);
    EXPECT_NE(failure.find("step 1"), std::string::npos);
}

TEST_F(Screens, OpeningAnOpenScreenRunsTheOpenStepsAgainWithoutASecondView) {
    DialogCtrl::Instance().OpenFrom();
    ViewBase* v = DialogCtrl::Instance().View;
    ASSERT_NE(v, nullptr);
    // 300 ms is enough for the pop-in to bring the scale to 1. Reopening sets it back to 0, and
    // the 100 and 200 ms below add up to the same 300.
    game->RunMs(300);
    EXPECT_FLOAT_EQ(v->_ui->localScale().x, 1);
    DialogCtrl::Instance().OpenFrom();
    EXPECT_EQ(DialogCtrl::Instance().View, v);
    EXPECT_FLOAT_EQ(v->_ui->localScale().x, 0);  // the pop-in starts over
    game->RunMs(100);
    EXPECT_GT(v->_ui->localScale().x, 0.5f);
    game->RunMs(200);
    EXPECT_FLOAT_EQ(v->_ui->localScale().x, 1);
    EXPECT_EQ(UIManager::Instance().ViewDic().count(UIView::SongInforView), 1u);
    EXPECT_EQ(UIManager::Instance().ViewDic().size(),
              3u);  // beside the store and the settings, built hidden at start-up
}

TEST_F(Screens, CloseKeepsStateDisposeRebuildsWithAFreshController) {
    FullCtrl::Instance().OpenFrom();
    EXPECT_FALSE(gFullFoundWhileBuilding);  // a screen exists once its view is built
    // v and ui point at objects the framework owns. They may be used up to DisposeFrom below and
    // not after it.
    ViewBase* v = FullCtrl::Instance().View;
    eng::Node* ui = v->_ui;
    // Marks this node tree: a reopened screen must still read "changed", a rebuilt one must read
    // the template's "start".
    ui->Find("Panel/Label")->GetComponent<eng::Text>()->text = "changed";
    FullCtrl::Instance().CloseFrom();
    EXPECT_FALSE(v->isOpen());
    // A closed screen keeps its nodes. It is moved to the hidden layer, parked at (-5000, -5000)
    // and has its hit tester switched off; opening it again restores the layer.
    EXPECT_EQ(ui->layer(), AppLayers::HideUILayer);
    EXPECT_EQ(eng::RectTransform::Of(ui)->anchoredPosition(), (eng::Vec2{-5000, -5000}));
    EXPECT_FALSE(v->raycaster->enabled());
    FullCtrl::Instance().OpenFrom();
    EXPECT_EQ(FullCtrl::Instance().View->_ui, ui);
    EXPECT_EQ(ui->Find("Panel/Label")->GetComponent<eng::Text>()->text, "changed");
    EXPECT_EQ(ui->layer(), AppLayers::UILayer);

    EXPECT_EQ(gFullCtrlMade, 1);
    FullCtrl::Instance().DisposeFrom();
    EXPECT_EQ(UIManager::Instance().GetView(UIView::LoadingView), nullptr);
    // HasInstance is asked because Instance would create a new controller, which would then hear
    // the message sent next.
    EXPECT_FALSE(FullCtrl::HasInstance());
    MessageSend::Send(MainMes::MusicClick);  // nobody listens now
    EXPECT_EQ(UIManager::Instance().GetView(UIView::LoadingView), nullptr);
    FullCtrl::Instance().OpenFrom();  // a fresh controller builds it from the template
    EXPECT_EQ(gFullCtrlMade, 2);
    ViewBase* rebuilt = FullCtrl::Instance().View;
    EXPECT_EQ(rebuilt->_ui->Find("Panel/Label")->GetComponent<eng::Text>()->text, "start");
    // Closing or disposing an absent screen does nothing.
    UIManager::Instance().Close(UIView::MainView);
    // SetUp already disposed the main menu, so both calls meet an id without a view.
    UIManager::Instance().Dispose(UIView::MainView);
}

// A view disposed from its own button handler stays alive until that code has returned, even
// when the handler opens or disposes another screen in the same frame; a later frame frees it.
TEST_F(Screens, ViewDisposedByItsOwnButtonIsFreedOnALaterFrame) {
    // Takes the place of OtherDialogView for this test. TearDown still restores the game's own
    // factory, since old[2] was saved in SetUp.
    ViewRegistry::Register<SelfDisposingView>(UIView::CoinsView);
    const std::function<void()> thens[] = {[] { UIManager::Instance().Open(UIView::LoadingView); },
                                           [] { UIManager::Instance().Dispose(UIView::SongInforView); }};
    for (const auto& then : thens) {
        gSelfFreed = gFreedInItsHandler = false;
        gThenInTheSameFrame = then;
        // Opened in each round so that the second follow-up action has a live dialog to dispose.
        UIManager::Instance().Open(UIView::SongInforView);
        UIManager::Instance().Open(UIView::CoinsView);
        game->RunMs(400);  // past the pop-in
        ASSERT_EQ(RunScript(nlohmann::json::parse(R"([{"tap": "CoinsView:Panel/Get"}])")), 0);
        EXPECT_FALSE(gFreedInItsHandler);
        // The manager forgets the view at once while the object lives on: lookup gives null
        // although gSelfFreed is still false.
        EXPECT_EQ(UIManager::Instance().GetView(UIView::CoinsView), nullptr);
        EXPECT_FALSE(gSelfFreed);
        game->Frames(1);
        UIManager::Instance().Dispose(UIView::CoinsView);  // the next call in a later frame frees it
        EXPECT_TRUE(gSelfFreed);
    }
}

// Both dialogs switch one common image, and no count is kept of how many need it. Closing either
// one turns the dimming off.
TEST_F(Screens, TwoDialogsShareTheDimmingImage) {
    DialogCtrl::Instance().OpenFrom();
    UIManager::Instance().Open(UIView::CoinsView);
    EXPECT_TRUE(CommonComs::TipsImage->enabled());
    UIManager::Instance().Close(UIView::CoinsView);
    EXPECT_FALSE(CommonComs::TipsImage->enabled());  // although the first dialog is still shown
    EXPECT_TRUE(DialogCtrl::Instance().View->isOpen());
    EXPECT_TRUE(CommonComs::TipsImage->sprite);  // the common atlas' "zhezhao"
}

TEST_F(Screens, ClosedScreenParkedOffScreenTakesNoTouchesEvenWithItsHitTesterOn) {
    FullCtrl::Instance().OpenFrom();
    game->Frames(1);
    FullCtrl::Instance().CloseFrom();
    auto* rc = FullCtrl::Instance().View->raycaster;
    // Switched on by hand, so that being parked off screen is the one thing left to keep touches
    // away.
    rc->set_enabled(true);
    EXPECT_FALSE(rc->AcceptsRaycasts());
    EXPECT_TRUE(rc->_IsOutScreen);
    eng::UIRaycastHit hit;
    // (360, 780) is the middle of the 720 by 1560 root. Something else may be hit there, so the
    // check refuses only nodes that belong to the closed screen.
    eng::UIRaycast::Raycast({360, 780}, &hit);
    EXPECT_FALSE(hit.node && hit.node->IsChildOf(FullCtrl::Instance().View->_ui));
    FullCtrl::Instance().OpenFrom();
    EXPECT_TRUE(rc->AcceptsRaycasts());
}

TEST(ScreenTable, NamesIdsAndRoots) {
    EXPECT_STREQ(UIViewName(UIView::FirstDifficultyView), "FirstDifficultyView");
    EXPECT_EQ(UIViewFromName("GMView"), UIView::GMView);
    EXPECT_STREQ(InfoOf(UIView::AdsLoadView).path, "Prefabs/UI/Tips/AdsLoad");
    EXPECT_EQ(InfoOf(UIView::SingInView).root, UIRootKind::Second);
    EXPECT_EQ(InfoOf(UIView::StoreView).root, UIRootKind::None);
    // A screen id without a view class cannot be opened, and says so.
    eng::Log::SetEnabled(true);
    // The log line is read as the last one in the history, so nothing else may log between this
    // call and that check.
    UIManager::Instance().Open(UIView::StoreView);
    EXPECT_EQ(UIManager::Instance().GetView(UIView::StoreView), nullptr);
    EXPECT_EQ(eng::Log::history().back().text, "no view class for screen StoreView");
}

TEST(DIYTool, RectPositionInAnotherRectThroughTheUICamera) {
    Game game;
    game.Frames(1);
    auto box = [](eng::Vec2 pos) {
        auto* rt = eng::Node::Create("box", CommonComs::CanvasRoot)->AddComponent<eng::RectTransform>();
        rt->SetSize(100, 100);
        rt->set_anchoredPosition(pos);
        return rt;
    };
    eng::RectTransform* parent = box({100, 50});
    eng::RectTransform* cur = box({150, 80});
    // The result is where cur lies as seen from parent: 150 - 100 = 50 across and 80 - 50 = 30 up.
    // The small tolerance allows for rounding in the conversion.
    const eng::Vec2 p = DIYTool::GetRectPosToOtherRect(parent, cur);
    EXPECT_NEAR(p.x, 50, 1e-3);
    EXPECT_NEAR(p.y, 30, 1e-3);
}
