#include "screens/Setting/CalibrationView.h"

#include <cmath>
#include <cstdio>

#include "core/CommonComs.h"
#include "core/MessageCtrl.h"
#include "core/Notice.h"
#include "core/ScriptSupport.h"
#include "core/TimeMgr.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/widgets.h"
#include "engine/worker.h"
#include "music/AudioMgr.h"
#include "music/ClickTrack.h"
#include "screens/Setting/SettingView.h"
#include "screens/common/ViewNodes.h"

namespace {
constexpr const char* kView = "CalibrationView";
constexpr const char* kBg = "panel/bg/";
using C = OffsetCalibration;

void Show(eng::Node* n, bool on) {
    if (n) n->SetActive(on);
}
bool Shows(const eng::Node* n) { return n && n->activeInHierarchy(); }
std::string TextOf(const eng::Text* t) { return t ? t->text : std::string(); }

// Headless scripts wait for the clicks: {"wait_for": {"calibration": "tapping"}} holds from the
// frame the click track started (its first click is ClickTrack::kFirstClickMs later).
const bool kCalibrationCondition = [] {
    ScriptSupport::RegisterCondition(
        "calibration",
        [](const nlohmann::json& cond, std::string*) -> std::optional<bool> {
            const CalibrationViewCtrl* c = CalibrationViewCtrl::InstanceOrNull();
            return cond["calibration"] ==
                   CalibrationViewCtrl::PhaseName(c ? c->phase() : CalibrationViewCtrl::Phase::Idle);
        },
        [](const nlohmann::json& cond, std::string* error) {
            for (const char* p : {"idle", "preparing", "tapping", "nudging", "failed"})
                if (cond["calibration"] == p) return true;
            if (error) *error = "wait_for: \"calibration\" takes idle, preparing, tapping, nudging or failed";
            return false;
        });
    return true;
}();
}  // namespace

std::string OffsetText(double ms) {
    const long v = std::lround(ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, v > 0 ? "+%ld ms" : "%ld ms", v);
    return buf;
}

// ---- view ------------------------------------------------------------------------------------

void CalibrationView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    const std::string bg = kBg;
    valueText = CompAt<eng::Text>(_ui, kView, bg + "Value");
    hintText = CompAt<eng::Text>(_ui, kView, bg + "Hint");
    progressText = CompAt<eng::Text>(_ui, kView, bg + "Progress");
    tap = NodeAt(_ui, kView, bg + "Tap");
    skip = NodeAt(_ui, kView, bg + "Skip");
    track = NodeAt(_ui, kView, bg + "Track");
    nudge = NodeAt(_ui, kView, bg + "Nudge");
    again = NodeAt(_ui, kView, bg + "Again");
    for (const char* f : {"Track/Flash", "Track/Flash/Glow"})
        if (auto* img = CompAt<eng::Image>(_ui, kView, bg + f)) flashImages.push_back(img);
    if (eng::Node* b = NodeAt(_ui, kView, bg + "Track/Blocks"))
        for (std::size_t i = 0; i < b->childCount(); ++i) blocks.push_back(b->child(i));
    // The pad counts the press, not the release: that is when the finger meets the beat.
    if (auto* pad = tap ? tap->GetComponent<eng::PointerListener>() : nullptr)
        pad->onDown.AddListener([this](eng::PointerEventData&) {
            if (CalibrationViewCtrl* c = CalibrationViewCtrl::InstanceOrNull()) c->TapAt(eng::Input::touchDownTimeMs());
            // The pad gives under the finger: a tap that counted is felt as one.
            eng::Tweens::Kill(tap);
            tap->set_localScale({0.94f, 0.94f, 1});
            eng::Tweens::Scale(tap, 1.0f, 0.12f).SetEase(eng::Ease::OutQuad);
        });
    const struct {
        const char* path;
        int ms;
    } nudges[] = {{"Nudge/Minus10", -10}, {"Nudge/Minus1", -1}, {"Nudge/Plus1", 1}, {"Nudge/Plus10", 10}};
    for (const auto& n : nudges)
        if (auto* b = CompAt<eng::Button>(_ui, kView, bg + n.path))
            b->onClick.AddListener([ms = n.ms] { MessageSend::Send(CalibrationMes::Nudge, {MessageValue::Int(ms)}); });
    if (auto* b = CompAt<eng::Button>(_ui, kView, bg + "Again"))
        b->onClick.AddListener([] { MessageSend::Send(CalibrationMes::TapAgain); });
    if (auto* b = CompAt<eng::Button>(_ui, kView, bg + "Skip"))
        b->onClick.AddListener([] { MessageSend::Send(CalibrationMes::Skip); });
    if (auto* b = CompAt<eng::Button>(_ui, kView, bg + "Close"))
        b->onClick.AddListener([] { MessageSend::Send(CalibrationMes::Close); });
}

