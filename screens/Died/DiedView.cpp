/*
 * Runs the dialog shown at death: DiedView turns clicks into messages and draws what it is told,
 * while DiedViewCtrl owns the clock and the decisions. OpenFrom resets both, then Update, called
 * on the Share lane, counts waitTime down until Stop is set. Clicks travel through MessageSend to
 * ProcessEvent, which halts the clock for an advertisement or a first decline. A second decline
 * and an expired clock both end in ToResults. The advertisement's reward comes back separately,
 * through the handler set up by RegisterAdRewards.
 */
#include "screens/Died/DiedView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/AdRewards.h"
#include "core/TimeMgr.h"
#include "data/FireBaseMgr.h"
#include "data/LogEventData.h"
#include "engine/node.h"
#include "engine/render/animation.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "music/AudioMgr.h"
#include "music/ShotName.h"
#include "screens/Account/AccountsView.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/common/AdRequests.h"
#include "screens/common/ViewNodes.h"

namespace {

constexpr const char* kScreen = "DiedView";

// Clamps before rounding to the nearest whole number: 0.456 becomes 46, while 1.2 is held at 100.
int Percent(float progress) { return static_cast<int>(std::lround(std::clamp(progress, 0.0f, 1.0f) * 100.0f)); }

// Writes the text without a heap allocation (short texts live inside the string).
void SetText(eng::Text* t, const char* fmt, int n) {
    if (!t) return;
    char buf[32];
    const int len = std::snprintf(buf, sizeof buf, fmt, n);
    // snprintf returns the length the whole text would need, so it is capped at the 31 characters
    // that fit. A negative result is a formatting error and leaves the old text.
    if (len > 0) t->text.assign(buf, static_cast<std::size_t>(std::min<int>(len, sizeof buf - 1)));
}

// Stopping goes back to the clip's first pose, so a still mark never freezes mid-pulse.
void PlayAni(eng::Animator* a, bool play) {
    if (!a) return;
    a->Play();
    if (!play) a->Stop();
}

}  // namespace

// ---- view --------------------------------------------------------------------------------

void DiedView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    CountDownText = CompAt<eng::Text>(_ui, kScreen, "countDown/Text");
    fg = CompAt<eng::Image>(_ui, kScreen, "countDown/fg");
    ContinueAdBtn = CompAt<eng::Button>(_ui, kScreen, "ContinueAdBtn");
    ContinueAdAnima = CompAt<eng::Animator>(_ui, kScreen, "ContinueAdBtn");
    noThans = NodeAt(_ui, kScreen, "NoThanksBtn");
    slider = CompAt<eng::Slider>(_ui, kScreen, "Slider");
    sliderText = CompAt<eng::Text>(_ui, kScreen, "Slider/Text");
    for (int i = 0; i < kStarMarks; ++i) {
        // A missing mark or animator is stored as null instead of being skipped, which keeps stars
        // and starAni the same length and lets ShowStarMarks use one index for both.
        eng::Node* star = NodeAt(_ui, kScreen, "Slider/item" + std::to_string(i) + "/star");
        stars.push_back(star);
        starAni.push_back(star ? star->GetComponent<eng::Animator>() : nullptr);
    }
    Confirm = NodeAt(_ui, kScreen, "Confirm");

    if (ContinueAdBtn) ContinueAdBtn->onClick.AddListener([this] { ContinueClick(); });
    if (auto* b = noThans ? noThans->GetComponent<eng::Button>() : nullptr)
        b->onClick.AddListener([this] { NoThanksClick(); });
}

void DiedView::ContinueClick() { MessageSend::Send(Id(DiedMes::Continue)); }

void DiedView::NoThanksClick() { MessageSend::Send(Id(DiedMes::NoTanks)); }

void DiedView::SetCountDown(int digit, float ringFill) {
    if (CountDownText) CountDownText->fontSize = kDigitFontSize;
    SetText(CountDownText, "%d", digit);
    // Update compares the next digit with this value to notice a change, so it has to read it
    // before calling here.
    tempTimer = digit;
    if (fg) fg->fillAmount = std::clamp(ringFill, 0.0f, 1.0f);
}

void DiedView::ShowNoThanks(bool show) {
    if (noThans) noThans->SetActive(show);
}

void DiedView::SetProgress(float progress) {
    if (slider) slider->node()->SetActive(true);
    if (Confirm) Confirm->SetActive(false);
    if (slider) slider->SetValueWithoutNotify(std::clamp(progress, 0.0f, 1.0f));
    SetText(sliderText, "%d%%", Percent(progress));
    // Rounding up means a started third counts: 0 gives 0, 0.4 gives ceil(1.2) = 2 and 1 gives 3.
    ShowStarMarks(std::clamp(static_cast<int>(std::ceil(progress * 3.0f)), 0, 3));
}

// Shows the marks from 0 up to and including count, so count 2 shows three of the four, and
// animates just the last of them. Mark 0 is therefore visible even with no progress.
void DiedView::ShowStarMarks(int count) {
    for (int i = 0; i < static_cast<int>(stars.size()); ++i) {
        if (stars[i]) stars[i]->SetActive(i <= count);
        PlayAni(starAni[i], i == count);
    }
    playingAni = count;
}

