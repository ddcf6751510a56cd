/*
 * Shows the state of a run and turns touches on its screen into game steps. Clicks go out from the
 * view as RunningMes messages; the controller receives them and drives the game, audio and saved
 * data. In the other direction, game code calls the controller, which forwards values to the view
 * if there is one. Short effects (two flashes and the combo swing) are countdowns in the view,
 * moved on by a timer callback that the controller registers. OpenFrom opens the view before
 * resetting it, because the reset writes into its widgets.
 */
#include "screens/GameRun/GameRunView.h"
#include "screens/Equip/SceneEquipView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/TimeMgr.h"
#include "core/TimeTool.h"
#include "data/FireBaseMgr.h"
#include "data/LogEventData.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/animation.h"
#include "engine/tween/ease.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/CameraLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/RunTally.h"
#include "music/AudioMgr.h"
#include "music/NativeAudioMgr.h"
#include "screens/GameRun/PatternView.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "screens/Main/MainView.h"

// Where a step names a screen or service of a later subsystem (main menu, outfit picker,
// banner advertisement, analytics), the call is made there once that subsystem exists.

namespace {

constexpr float kFlashSeconds = 0.2f;
constexpr float kSwingSeconds = 0.2f;
constexpr float kSwingStartScale = 0.5f;
// A flash is hidden by moving it far off the screen; its node stays active.
const eng::Vec2 kParked{-5000, -5000};
// When this is the saved scene id, CloseFrom asks the track for a new random scene.
constexpr int kRandomSceneId = 6;

// Writes prefix, number and suffix into the text without a heap allocation (the texts are
// short enough to live inside the string).
void SetNumber(eng::Text* t, const char* prefix, int n, const char* suffix) {
    if (!t) return;
    char buf[48];
    // snprintf returns the length the full text would have, which can exceed the buffer, so the
    // count is capped at 47 characters. A negative result, an error, leaves the old text in place.
    // For example "+", 12 and " coins" give "+12 coins".
    const int len = std::snprintf(buf, sizeof buf, "%s%d%s", prefix, n, suffix);
    if (len > 0) t->text.assign(buf, static_cast<std::size_t>(std::min<int>(len, sizeof buf - 1)));
}

// Every failed lookup is logged with its path, so a renamed node shows up in the log while the
// screen works on without it.
eng::Node* NodeAt(eng::Node* root, const char* path) {
    eng::Node* n = root ? root->Find(path) : nullptr;
    if (!n) eng::Log::Error(std::string("GameRunView: no node \"") + path + "\"");
    return n;
}

template <class C>
C* Comp(eng::Node* root, const char* path) {
    // A missing node is logged by NodeAt; a node without the component gives null and no log line.
    eng::Node* n = NodeAt(root, path);
    return n ? n->GetComponent<C>() : nullptr;
}

// Angles move the short way round, so a swing from 350 to -10 degrees is a small turn.
float LerpAngle(float a, float b, float t) {
    // fmod leaves a difference between -360 and 360, so one correction is enough. From 350 to 10
    // the difference is -340, which becomes 20; halfway the result is 360. The result is not
    // wrapped back into 0 to 360.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return a + d * t;
}

const std::string& TextOf(const eng::Text* t) {
    // The accessors return references, so a missing text needs an empty string that lives on after
    // the call.
    static const std::string none;
    return t ? t->text : none;
}

}  // namespace

// ---- view --------------------------------------------------------------------------------