void CalibrationView::ShowStep(bool tapping) {
    Show(tap, tapping);
    Show(skip, tapping);
    Show(track, !tapping);
    Show(nudge, !tapping);
    Show(again, !tapping);
}

void CalibrationView::SetValue(double ms) {
    if (valueText) valueText->text = OffsetText(ms);
}
void CalibrationView::SetHint(const std::string& text) {
    if (hintText) hintText->text = text;
}
void CalibrationView::SetProgress(const std::string& text) {
    if (progressText) progressText->text = text;
}

void CalibrationView::DrawTrack(double heardMs) {
    // Click n crosses the line when the heard clock reads its time in the track; the blocks
    // take the next clicks in turn, and one that passed the line goes on a little, fading.
    const double beat = C::kBeatMs;
    const int first = static_cast<int>(std::floor((heardMs - ClickTrack::kFirstClickMs - 2 * kFlashMs) / beat)) + 1;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const int n = std::max(0, first) + static_cast<int>(i);
        const double ahead = ClickTrack::ClickMs(n) - heardMs;  // ms until it crosses
        auto* rt = eng::RectTransform::Of(blocks[i]);
        const bool on = n < ClickTrack::kClicks && ahead <= kLeadMs && ahead >= -2 * kFlashMs;
        Show(blocks[i], on);
        if (!on || !rt) continue;
        rt->set_anchoredPosition({0, kLineY + kSpeed * static_cast<float>(ahead)});
        if (auto* img = blocks[i]->GetComponent<eng::Image>())
            img->color.a = ahead >= 0 ? 1.0f : static_cast<float>(1.0 + ahead / (2 * kFlashMs));
    }
    // The flash: bright the moment a click is due, fading over kFlashMs.
    const double since = heardMs - ClickTrack::kFirstClickMs;
    float f = 0;
    if (since >= 0 && since < ClickTrack::kClicks * beat) {
        const double into = std::fmod(since, beat);
        if (into < kFlashMs) f = static_cast<float>(1.0 - into / kFlashMs);
    }
    for (eng::Image* img : flashImages) img->color.a = f;
}

std::string CalibrationView::value() const { return TextOf(valueText); }
std::string CalibrationView::hint() const { return TextOf(hintText); }
std::string CalibrationView::progress() const { return TextOf(progressText); }
bool CalibrationView::tapShown() const { return Shows(tap); }
int CalibrationView::blocksShown() const {
    int n = 0;
    for (const eng::Node* b : blocks) n += Shows(b) ? 1 : 0;
    return n;
}
float CalibrationView::flash() const { return flashImages.empty() ? 0 : flashImages.front()->color.a; }

// ---- controller --------------------------------------------------------------------------

CalibrationViewCtrl::CalibrationViewCtrl() {
    // A disposed dialog's controller is kept but no longer the instance: it stops stepping.
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Float, [this](int, float) {
            if (CalibrationViewCtrl::InstanceOrNull() == this) Update();
        });
}

