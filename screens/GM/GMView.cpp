/*
 * Opens a test panel on a swipe along the top edge and carries out its commands on the run, the
 * switches and the saved data. GMCommand watches the touch each frame and opens the panel through
 * its controller. A button press does no work in the view: it sends a GMMes message, and the
 * controller's ProcessEvent turns that into a call or a flag. A button therefore needs a row in
 * the table or a handler, an id below GMMes::Max, and a case in the switch. LogViewer stands
 * apart, with one global reference to its root node.
 */
#include "screens/GM/GMView.h"

#include <filesystem>

#include "core/AppConstant.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/FPSMono.h"
#include "core/MainScript.h"
#include "core/TimeMgr.h"
#include "data/ABTestCtrl.h"
#include "data/AccountSongData.h"
#include "data/AppSetData.h"
#include "data/EquipData.h"
#include "data/GradeData.h"
#include "data/LogEventData.h"
#include "data/SceneData.h"
#include "data/SingInData.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node_ref.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/GoldLogic.h"
#include "music/NativeAudioMgr.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/common/ViewNodes.h"

namespace {

// Coins added or taken by one press.
constexpr int kGoldStep = 200;

// Pairs the name of a button node in the panel with the message its click sends.
struct ButtonMessage {
    const char* node;
    GMMes message;
};
// AddGold, ReduceGold and Close are the view's own handlers.
constexpr ButtonMessage kButtons[] = {
    {"OpenLog", GMMes::OpenLog},
    {"Invincible", GMMes::Invincible},
    {"CloseInvincible", GMMes::CloseInvincible},
    {"Ads", GMMes::GoogleAdsTest},
    {"TestAds", GMMes::CloseGoogleAdsTest},
    {"ChangeColor", GMMes::ChangeColor},
    {"CloseChangeColor", GMMes::CloseChangeColor},
    {"OpenFPS", GMMes::OpenFPS},
    {"CloseFPS", GMMes::CloseFPS},
    {"JumpGold", GMMes::JumpGold},
    {"ClearData", GMMes::ClearData},
    {"Firebase", GMMes::OpenFireBase},
    {"CloseFirebase", GMMes::CloseFireBase},
    {"abTest1_1", GMMes::abTest1_1},
    {"abTest1_2", GMMes::abTest1_2},
    {"abTest2_1", GMMes::abTest2_1},
    {"abTest2_2", GMMes::abTest2_2},
    {"abTest3_1", GMMes::abTest3_1},
    {"abTest3_2", GMMes::abTest3_2},
    {"abTest4_1", GMMes::abTest4_1},
    {"abTest4_2", GMMes::abTest4_2},
    {"ThreeStar", GMMes::ThreeStar},
};

// The pointer to member lets one helper set different flags of MainScript. With no MainScript the
// request is dropped, not kept for later.
void SetSwitch(bool MainScript::*field, bool on) {
    if (CommonComs::MainScript) CommonComs::MainScript->*field = on;
}

// Finds the frame-rate component on the reporter node. Only the opening command passes create =
// true, so closing a display that was never opened does not add one. A new component starts
// disabled and the caller switches it on. Null means no reporter node, or none found and none
// wanted.
FPSMono* Fps(bool create) {
    eng::Node* reporter = CommonComs::Reporter;
    if (!reporter) return nullptr;
    FPSMono* f = reporter->GetComponent<FPSMono>();
    if (!f && create) {
        f = reporter->AddComponent<FPSMono>();
        f->set_enabled(false);
    }
    return f;
}

// A cache directory under the data directory: its files, then itself; one that does not exist
// is skipped. Nothing is followed out of it (a link inside is removed, not its target).
void RemoveCache(const char* name) {
    const auto dir = eng::Storage::DataDir() / name;
    std::error_code ec;
    // symlink_status looks at the entry itself, so a cache directory that is a link counts as no
    // directory and is left alone. The empty check matters because the path would otherwise be
    // just the name, relative to the working directory.
    if (eng::Storage::DataDir().empty() || !std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec)))
        return;
    // With an error code the call does not throw, so a failure is logged and the wipe goes on to
    // the next cache.
    std::filesystem::remove_all(dir, ec);
    if (ec) eng::Log::Warning(std::string("wipe: ") + dir.string() + ": " + ec.message());
}

// Root node of the open log viewer, empty while there is none; IsOpen reads it directly.
eng::NodeRef gLog;

}  // namespace

// ---- the opening swipe --------------------------------------------------------------------

float GMCommand::BandPx() { return eng::Settings::Get<float>("gmSwipeBandPx", 120); }
float GMCommand::DistancePx() { return eng::Settings::Get<float>("gmSwipeDistancePx", 240); }