void GameRunView::InitCommponent() {
    // Widgets are looked up first and listeners added after. Any of them may be null, so the other
    // methods check before use. Run this once per view: stars and listeners are appended, so a
    // second run would double them.
    scoreMesh = Comp<eng::Text>(_ui, "scoreMesh");
    if (eng::Node* n = NodeAt(_ui, "start")) {
        startImage = n->GetComponent<eng::Image>();
        start = n->GetComponent<eng::PointerListener>();
    }
    PbProgressBar = Comp<eng::Slider>(_ui, "PbProgressBar");
    // The foregrounds are kept in child order, which SetStar uses as the star number. A child
    // without "fg" is skipped and the later ones move up.
    if (eng::Node* stars = NodeAt(_ui, "PbProgressBar/Star"))
        for (std::size_t i = 0; i < stars->childCount(); ++i)
            if (eng::Node* fg = stars->child(i)->Find("fg")) starFgs.push_back(fg);
    barEffect = NodeAt(_ui, "PbProgressBar/Handle Slide Area/Handle/KX_UIEffect_Bar_001");
    pauseBtn = NodeAt(_ui, "Pause");
    PauseWind = NodeAt(_ui, "PauseWind");
    pauseTally = Comp<eng::Text>(_ui, "PauseWind/tally");
    guide = NodeAt(_ui, "guide");
    handAni = Comp<eng::Animator>(_ui, "guide/hand");
    light = eng::RectTransform::Of(NodeAt(_ui, "light"));
    missLight = eng::RectTransform::Of(NodeAt(_ui, "missLight"));
    combo = NodeAt(_ui, "Combo");
    comboText_ = combo ? combo->GetComponent<eng::Text>() : nullptr;
    comboValue = Comp<eng::Text>(_ui, "Combo/ValueMesh");
    if (eng::Node* n = NodeAt(_ui, "EquipBtn")) {
        equipBtn = n->GetComponent<eng::Button>();
        equipImage = n->GetComponent<eng::Image>();
    }
    gold = Comp<eng::Text>(_ui, "gold");

    if (start) start->onDown.AddListener([this](eng::PointerEventData& e) { GameStart(e); });
    if (auto* b = Comp<eng::Button>(_ui, "Pause")) b->onClick.AddListener([this] { PauseClick(); });
    if (auto* b = Comp<eng::Button>(_ui, "PauseWind/Continue")) b->onClick.AddListener([this] { ContinueClick(); });
    if (auto* b = Comp<eng::Button>(_ui, "PauseWind/END")) b->onClick.AddListener([this] { ENDClick(); });
    if (equipBtn) equipBtn->onClick.AddListener([this] { SceneEquipClick(); });
    // Parks both flashes, wherever the layout placed them, so neither shows before its first use.
    CloseLight();
    CloseMissLight();
}

void GameRunView::GameStart(eng::PointerEventData&) {
    // While the gun still flies in (GameReady) the touch does nothing.
    if (GameLogic::Instance().State() != GameState::RunWait) return;
    // The message goes first, while the state is still RunWait, which the controller checks too.
    // After that the start area stops taking touches; OpenFrom turns it on again.
    MessageSend::Send(RunningMes::GameStart);
    HideEquipBtn();
    SetStartRayCast(false);
}

void GameRunView::PauseClick() {
    MessageSend::Send(RunningMes::PauseClick);
    Pause(true);
}

void GameRunView::ContinueClick() {
    MessageSend::Send(RunningMes::ContinueClick);
    Pause(false);
}

void GameRunView::ENDClick() {
    MessageSend::Send(RunningMes::ENDClick);
    Pause(false);
}

// Only the button is hidden here; the controller opens the outfit picker when it gets the message.
void GameRunView::SceneEquipClick() {
    MessageSend::Send(RunningMes::SceneEquip);
    HideEquipBtn();
}

void GameRunView::Pause(bool boo) {
    // The tally is read at the moment the window opens; hiding the window leaves the text alone.
    if (boo && pauseTally) pauseTally->text = RunTally::Current().text();
    if (PauseWind) PauseWind->SetActive(boo);
}

void GameRunView::SetPauseBtn(bool boo) {
    if (pauseBtn) pauseBtn->SetActive(boo);
}

// The node stays active: the click is disabled and the picture switched off. Both must be undone
// together, as ShowEquipClick does.
void GameRunView::HideEquipBtn() {
    if (equipBtn) equipBtn->interactable = false;
    if (equipImage) equipImage->set_enabled(false);
}

void GameRunView::ShowEquipClick() {
    if (equipBtn) equipBtn->interactable = true;
    if (equipImage) equipImage->set_enabled(true);
}

void GameRunView::SetStartRayCast(bool _state) {
    if (startImage) startImage->raycastTarget = _state;
}

void GameRunView::SetScore(int num) { SetNumber(scoreMesh, "", num, ""); }

void GameRunView::SetGold(int count) { SetNumber(gold, "+", count, " coins"); }

void GameRunView::SetStar(int count) {
    // A count of 2 lights stars 0 and 1; zero or less lights none, and a count above the number of
    // stars lights all. The index is cast to int because a negative count would turn into a huge
    // number in an unsigned comparison.
    for (std::size_t i = 0; i < starFgs.size(); ++i) starFgs[i]->SetActive(static_cast<int>(i) < count);
}