const char* CalibrationViewCtrl::PhaseName(Phase p) {
    switch (p) {
        case Phase::Idle: return "idle";
        case Phase::Preparing: return "preparing";
        case Phase::Tapping: return "tapping";
        case Phase::Nudging: return "nudging";
        case Phase::Failed: return "failed";
    }
    return "idle";
}

const std::vector<MsgId>& CalibrationViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(CalibrationMes::Nudge), Id(CalibrationMes::TapAgain),
                                        Id(CalibrationMes::Skip), Id(CalibrationMes::Close)};
    return ids;
}

void CalibrationViewCtrl::ProcessEvent(MessageBody& message) {
    switch (message.msgId) {
        case Id(CalibrationMes::Nudge): Nudge(message.objs.empty() ? 0 : message.objs[0].AsInt()); break;
        case Id(CalibrationMes::TapAgain):
            AudioMgr::Instance().BtnSoun();
            byEye_ = false;
            StartClicks();
            break;
        case Id(CalibrationMes::Skip):
            AudioMgr::Instance().BtnSoun();
            byEye_ = true;
            if (phase_ == Phase::Tapping) StartNudging();
            break;
        case Id(CalibrationMes::Close):
            AudioMgr::Instance().BtnSoun();
            Close();
            break;
        default: break;
    }
}

void CalibrationViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    // The clicks want silence around them.
    if (eng::AudioSource* menu = CommonComs::AudioSour; menu && menu->isPlaying()) {
        menu->Pause();
        pausedMenu_ = true;
    }
    result_.clear();
    byEye_ = false;
    ShowValue();
    if (CalibrationView* v = view()) {
        v->ShowStep(true);
        v->SetHint("Tap along with the clicks");
        v->SetProgress("Getting the clicks ready");
    }
    phase_ = Phase::Preparing;
    // Made once and kept; the encoding would hold a frame, so a worker does it.
    const int ticket = ++ticket_;
    eng::Workers::Run([ticket]() -> eng::Workers::Commit {
        std::string error;
        const bool ok = ClickTrack::Ensure(&error);
        return [ticket, ok, error] {
            CalibrationViewCtrl* c = CalibrationViewCtrl::InstanceOrNull();
            if (c && c->ticket_ == ticket) c->TrackMade(ok, error);
        };
    });
}

void CalibrationViewCtrl::TrackMade(bool ok, const std::string& error) {
    if (!ok) return Fail(error);
    StartClicks();
}

void CalibrationViewCtrl::StartClicks() {
    // From its first click again: a fresh load starts at the track's beginning.
    if (handle_) eng::MusicPlayer::Release(handle_);
    phase_ = Phase::Preparing;
    const int ticket = ++ticket_;
    handle_ = eng::MusicPlayer::Load(
        ClickTrack::kFile, eng::AudioRoot::PrivateStorage,
        [ticket](eng::MusicHandle) {
            CalibrationViewCtrl* c = CalibrationViewCtrl::InstanceOrNull();
            if (c && c->ticket_ == ticket) c->byEye_ ? c->StartNudging() : c->StartTapping();
        },
        [ticket](eng::MusicHandle, const std::string& why) {
            CalibrationViewCtrl* c = CalibrationViewCtrl::InstanceOrNull();
            if (c && c->ticket_ == ticket) c->Fail(why);
        });
}

void CalibrationViewCtrl::StartTapping() {
    eng::MusicPlayer::Play(handle_);
    C::Active().Begin(ClickTrack::ClickMs(0), C::Current());
    phase_ = Phase::Tapping;
    result_.clear();
    if (CalibrationView* v = view()) {
        v->ShowStep(true);
        v->SetHint("Tap along with the clicks");
        v->SetProgress("Listen: the first four count in");
    }
}

double CalibrationViewCtrl::HeardAt(double frameMs) const {
    const double now = TimeMgr::GameClock().ms();
    return eng::MusicPlayer::PositionMs(handle_) - std::max(0.0, now - frameMs);
}

