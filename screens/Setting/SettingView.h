#pragma once
// The settings screen (sound and vibration switches, the ways to the aim-sensitivity and the
// audio-offset dialogs, the version) and the aim-sensitivity dialog.
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "screens/common/ItemView.h"

namespace eng {
class Button;
class Image;
class Node;
class Slider;
class Text;
}  // namespace eng

// One row of the settings list, for the entry slide.
class SetItemView : public ItemView {
public:
    float selfPosx() const override { return 360.0144f; }
};

class SettingView : public ListView {
public:
    std::string _path() const override { return ViewBase::_path(); }
    eng::Node* _root() const override { return ViewBase::_root(); }
    UIView _UIType() const override { return UIView::SettingView; }
    void InitCommponent() override;

    eng::Node* soundOn = nullptr;
    eng::Node* soundOff = nullptr;
    eng::Node* vibrationOn = nullptr;
    eng::Node* vibrationOff = nullptr;
    eng::Text* VersionText = nullptr;
    eng::Text* goldText = nullptr;
    eng::Text* offsetText = nullptr;  // the audio offset in force

    // Each switch shows "on" for 0 and "off" otherwise.
    void SetSwitches(int sound, int vibration);
    void SetVersion(const std::string& v);
    void SetGold(int gold);
    void SetOffset(double ms);
    std::string offset() const;  // what the audio-offset row shows

private:
    // A tap on a switch showing "on" sends 1 and shows "off"; otherwise 0 and "on".
    void Toggle(eng::Node* on, eng::Node* off, SettingMes mes);
};

class SettingViewCtrl : public ViewCtrl<SettingViewCtrl> {
public:
    int sound = 0;  // the values being edited: 0 on, 1 off
    int vibration = 0;
    bool firstOpen = true;
    bool firstClose = true;
    bool IsSettingWnd = false;  // the screen shows; the menu background starts no music then

    UIView _UIType() const override { return UIView::SettingView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    void OpenFrom() override;
    // Stores the edited switches (unless this is the start-up pass) and closes the screen.
    void CloseFrom() override;
    // The audio-offset row shows the value in force.
    void ShowOffset();

    SettingView* view() const { return ViewAs<SettingView>(); }
};

class SensitivitySetView : public ViewBase {
public:
    // The slider's range: the stored value is the slider's, the handle shows a tenth of it.
    static constexpr float kMin = 5, kMax = 40;

    UIView _UIType() const override { return UIView::SensitivitySetView; }
    void InitCommponent() override;

    eng::Slider* slider = nullptr;
    eng::Text* sliderValue = nullptr;
    float tempSliderValue = 0;
    eng::Node* Handle = nullptr;
    eng::Node* recticle = nullptr;
    eng::Node* Touch = nullptr;
    eng::Node* bg2 = nullptr;
    float touchWidth = 0, touchHeight = 0;

    void SetValue(float v);
    void OnSliderMoved(float v);
};

class SensitivitySetViewCtrl : public ViewCtrl<SensitivitySetViewCtrl> {
public:
    UIView _UIType() const override { return UIView::SensitivitySetView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    void OpenFrom() override;
    // Any way out of the dialog puts the run state back to Wind.
    void CloseFrom() override;
    void DisposeFrom() override;
    // 38: stores a changed value in the player record and writes it; disposes the dialog.
    void Exit();

    SensitivitySetView* view() const { return ViewAs<SensitivitySetView>(); }
};

// "1.7" for 17: the handle's text.
std::string SensitivityText(float sliderValue);
