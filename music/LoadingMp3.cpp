/*
 * Drives the dialog shown while a song loads: the view finds and draws the widgets, the controller
 * keeps the state and moves the bar. SetTitle opens the dialog through OpenFrom, which resets that
 * state; timer ticks then reach Update, which works until CloseFrom clears IsOpen. While
 * netloading is set the bar follows elapsed time alone; otherwise it follows scene and music
 * progress once that reaches half. A click on the close button comes back as a message through
 * ProcessEvent.
 */
#include "music/LoadingMp3.h"

#include <cmath>
#include <string>

#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/TimeMgr.h"
#include "data/FireBaseMgr.h"
#include "engine/node.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"

// A widget that is not found is skipped, so the other view methods test each pointer before use.
void LoadingMp3View::InitCommponent() {
    eng::Node* bg = _ui->Find("bg_black/bg");
    if (!bg) return;
    if (eng::Node* n = bg->Find("Slider")) bar = n->GetComponent<eng::Slider>();
    if (eng::Node* n = bg->Find("Slider/Handle Slide Area/Handle/Text")) percent = n->GetComponent<eng::Text>();
    if (eng::Node* n = bg->Find("loadingText")) loadingText = n->GetComponent<eng::Text>();
    if (eng::Node* n = bg->Find("Close")) {
        close = n->GetComponent<eng::Button>();
        closeImage = n->GetComponent<eng::Image>();
    }
    if (close) close->onClick.AddListener([] { MessageSend::Send(LoadMp3Mes::LoadMp3Close); });
}

void LoadingMp3View::SetTitle(const char* text) {
    if (loadingText) loadingText->text = text;
}

void LoadingMp3View::SetSlider(float value) {
    if (bar) bar->SetValueWithoutNotify(value);
    // Rounded down: 0.499 shows as 49%.
    if (percent) percent->text = std::to_string(static_cast<int>(std::floor(value * 100))) + "%";
}

float LoadingMp3View::slider() const { return bar ? bar->value() : 0; }

void LoadingMp3View::ShowClose(bool show) {
    if (closeImage) closeImage->set_enabled(show);
}

bool LoadingMp3View::closeShown() const { return closeImage && closeImage->enabled(); }

LoadingMp3Ctrl::LoadingMp3Ctrl() {
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { Update(ms); });
}

float LoadingMp3Ctrl::closeTime() const {
    return CommonComs::MainScript && CommonComs::MainScript->GoogleAdsTest ? 1.0f : 5.0f;
}

const std::vector<MsgId>& LoadingMp3Ctrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(LoadMp3Mes::LoadMp3Close)};
    return ids;
}

void LoadingMp3Ctrl::ProcessEvent(MessageBody& message) {
    if (message.msgId == Id(LoadMp3Mes::LoadMp3Close)) LoadMp3Close();
}

void LoadingMp3Ctrl::SetTitle(bool net, int showLoadingSongId, bool LoadFail) {
    // With the run state machine: only while the run state is Wind or Account.
    netloading = net;
    ShowLoadingSongId = showLoadingSongId;
    OpenFrom();
    // This has to come after OpenFrom, which sets NetWork to true. With net set, clearing it makes
    // Update leave the bar at 0 under the failure title.
    if (LoadFail) {
        NetWork = false;
        if (auto* v = view()) v->SetTitle("Network link failure");
    } else {
        if (auto* v = view()) v->SetTitle("The song is loading");
    }
}

void LoadingMp3Ctrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    if (auto* v = view()) {
        v->ShowClose(false);
        v->SetSlider(0);
    }
    IsOpen = true;
    closeByHand = false;
    timer = 0;
    NetWork = true;
    // Numbers each opening so that a delayed call from an earlier one does nothing. With a 5 s
    // delay, a dialog closed and reopened at 3 s shows its button at 8 s, not at 5 s.
    const int opening = ++opened_;
    if (IEnumeratorMgr::Instance)
        IEnumeratorMgr::Instance->InvokeCall(closeTime(), [this, opening] {
            if (opening != opened_ || !IsOpen) return;
            if (auto* v = view()) v->ShowClose(true);
        });
}

void LoadingMp3Ctrl::CloseFrom() {
    ViewCtrl::CloseFrom();
    netloading = false;
    NetWork = false;
    IsOpen = false;
}

void LoadingMp3Ctrl::LoadMp3Close() {
    FireBaseMgr::Instance().LoginEvent("Download_" + std::to_string(ShowLoadingSongId) + "Cancel");
    AudioMgr::Instance().BtnSoun();
    CloseFrom();
    closeByHand = true;
}

void LoadingMp3Ctrl::SetSlider(float value) {
    if (value >= 99) return;
    if (auto* v = view()) v->SetSlider(value);
}

void LoadingMp3Ctrl::Update(float ms) {
    // Callbacks outlive a disposed controller: only the current one drives the dialog.
    if (!IsOpen || InstanceOrNull() != this) return;
    timer += ms * 0.001f;
    if (netloading) {
        if (!NetWork) return;
        // Reaches 0.5 when timer equals allTime and waits there.
        SetSlider(std::min(timer / (2 * allTime), 0.5f));
        return;
    }
    const float s =
        IEnumeratorMgr::Instance ? IEnumeratorMgr::Instance->GetSceneAndMusicProgress(ShowLoadingSongId) : 0;
    // Until real progress reaches half, time stands in for it: 4 s gives 0.2, and from 10 s the
    // bar holds at 0.5.
    SetSlider(s >= 0.5f ? s : std::min(timer / 20, 0.5f));
}