void DiedView::ShowConfirm(float progress) {
    if (slider) slider->node()->SetActive(false);
    if (Confirm) Confirm->SetActive(true);
    // The countdown's text is reused here, at size 120 instead of 290, as up to four characters
    // replace one digit. SetCountDown puts the large size back.
    if (CountDownText) CountDownText->fontSize = kPercentFontSize;
    SetText(CountDownText, "%d%%", Percent(progress));
}

void DiedView::PlayContinueAni(bool play) { PlayAni(ContinueAdAnima, play); }

void DiedView::StopAnimations() {
    PlayContinueAni(false);
    for (eng::Animator* a : starAni) PlayAni(a, false);
    playingAni = -1;
}

const std::string& DiedView::bigText() const {
    static const std::string none;
    return CountDownText ? CountDownText->text : none;
}

float DiedView::bigTextSize() const { return CountDownText ? CountDownText->fontSize : 0; }
bool DiedView::noThanksShown() const { return noThans && noThans->activeSelf(); }
bool DiedView::confirmShown() const { return Confirm && Confirm->activeSelf(); }
bool DiedView::sliderShown() const { return slider && slider->node()->activeSelf(); }
float DiedView::ringFill() const { return fg ? fg->fillAmount : 0; }

// ---- controller --------------------------------------------------------------------------

DiedViewCtrl::DiedViewCtrl() {
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { Update(ms); });
}

const std::vector<MsgId>& DiedViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(DiedMes::Continue), Id(DiedMes::NoTanks)};
    return ids;
}

void DiedViewCtrl::ProcessEvent(MessageBody& message) {
    if (message.msgId == Id(DiedMes::Continue))
        Continue();
    else if (message.msgId == Id(DiedMes::NoTanks))
        NoTanks();
}

void DiedViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    DiedView* v = view();
    // Reset ahead of the view check, so values left by an earlier countdown or decline do not
    // carry over.
    waitTime = kCountDown;
    Stop = false;
    noThanksOpen = false;
    firstClose = true;
    FireBaseMgr::Instance().LoginEvent("Revive_Trigger");
    LogEventDataCtrl::Instance().LogDied();
    if (!v) return;
    v->SetCountDown(static_cast<int>(kCountDown), 1);
    v->ShowNoThanks(false);
    v->SetProgress(BlockLogic::Instance().gameProgress);
    v->PlayContinueAni(true);
}

void DiedViewCtrl::CloseFrom() { DisposeFrom(); }

void DiedViewCtrl::DisposeFrom() {
    if (DiedView* v = view()) v->StopAnimations();
    ViewCtrl::DisposeFrom();
}

void DiedViewCtrl::Continue() {
    Stop = true;
    AudioMgr::Instance().BtnSoun();
    Ads().UserChoseToWatchAd(ADRewardType::ContinueGame, 0);
    LogEventDataCtrl::Instance().LogClickResurgence();
}

void DiedViewCtrl::NoTanks() {
    // A click handled after the run has left the died state must not open the results.
    if (GameLogic::Instance().State() != GameState::Died) return;
    if (!firstClose) {
        ToResults();
        return;
    }
    Stop = true;
    if (DiedView* v = view()) v->ShowConfirm(BlockLogic::Instance().gameProgress);
    firstClose = false;
}

void DiedViewCtrl::ToResults() {
    CloseFrom();
    AccountViewCtrl::Instance().OpenFrom();
}

void DiedViewCtrl::Update(float ms) {
    // A disposed dialog's controller stays registered on the lane; only the live one counts.
    if (InstanceOrNull() != this || Stop) return;
    DiedView* v = view();
    if (!v || GameLogic::Instance().State() != GameState::Died) return;
    waitTime -= ms / 1000.0f;
    if (waitTime <= kNoThanksAfter && !noThanksOpen) {
        noThanksOpen = true;
        v->ShowNoThanks(true);
    }
    // Rounding up shows a second until it is used up: 3.2 s left gives digit 4 and a ring of 0.64.
    // A step past zero is held at 0.
    const int digit = std::max(0, static_cast<int>(std::ceil(waitTime)));
    const int shown = v->tempTimer;
    v->SetCountDown(digit, waitTime / kCountDown);
    if (digit != shown) {
        // Sounds once per new digit: cutDown1 at 4, 3 and 2, cutDown2 at 1. The opening 5 and the
        // final 0 are silent.
        if (digit >= 2 && digit <= 4)
            AudioMgr::Instance().Sound(ShotName::cutDown1);
        else if (digit == 1)
            AudioMgr::Instance().Sound(ShotName::cutDown2);
    }
    if (waitTime <= 0) {
        // Set before ToResults, since that disposes the dialog and a further step must not open
        // the results again.
        Stop = true;
        waitTime = kCountDown;
        ToResults();
    }
}

void DiedViewCtrl::RegisterAdRewards() {
    // A revive that arrives after the run left the died state is dropped.
    AdRewards::Register(ADRewardType::ContinueGame, [](int) {
        if (GameLogic::Instance().State() != GameState::Died) return;
        GameRunData::Instance().RecoverHealth();
        if (DiedViewCtrl* died = DiedViewCtrl::InstanceOrNull()) died->CloseFrom();
        GameRunViewCtrl::Instance().SetGuideState(true);
        LogEventDataCtrl::Instance().LogResurgence(BlockLogic::Instance().lastSongId);
        // Leaving the died state comes last, once health is back and the dialog is closed; from
        // then on a second reward is stopped by the check at the top.
        GameLogic::Instance().SetState(GameState::AdsWait);
    });
}