void GameRunView::SetBar(float _value) {
    // Sets the slider without its change event, so progress from the run is not taken for input
    // from the player.
    if (PbProgressBar) PbProgressBar->SetValueWithoutNotify(_value);
}

void GameRunView::SetComboValue(int count, bool doing) {
    SetNumber(comboValue, "x", count, "");
    // A combo of 0, or doing = false, only changes the text. Reset relies on this to clear the
    // label without a swing.
    if (count != 0 && doing) ComboDoing();
}

void GameRunView::ComboDoing() {
    if (!combo) return;
    // Flips the sign of the target angle, so that one swing leans one way and the next the other.
    comboZ = comboZ == _comboZ ? -_comboZ : _comboZ;
    // A swing still running stops where it is and the new one starts from there.
    swingFrom_ = combo->localEulerAngles();
    // Only the rotation carries on from an unfinished swing; the scale jumps back to half size
    // each time.
    combo->set_localScale({kSwingStartScale, kSwingStartScale, kSwingStartScale});
    swingLeft_ = kSwingSeconds;
}

void GameRunView::SetGuideState(bool _state) {
    // The node is switched only when its state differs, but the hand animation is played or
    // stopped on every call.
    if (guide && guide->activeSelf() != _state) guide->SetActive(_state);
    if (!handAni) return;
    if (_state)
        handAni->Play();
    else
        handAni->Stop();
}

// Centres the flash and starts its countdown, which Step runs down. A new hit during a flash
// starts the full 0.2 seconds again.
void GameRunView::ShowLight() {
    if (!light) return;
    light->set_anchoredPosition({0, 0});
    lightLeft_ = kFlashSeconds;
}

void GameRunView::ShowMissLight() {
    if (!missLight) return;
    missLight->set_anchoredPosition({0, 0});
    missLightLeft_ = kFlashSeconds;
}

void GameRunView::CloseLight() {
    // The countdown is zeroed as well, so an early close leaves nothing for Step to finish.
    lightLeft_ = 0;
    if (light) light->set_anchoredPosition(kParked);
}

void GameRunView::CloseMissLight() {
    missLightLeft_ = 0;
    if (missLight) missLight->set_anchoredPosition(kParked);
}

// True shows the score and combo texts and false hides them. Only the text components are
// switched; the nodes stay active.
void GameRunView::HiedText(bool _state) {
    if (scoreMesh) scoreMesh->set_enabled(_state);
    if (comboText_) comboText_->set_enabled(_state);
    if (comboValue) comboValue->set_enabled(_state);
}

void GameRunView::SetKX_UIEffect_Bar_001(bool boo) {
    if (barEffect) barEffect->SetActive(boo);
}

// Advances the effects by one frame. A countdown above zero means the effect is running, and each
// stops by reaching zero.
void GameRunView::Step(float seconds) {
    // The time is subtracted inside the condition, so an idle flash is not counted down below zero
    // and is not parked again each frame.
    if (lightLeft_ > 0 && (lightLeft_ -= seconds) <= 0) CloseLight();
    if (missLightLeft_ > 0 && (missLightLeft_ -= seconds) <= 0) CloseMissLight();
    if (swingLeft_ > 0 && combo) {
        // Clamped at zero so that a long frame lands exactly on the end pose: full scale and the
        // target angle. That pose is still written on this frame, and the next ones skip the
        // block.
        swingLeft_ = std::max(0.0f, swingLeft_ - seconds);
        // Halfway, with 0.1 seconds left, OutQuad turns 0.5 into 0.75, so the scale is 0.5 + 0.5 *
        // 0.75 = 0.875.
        const float e = eng::Evaluate(eng::Ease::OutQuad, 1 - swingLeft_ / kSwingSeconds);
        const float s = kSwingStartScale + (1 - kSwingStartScale) * e;
        combo->set_localScale({s, s, s});
        // The first two angles are the label's scale when the swing began.
        combo->set_localEulerAngles({LerpAngle(swingFrom_.x, kSwingStartScale, e),
                                     LerpAngle(swingFrom_.y, kSwingStartScale, e), LerpAngle(swingFrom_.z, comboZ, e)});
    }
}

const std::string& GameRunView::scoreText() const { return TextOf(scoreMesh); }
const std::string& GameRunView::comboText() const { return TextOf(comboValue); }
const std::string& GameRunView::goldText() const { return TextOf(gold); }

int GameRunView::starsShown() const {
    int n = 0;
    for (const eng::Node* fg : starFgs) n += fg->activeSelf() ? 1 : 0;
    return n;
}

