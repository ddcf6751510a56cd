#pragma once
// The song-loading dialog: progress of getting a song ready for a run, with a close button
// that appears after a delay.
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"

namespace eng {
class Slider;
class Text;
class Button;
class Image;
}  // namespace eng

class LoadingMp3View : public ViewBase {
public:
    UIView _UIType() const override { return UIView::LoadingMp3View; }
    void InitCommponent() override;

    void SetTitle(const char* text);
    // The bar and its percentage text.
    void SetSlider(float value);
    float slider() const;
    // Hidden by hiding its image: without it the button cannot be touched.
    void ShowClose(bool show);
    bool closeShown() const;

    eng::Slider* bar = nullptr;
    eng::Text* percent = nullptr;
    eng::Text* loadingText = nullptr;
    eng::Button* close = nullptr;
    eng::Image* closeImage = nullptr;
};

class LoadingMp3Ctrl : public ViewCtrl<LoadingMp3Ctrl> {
public:
    LoadingMp3Ctrl();

    bool netloading = false;
    int ShowLoadingSongId = 0;
    bool IsOpen = false;
    bool closeByHand = false;
    float timer = 0;     // s since opening
    float allTime = 10;  // s, nominal load time of the time-driven bar
    bool NetWork = true;

    // 5 s, or 1 s with the advertising-test switch on.
    float closeTime() const;

    UIView _UIType() const override { return UIView::LoadingMp3View; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    void SetTitle(bool net, int showLoadingSongId, bool LoadFail);
    void OpenFrom() override;
    void CloseFrom() override;
    void LoadMp3Close();
    void SetSlider(float value);

private:
    LoadingMp3View* view() const { return ViewAs<LoadingMp3View>(); }
    void Update(float ms);
    int opened_ = 0;  // counts openings, so a delayed call of an earlier one is ignored
};
