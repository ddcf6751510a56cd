#pragma once
// The death dialog: a five-second countdown with the run's progress and its star marks, a
// revive for a rewarded advertisement and, after three seconds, a decline. Declining twice
// or letting the count run out opens the results.
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"

namespace eng {
class Animator;
class Button;
class Image;
class Node;
class Slider;
class Text;
}  // namespace eng

class DiedView : public ViewBase {
public:
    static constexpr float kDigitFontSize = 290;
    static constexpr float kPercentFontSize = 120;
    static constexpr int kStarMarks = 4;

    UIView _UIType() const override { return UIView::DiedView; }
    void InitCommponent() override;

    eng::Text* CountDownText = nullptr;
    eng::Image* fg = nullptr;  // the countdown ring
    eng::Button* ContinueAdBtn = nullptr;
    eng::Animator* ContinueAdAnima = nullptr;
    eng::Node* noThans = nullptr;
    eng::Slider* slider = nullptr;
    eng::Text* sliderText = nullptr;
    std::vector<eng::Node*> stars;        // "Slider/item0/star" … "Slider/item3/star"
    std::vector<eng::Animator*> starAni;  // one per star mark
    eng::Node* Confirm = nullptr;

    int tempTimer = 5;    // the last whole second shown
    int playingAni = -1;  // the star mark whose animation runs; -1 none

    // Send DiedMes.Continue (41) and DiedMes.NoTanks (42).
    void ContinueClick();
    void NoThanksClick();

    // The digit at its font size and the ring at waitTime / 5.
    void SetCountDown(int digit, float ringFill);
    void ShowNoThanks(bool show);
    // The bar, its percentage and the star marks for ceil(progress × 3).
    void SetProgress(float progress);
    void ShowStarMarks(int count);
    // After the first decline: the bar goes, "Confirm" shows, the big text the percentage.
    void ShowConfirm(float progress);
    void PlayContinueAni(bool play);
    void StopAnimations();

    // What the dialog shows, for dumps and tests.
    const std::string& bigText() const;
    float bigTextSize() const;
    bool noThanksShown() const;
    bool confirmShown() const;
    bool sliderShown() const;
    float ringFill() const;
};

class DiedViewCtrl : public ViewCtrl<DiedViewCtrl> {
public:
    // Registers the advertisement rewards this owner pays.
    static void RegisterAdRewards();
    static constexpr float kCountDown = 5;      // s
    static constexpr float kNoThanksAfter = 2;  // s left when the decline appears

    DiedViewCtrl();

    float waitTime = kCountDown;
    bool Stop = false;
    bool noThanksOpen = false;
    bool firstClose = true;

    UIView _UIType() const override { return UIView::DiedView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    void OpenFrom() override;
    // Stops the star and button animations and disposes the dialog.
    void CloseFrom() override;
    void DisposeFrom() override;

    // 41: halt the countdown and ask for a revive advertisement.
    void Continue();
    // 42, only while the run is dead: first a confirmation, then the results.
    void NoTanks();

    // The Share-lane step (also callable by tests).
    void Update(float ms);

    DiedView* view() const { return ViewAs<DiedView>(); }

private:
    void ToResults();
};