bool GameRunView::pauseWindowShown() const { return PauseWind && PauseWind->activeSelf(); }

std::string GameRunView::pauseTallyText() const { return pauseTally ? pauseTally->text : std::string(); }
bool GameRunView::guideShown() const { return guide && guide->activeSelf(); }

// ---- controller --------------------------------------------------------------------------

GameRunViewCtrl::GameRunViewCtrl() {
    // The callback holds a bare this, which is why Update first checks that this controller is
    // still the current one. Without a TimeMgr at construction nothing is registered and the
    // effects do not advance.
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { Update(ms); });
}

const std::vector<MsgId>& GameRunViewCtrl::msgIds() const {
    // These are the messages the view sends. A new one needs an entry here as well as a case in
    // ProcessEvent.
    static const std::vector<MsgId> ids{Id(RunningMes::PauseClick), Id(RunningMes::ContinueClick),
                                        Id(RunningMes::ENDClick), Id(RunningMes::SceneEquip),
                                        Id(RunningMes::GameStart)};
    return ids;
}

void GameRunViewCtrl::ProcessEvent(MessageBody& message) {
    switch (static_cast<RunningMes>(message.msgId)) {
        case RunningMes::PauseClick: PauseClick(); break;
        case RunningMes::ContinueClick: ContinueClick(); break;
        case RunningMes::ENDClick: ENDClick(); break;
        case RunningMes::SceneEquip: SceneEquip(); break;
        case RunningMes::GameStart: GameStart(); break;
        default: break;
    }
}

void GameRunViewCtrl::Update(float ms) {
    // Callbacks outlive a disposed controller: only the current one drives the screen.
    if (InstanceOrNull() != this) return;
    // The timer counts in milliseconds and the view in seconds: a frame of 16 ms becomes 0.016.
    if (GameRunView* v = view()) v->Step(ms / 1000.0f);
}

void GameRunViewCtrl::OpenFrom() {
    // HasInstance keeps a main menu that does not exist from being created only to be closed.
    if (MainViewCtrl::HasInstance()) MainViewCtrl::Instance().CloseFrom();
    MainBGViewCtrl::Instance().Close();
    ViewCtrl::OpenFrom();
    GameRunView* v = view();
    if (v) v->SetKX_UIEffect_Bar_001(true);
    // Follows the base open so that the view's widgets get the cleared values.
    Reset();
    // Blocks reach the judgement line on their beat at this depth; the reticle aiming that
    // would measure it instead is not built.
    if (CommonComs::MainScript && CommonComs::MainScript->BulletTest) SceneConst::SetPanDingXianZ(4.6f);
    // In the novice guide neither the outfit button nor the pattern picker is offered, so the run
    // starts straight from the touch.
    if (NoviceGuide::IsNoviceGuide()) {
        ShowEquipClick(false);
    } else {
        ShowEquipClick(true);
        OpenPatternPicker();
    }
    SetPauseBtn(false);
    if (v) {
        v->SetStartRayCast(true);
        // Written directly because RefeshGold skips an amount equal to the last one: if that was
        // already 0, the label would keep the text it had.
        v->SetGold(0);
    }
}

void GameRunViewCtrl::Reset() {
    // The run data is reset before the null check, so it is cleared even without a view. It also
    // has to come before SetStar below, which recomputes the coins from it.
    GameRunData::Instance().Reset();
    GameRunView* v = view();
    if (!v) return;
    v->Pause(false);
    v->SetScore(0);
    v->SetComboValue(0, false);
    v->SetBar(0);
    SetStar(0);
}

void GameRunViewCtrl::CloseFrom() {
    // Works on the track and the bar effect first, then closes the view through the base class.
    // The outfit picker is disposed only if it exists, and the event log is written last.
    BlockLogic& track = BlockLogic::Instance();
    if (SceneDataCtrl::Instance().data().sceneID == kRandomSceneId) track.SetRandomSceneId();
    track.ClearBlock();
    if (GameRunView* v = view()) v->SetKX_UIEffect_Bar_001(false);
    ViewCtrl::CloseFrom();
    if (SceneEquipViewCtrl::HasInstance()) SceneEquipViewCtrl::Instance().DisposeFrom();
    LogEventDataCtrl::Instance().WriteData();
}

void GameRunViewCtrl::PauseClick() {
    AudioMgr::Instance().BtnSoun();
    GameLogic::Instance().GamePause();
    // With advertising: GoogleAdsMgr shows the banner here.
}