void GMCommand::Awake() {
    // The timer callback shares this flag, which outlives the component. It is tested before any
    // use of the captured this, so a callback that comes after OnDestroy stops there.
    alive_ = std::make_shared<bool>(true);
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [this, alive = alive_](int, float) {
            if (*alive && isActiveAndEnabled()) Tick();
        });
}

void GMCommand::OnDestroy() {
    if (alive_) *alive_ = false;
}

// Only frames with a press or a release matter. With the default settings and a screen height of
// 1280, the band starts at y = 1160; a press at x = 100 opens the panel when released at x = 340
// or beyond, still inside the band.
void GMCommand::Tick() {
    if (!eng::Input::touchDown() && !eng::Input::touchUp()) return;
    const eng::Vec2 p = eng::Input::touchPosition();  // origin at the bottom left
    const bool inBand = p.y >= AppConstant::ResolutionHeight - BandPx();
    if (eng::Input::touchDown()) {
        // Set on every press, so a press outside the band cancels an earlier one. It also replaces
        // a flag left over from a release outside the band, which returns below without clearing
        // it.
        pressedInBand_ = inBand;
        if (inBand) startPos = p;
    }
    if (!inBand) return;
    if (eng::Input::touchUp() && pressedInBand_) {
        // Cleared before the distance test, so a swipe that is too short needs a new press.
        pressedInBand_ = false;
        if (p.x - startPos.x >= DistancePx()) GMViewCtrl::Instance().OpenFrom();
    }
}

// ---- view ----------------------------------------------------------------------------------

void GMView::InitCommponent() {
    using view_nodes::CompAt;
    if (auto* b = CompAt<eng::Button>(_ui, "GMView", "AddGold")) b->onClick.AddListener([this] { AddGold(); });
    if (auto* b = CompAt<eng::Button>(_ui, "GMView", "ReduceGold")) b->onClick.AddListener([this] { ReduceGold(); });
    if (auto* b = CompAt<eng::Button>(_ui, "GMView", "Close")) b->onClick.AddListener([this] { Close(); });
    // A button missing from the panel is skipped. The message is copied into the listener, so the
    // listener does not depend on the loop variable.
    for (const ButtonMessage& bm : kButtons)
        if (auto* b = CompAt<eng::Button>(_ui, "GMView", bm.node))
            b->onClick.AddListener([m = bm.message] { MessageSend::Send(Id(m)); });
}

void GMView::AddGold() { MessageSend::Send(Id(GMMes::AddGold)); }
void GMView::ReduceGold() { MessageSend::Send(Id(GMMes::ReduceGold)); }
void GMView::Close() { MessageSend::Send(Id(GMMes::Close)); }

// ---- controller ----------------------------------------------------------------------------

const std::vector<MsgId>& GMViewCtrl::msgIds() const {
    // Built on the first call and shared afterwards, as the function returns a reference.
    static const std::vector<MsgId> ids = [] {
        std::vector<MsgId> v;
        // Takes every id from AddGold up to, but not including, Max. The GMMes values must stay in
        // one run without gaps, and a message added before Max is subscribed without a change
        // here.
        for (MsgId m = Id(GMMes::AddGold); m < Id(GMMes::Max); ++m) v.push_back(m);
        return v;
    }();
    return ids;
}

void GMViewCtrl::ProcessEvent(MessageBody& message) {
    switch (static_cast<GMMes>(message.msgId)) {
        case GMMes::AddGold: AddGold(); break;
        case GMMes::ReduceGold: ReduceGold(); break;
        case GMMes::Close: Close(); break;
        case GMMes::OpenLog: OpenLog(); break;
        case GMMes::Invincible: SetSwitch(&MainScript::Invincible, true); break;
        case GMMes::CloseInvincible: SetSwitch(&MainScript::Invincible, false); break;
        case GMMes::GoogleAdsTest: SetSwitch(&MainScript::GoogleAdsTest, true); break;
        case GMMes::CloseGoogleAdsTest: SetSwitch(&MainScript::GoogleAdsTest, false); break;
        case GMMes::ChangeColor: BlockLogic::Instance().ChangeColor(true); break;
        case GMMes::CloseChangeColor: BlockLogic::Instance().ChangeColor(false); break;
        case GMMes::OpenFPS:
            // The component is created here on first use and stays on the reporter afterwards.
            if (FPSMono* f = Fps(true)) f->set_enabled(true);
            break;
        case GMMes::CloseFPS:
            if (FPSMono* f = Fps(false)) f->set_enabled(false);
            break;
        case GMMes::JumpGold: JumpToGold(); break;
        case GMMes::ClearData: ClearData(); break;
        case GMMes::OpenFireBase: SetSwitch(&MainScript::FireBaseLog, true); break;
        case GMMes::CloseFireBase: SetSwitch(&MainScript::FireBaseLog, false); break;
        case GMMes::abTest1_1: ABTestCtrl::Instance().SetABTest(ABTest::Base); break;
        case GMMes::abTest4_2: ABTestCtrl::Instance().SetABTest(ABTest::ExpertMd); break;
        case GMMes::ThreeStar:
            // The stars are set before the jump so that they are in place when the coin run
            // starts. They are set in any state, while JumpToGold returns at once outside a block
            // run.
            GameRunData::Instance().SetStar(3);
            JumpToGold();
            break;
        default: break;  // 123 to 128: accepted, nothing to do
    }
}

