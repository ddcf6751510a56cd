#include "screens/Setting/SettingView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AppConstant.h"
#include "data/AppSetData.h"
#include "data/UserData.h"
#include "engine/node.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/widgets.h"
#include "gameplay/GameLogic.h"
#include "music/AudioMgr.h"
#include "music/OffsetCalibration.h"
#include "screens/Main/MainView.h"
#include "screens/Setting/CalibrationView.h"
#include "screens/Song/SongView.h"
#include "screens/common/ViewNodes.h"

namespace {
constexpr const char* kSettings = "SettingView";
constexpr const char* kSensitivity = "SensitivitySetView";
constexpr const char* kContent = "Scroll View/Viewport/Content";

bool Shows(const eng::Node* n) { return n && n->activeSelf(); }
void Show(eng::Node* n, bool on) {
    if (n) n->SetActive(on);
}
}  // namespace

std::string SensitivityText(float sliderValue) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(sliderValue) / 10.0);
    return buf;
}

// ---- settings ------------------------------------------------------------------------------

void SettingView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    const std::string c = kContent;
    soundOn = NodeAt(_ui, kSettings, c + "/sound/Button/on");
    soundOff = NodeAt(_ui, kSettings, c + "/sound/Button/off");
    vibrationOn = NodeAt(_ui, kSettings, c + "/vibration/Button/on");
    vibrationOff = NodeAt(_ui, kSettings, c + "/vibration/Button/off");
    VersionText = CompAt<eng::Text>(_ui, kSettings, c + "/Version/VersionText");
    goldText = CompAt<eng::Text>(_ui, kSettings, "Top/Gold/goldText");
    offsetText = CompAt<eng::Text>(_ui, kSettings, c + "/AudioOffset/Value");
    if (auto* b = CompAt<eng::Button>(_ui, kSettings, c + "/sound/Button"))
        b->onClick.AddListener([this] { Toggle(soundOn, soundOff, SettingMes::Sound); });
    if (auto* b = CompAt<eng::Button>(_ui, kSettings, c + "/vibration/Button"))
        b->onClick.AddListener([this] { Toggle(vibrationOn, vibrationOff, SettingMes::Vibration); });
    if (auto* b = CompAt<eng::Button>(_ui, kSettings, c + "/Sensitivity/SetBtn"))
        b->onClick.AddListener([] { MessageSend::Send(SensitivityMes::OpenSensit); });
    if (auto* b = CompAt<eng::Button>(_ui, kSettings, c + "/AudioOffset/SetBtn"))
        b->onClick.AddListener([] { MessageSend::Send(CalibrationMes::Open); });
    if (auto* b = CompAt<eng::Button>(_ui, kSettings, "Top/Close"))
        b->onClick.AddListener([] { MessageSend::Send(SettingMes::SettingClose); });
    if (auto* b = CompAt<eng::Button>(_ui, kSettings, "Top/Gold"))
        b->onClick.AddListener([] { MessageSend::Send(MainMes::AddGoldClick); });
    // One row per child of the list, whatever rows it holds: a new setting is one more child.
    if (eng::Node* content = NodeAt(_ui, kSettings, c))
        for (std::size_t i = 0; i < content->childCount(); ++i) {
            eng::Node* row = content->child(i);
            auto* item = row->GetComponent<SetItemView>();
            lists.push_back(item ? item : row->AddComponent<SetItemView>());
        }
}

void SettingView::Toggle(eng::Node* on, eng::Node* off, SettingMes mes) {
    const int value = Shows(on) ? 1 : 0;
    Show(on, value == 0);
    Show(off, value == 1);
    MessageSend::Send(mes, {MessageValue::Int(value)});
}

void SettingView::SetSwitches(int sound, int vibration) {
    Show(soundOn, sound == 0);
    Show(soundOff, sound != 0);
    Show(vibrationOn, vibration == 0);
    Show(vibrationOff, vibration != 0);
}

void SettingView::SetVersion(const std::string& v) {
    if (VersionText) VersionText->text = v;
}

void SettingView::SetGold(int gold) {
    if (goldText) goldText->text = std::to_string(gold);
}

void SettingView::SetOffset(double ms) {
    if (offsetText) offsetText->text = OffsetText(ms);
}

std::string SettingView::offset() const { return offsetText ? offsetText->text : std::string(); }

const std::vector<MsgId>& SettingViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(SettingMes::SettingClose), Id(SettingMes::Vibration), Id(SettingMes::Sound),
                                        Id(SensitivityMes::OpenSensit), Id(CalibrationMes::Open)};
    return ids;
}

void SettingViewCtrl::ProcessEvent(MessageBody& message) {
    const int payload = message.objs.empty() ? 0 : message.objs[0].AsInt();
    switch (message.msgId) {
        case Id(SettingMes::SettingClose):
            AudioMgr::Instance().BtnSoun();
            CloseFrom();
            MainViewCtrl::Instance().OpenFrom();
            MainViewCtrl::Instance().SettingBack();
            SongViewCtrl::Instance().OpenFrom();
            IsSettingWnd = false;
            break;
        case Id(SettingMes::Vibration):
            AudioMgr::Instance().BtnSoun();
            vibration = payload;
            break;
        case Id(SettingMes::Sound):
            AudioMgr::Instance().BtnSoun();
            sound = payload;
            break;
        case Id(SensitivityMes::OpenSensit):
            AudioMgr::Instance().BtnSoun();
            SensitivitySetViewCtrl::Instance().OpenFrom();
            break;
        case Id(CalibrationMes::Open):
            AudioMgr::Instance().BtnSoun();
            CalibrationViewCtrl::Instance().OpenFrom();
            break;
        default: break;
    }
}

void SettingViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    const AppSetData& set = AppSetDataCtrl::Instance().data();
    sound = set.Sound;
    vibration = set.Vibration;
    if (firstOpen) {
        firstOpen = false;
        return;
    }
    SettingView* v = view();
    if (!v) return;
    v->SetVersion(AppConstant::Version);
    v->SetSwitches(sound, vibration);
    IsSettingWnd = true;
    v->SetGold(UserDataCtrl::Instance().data().goldCount);
    ShowOffset();
    v->PlayListAnmation();
    MainViewCtrl::Instance().SetMianSwitch(MainSwitch::Setting);
}

void SettingViewCtrl::ShowOffset() {
    if (SettingView* v = view()) v->SetOffset(OffsetCalibration::Current());
}

void SettingViewCtrl::CloseFrom() {
    if (!view()) return;
    if (!firstClose) {
        AppSetDataCtrl::Instance().SetSoundAndVibration(sound, vibration);
        AudioMgr::Instance().ApplySoundSetting();
    }
    firstClose = false;
    ViewCtrl::CloseFrom();
}

// ---- aim sensitivity -----------------------------------------------------------------------

void SensitivitySetView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    slider = CompAt<eng::Slider>(_ui, kSensitivity, "panel/Slider");
    Handle = NodeAt(_ui, kSensitivity, "panel/Slider/Handle Slide Area/Handle");
    sliderValue = CompAt<eng::Text>(_ui, kSensitivity, "panel/Slider/Handle Slide Area/Handle/Text");
    recticle = NodeAt(_ui, kSensitivity, "panel/bg2/UIUpIcon");
    Touch = NodeAt(_ui, kSensitivity, "panel/bg2/Touch");
    bg2 = NodeAt(_ui, kSensitivity, "panel/bg2");
    if (slider) {
        slider->minValue = kMin;
        slider->maxValue = kMax;
        slider->onValueChanged.AddListener([this](float v) { OnSliderMoved(v); });
    }
    if (auto* rt = Touch ? eng::RectTransform::Of(Touch) : nullptr) {
        touchWidth = rt->rect().width * 0.5f;
        touchHeight = rt->rect().height * 0.5f;
    }
    // Dragging on the touch area moves the reticle as the gun would move at this sensitivity.
    if (auto* touch = Touch ? Touch->GetComponent<eng::PointerListener>() : nullptr)
        touch->onDrag.AddListener([this](eng::PointerEventData& e) {
            auto* rt = recticle ? eng::RectTransform::Of(recticle) : nullptr;
            if (!rt) return;
            eng::Vec2 p = rt->anchoredPosition();
            p.x = std::clamp(p.x + e.delta.x * tempSliderValue / 17.0f, -touchWidth, touchWidth);
            p.y = std::clamp(p.y + e.delta.y * tempSliderValue / 17.0f, -touchHeight, touchHeight);
            rt->set_anchoredPosition(p);
        });
    if (auto* b = CompAt<eng::Button>(_ui, kSensitivity, "panel/bg2/exitSitting"))
        b->onClick.AddListener([] { MessageSend::Send(SensitivityMes::SensExit); });
}

void SensitivitySetView::SetValue(float v) {
    if (slider) slider->SetValueWithoutNotify(v);
    OnSliderMoved(slider ? slider->value() : v);
}

void SensitivitySetView::OnSliderMoved(float v) {
    tempSliderValue = v;
    if (sliderValue) sliderValue->text = SensitivityText(v);
}

const std::vector<MsgId>& SensitivitySetViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(SensitivityMes::SensExit)};
    return ids;
}

void SensitivitySetViewCtrl::ProcessEvent(MessageBody& message) {
    if (message.msgId == Id(SensitivityMes::SensExit)) Exit();
}

void SensitivitySetViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    if (SensitivitySetView* v = view()) v->SetValue(UserDataCtrl::Instance().data().moveSpeed);
    GameLogic::Instance().SetState(GameState::SensitivitySet);
}

void SensitivitySetViewCtrl::Exit() {
    AudioMgr::Instance().BtnSoun();
    if (SensitivitySetView* v = view(); v && v->tempSliderValue != UserDataCtrl::Instance().data().moveSpeed) {
        UserDataCtrl::Instance().ChangeMoveSpeed(v->tempSliderValue);
        UserDataCtrl::Instance().WriteData();
    }
    DisposeFrom();
}

void SensitivitySetViewCtrl::CloseFrom() {
    GameLogic::Instance().SetState(GameState::Wind);
    ViewCtrl::CloseFrom();
}

void SensitivitySetViewCtrl::DisposeFrom() {
    GameLogic::Instance().SetState(GameState::Wind);
    ViewCtrl::DisposeFrom();
}