void GameRunViewCtrl::ContinueClick() {
    AudioMgr::Instance().BtnSoun();
    GameLogic::Instance().GameContinue();
    // With advertising: GoogleAdsMgr hides the banner here.
}

// Ends the run from the pause window. Nothing is resumed: the track is reset and the audio ended
// before the game returns to the menu, and touch state is cleared so that none carries over.
void GameRunViewCtrl::ENDClick() {
    AudioMgr::Instance().BtnSoun();
    UserDataCtrl::Instance().WriteNovice();
    BlockLogic::Instance().Reset();
    NativeAudioMgr::Instance().AudioEnd();
    GameLogic::Instance().ReturnMianWind();
    // Up to three speed-line effects may be showing; none is left.
    EffectMgr& fx = EffectMgr::Instance();
    // One call is made for each effect that may be showing.
    for (int i = 0; i < 3; ++i) fx.HideEffect(EffectType::KX_Effect_GunSpeed_001);
    PlayerLogic::Instance().ResesTouchState();
    // With advertising: the banner is hidden here.
    FireBaseMgr::Instance().LoginEvent("Lose_" + MathTools::KeepThree(LogEventDataCtrl::Instance().Data().playCount) +
                                       "ClickEnd");
}

void GameRunViewCtrl::SceneEquip() {
    SceneEquipViewCtrl::Instance().OpenFrom();
    // The pickers are only closed here, whereas GameStart disposes them once the run begins.
    ClosePatternPickers();
}

void GameRunViewCtrl::GameStart() {
    GameLogic& game = GameLogic::Instance();
    // The view sends this message only in RunWait. In AdsWait the same message resumes the
    // interrupted run instead of starting one; in any other state it is ignored.
    if (game.State() == GameState::RunWait) {
        game.GameStart();
        DisposePatternPickers();
    } else if (game.State() == GameState::AdsWait) {
        game.GameContinue();
    }
}

void GameRunViewCtrl::HitLogic() {
    CameraLogic::Instance().ShakeCamera();
    if (GameRunView* v = view()) {
        v->ShowLight();
        // The score is read from the run data, so the hit must be counted there before this call.
        v->SetScore(GameRunData::Instance().sorce);
    }
    RefeshGold();
}

void GameRunViewCtrl::Shake() { CameraLogic::Instance().ShakeCamera(); }

void GameRunViewCtrl::ShowSuiPing() {
    if (GameRunView* v = view()) v->ShowMissLight();
}

void GameRunViewCtrl::RefeshGold() {
    const int coins = GameRunData::Instance().FinallyGetGold();
    // nowGold holds the last amount computed, so an unchanged total costs no text update. It is
    // updated even when there is no view to show it.
    if (coins == nowGold) return;
    nowGold = coins;
    if (GameRunView* v = view()) v->SetGold(coins);
}

void GameRunViewCtrl::SetBar(float barValue) {
    // This and the other forwarding calls do nothing without a view, and the value is not kept for
    // a view opened later.
    if (GameRunView* v = view()) v->SetBar(barValue);
}

void GameRunViewCtrl::SetStar(int star) {
    if (GameRunView* v = view()) v->SetStar(star);
    // The coins are computed again after the stars change. Only the display is set here; the star
    // count in GameRunData is left as it is.
    RefeshGold();
}

void GameRunViewCtrl::SetComboValue(int count, bool doing) {
    if (GameRunView* v = view()) v->SetComboValue(count, doing);
}

void GameRunViewCtrl::SetGuideState(bool _state) {
    if (GameRunView* v = view()) v->SetGuideState(_state);
}

void GameRunViewCtrl::SetPauseBtn(bool boo) {
    if (GameRunView* v = view()) v->SetPauseBtn(boo);
}

void GameRunViewCtrl::Pause() {
    if (GameRunView* v = view()) v->Pause(true);
}

void GameRunViewCtrl::HidePauseWnd() {
    if (GameRunView* v = view()) v->Pause(false);
}

void GameRunViewCtrl::HiedText(bool _state) {
    if (GameRunView* v = view()) v->HiedText(_state);
}

// True shows the outfit button and makes it clickable; false hides and disables it.
void GameRunViewCtrl::ShowEquipClick(bool _state) {
    GameRunView* v = view();
    if (!v) return;
    if (_state)
        v->ShowEquipClick();
    else
        v->HideEquipBtn();
}