void GMViewCtrl::AddGold() { UserDataCtrl::Instance().AddGold(kGoldStep); }
void GMViewCtrl::ReduceGold() { UserDataCtrl::Instance().AddGold(-kGoldStep); }
void GMViewCtrl::Close() { DisposeFrom(); }
void GMViewCtrl::OpenLog() { LogViewer::Open(); }

void GMViewCtrl::JumpToGold() {
    // Checked before anything is touched, so a press in the menu or during the coin run changes
    // neither music, coins nor track.
    if (GameLogic::Instance().State() != GameState::BlockRun) return;
    NativeAudioMgr::Instance().SlowStop();
    GameRunViewCtrl::Instance().SetPauseBtn(false);
    // The clearing comes before the start, so the coin run begins from cleared coins.
    GoldLogic::Instance().ClearGold();
    GoldLogic::Instance().StartGold();
    BlockLogic::Instance().Reset();
}

// Each data controller clears its own record, then the two song caches go. A new kind of saved
// record has to be added here to be part of the wipe.
void GMViewCtrl::ClearData() {
    AppSetDataCtrl::Instance().ClearData();
    EquipDataMgr::Instance().ClearData();
    GradeDataCtrl::Instance().ClearData();
    LogEventDataCtrl::Instance().ClearData();
    SingInDataCtrl::Instance().ClearData();
    SceneDataCtrl::Instance().ClearData();
    UserDataCtrl::Instance().ClearData();
    AccountSongDataCtrl::Instance().ClearData();
    RemoveCache("mp3");
    RemoveCache("audition");
    eng::Log::Warning("test panel: every saved record is new and the song caches are gone");
}

// ---- log viewer ------------------------------------------------------------------------------

void LogViewer::Open() {
    // Only one viewer exists at a time: a second call leaves the open one as it is. Without the UI
    // root nothing is built.
    if (IsOpen() || !CommonComs::TripleUIRoot) return;
    eng::Node* root = eng::Node::Create("LogViewer", CommonComs::TripleUIRoot);
    root->set_layer(AppLayers::UILayer);
    auto* rt = root->AddComponent<eng::RectTransform>();
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    rt->SetSize(AppConstant::ResolutionWidth, AppConstant::ResolutionHeight);
    root->AddComponent<eng::Canvas>();
    root->AddComponent<eng::GraphicRaycaster>();
    auto* bg = root->AddComponent<eng::Image>();
    bg->color = {0, 0, 0, 0.85f};
    // The button sits on the full-screen root, so a tap anywhere closes the viewer. The dark image
    // on the same node gives the raycast something to hit.
    root->AddComponent<eng::Button>()->onClick.AddListener([] { LogViewer::Close(); });
    eng::Node* textNode = eng::Node::Create("Text", root);
    textNode->set_layer(AppLayers::UILayer);
    auto* trt = textNode->AddComponent<eng::RectTransform>();
    trt->set_anchorMin({0, 0});
    trt->set_anchorMax({1, 1});
    trt->SetSize(AppConstant::ResolutionWidth - 40, AppConstant::ResolutionHeight - 80);
    auto* text = textNode->AddComponent<eng::Text>();
    text->fontSize = 22;
    // Log lines may contain text that looks like markup; it is shown as written.
    text->richText = false;
    // The text takes no raycasts, so it cannot catch the tap meant for the root.
    text->raycastTarget = false;
    const auto& lines = eng::Log::history();
    // Keeps the last 48 lines: with 100 in the history it starts at index 52, with 10 at index 0.
    // The size is compared first because an unsigned subtraction would wrap.
    const std::size_t from = lines.size() > 48 ? lines.size() - 48 : 0;
    // The text is filled once, on opening; later log lines show only after closing and opening
    // again.
    for (std::size_t i = from; i < lines.size(); ++i)
        text->text += std::string("[") + eng::LogLevelName(lines[i].level) + "] " + lines[i].text + "\n";
    if (lines.empty()) text->text = "(nothing logged: logging is off)";
    gLog.reset(root);
}

// The node is destroyed through the reference before the reference is emptied. With no viewer open
// the call has no effect.
void LogViewer::Close() {
    if (eng::Node* n = gLog.get()) n->Destroy();
    gLog.reset();
}

bool LogViewer::IsOpen() { return static_cast<bool>(gLog); }