void CalibrationViewCtrl::TapAt(double eventMs) {
    if (phase_ != Phase::Tapping) return;
    C::Active().Tap(HeardAt(eventMs));
}

void CalibrationViewCtrl::FinishTapping() {
    const C::Estimate e = C::Active().estimate();
    const double before = C::Current();
    char buf[160];
    if (e.enough) {
        const double now = C::Set(C::Active().Suggested());
        std::snprintf(buf, sizeof buf, "Taps say %s (%d of %d steady)", OffsetText(now).c_str(), e.trusted, C::kTaps);
    } else {
        std::snprintf(buf, sizeof buf, "Only %d of %d taps were steady: it stays %s", e.trusted, C::kTaps,
                      OffsetText(before).c_str());
    }
    result_ = buf;
    eng::Log::Info("audio offset: " + std::to_string(e.taken) + " taps, " + std::to_string(e.trusted) +
                   " trusted, median " + std::to_string(std::lround(e.medianMs)) + " ms; offset " +
                   OffsetText(C::Current()));
    StartNudging();
}

void CalibrationViewCtrl::StartNudging() {
    phase_ = Phase::Nudging;
    ShowValue();
    if (CalibrationView* v = view()) {
        v->ShowStep(false);
        v->SetProgress(result_.empty() ? "Set it by eye" : result_);
        v->SetHint("Nudge until each flash meets its click");
    }
}

void CalibrationViewCtrl::Fail(const std::string& why) {
    phase_ = Phase::Failed;
    eng::Log::Error("audio offset: the click track cannot be played: " + why);
    if (CalibrationView* v = view()) {
        v->SetProgress("The clicks cannot be played");
        v->SetHint("");
    }
}

void CalibrationViewCtrl::Nudge(double deltaMs) {
    C::Nudge(deltaMs);
    ShowValue();
}

void CalibrationViewCtrl::ShowValue() {
    if (CalibrationView* v = view()) v->SetValue(C::Current());
}

void CalibrationViewCtrl::Update() {
    if (phase_ == Phase::Tapping) {
        const C::Estimate e = C::Active().estimate();
        const double heard = eng::MusicPlayer::PositionMs(handle_);
        // Tapping ends with the 16th tap, or half a beat after the last click to tap to.
        const double end = ClickTrack::ClickMs(C::kCountIn + C::kTaps - 1) + C::kBeatMs / 2;
        if (e.taken >= C::kTaps || heard >= end) return FinishTapping();
        if (CalibrationView* v = view(); v && heard >= ClickTrack::ClickMs(C::kCountIn) - C::kBeatMs / 2)
            v->SetProgress("Tap " + std::to_string(e.taken) + " of " + std::to_string(C::kTaps));
    } else if (phase_ == Phase::Nudging) {
        // The clicks go on for as long as the player watches: the track starts again at its end.
        if (!eng::MusicPlayer::IsPlaying(handle_)) eng::MusicPlayer::Play(handle_);
        if (CalibrationView* v = view()) v->DrawTrack(eng::MusicPlayer::PositionMs(handle_));
    }
}

void CalibrationViewCtrl::Close() {
    ++ticket_;
    std::string error;
    if (!C::Save(&error)) {
        eng::Log::Warning("audio offset: " + OffsetText(C::Current()) + " is in force but was not saved: " + error);
        Notice::Tip("The offset could not be saved");
    }
    if (handle_) eng::MusicPlayer::Release(handle_);
    handle_ = 0;
    if (pausedMenu_ && CommonComs::AudioSour) CommonComs::AudioSour->UnPause();
    pausedMenu_ = false;
    phase_ = Phase::Idle;
    DisposeFrom();
    if (SettingViewCtrl* s = SettingViewCtrl::InstanceOrNull()) s->ShowOffset();
}
