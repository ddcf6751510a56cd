#pragma once
// The daily sign-in dialog: seven day cells, a tick on each claimed day, the highlight on the
// day about to be claimed (or just claimed), a plain claim and one doubled by a video.
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"

namespace eng {
class Animator;
class Button;
class Image;
class Node;
class Text;
}  // namespace eng

class SingInView : public ViewBase {
public:
    static constexpr int dayCount = 7;
    UIView _UIType() const override { return UIView::SingInView; }
    void InitCommponent() override;

    std::vector<eng::Image*> Days;
    std::vector<eng::Node*> Pitchs;
    eng::Node* light = nullptr;
    eng::Animator* lightAnim = nullptr;
    eng::Button* Claim = nullptr;
    eng::Text* claimText = nullptr;
    eng::Button* Double = nullptr;

    void SetSingInDays(int days, bool canSingin);
    // The tick of day cell `day` in the dialog's canvas: where the gift's coins start.
    eng::Vec2 GetCurrentRectPos(int day) const;
    // What the dialog shows, for dumps and tests.
    int TicksShown() const;
    int Highlighted() const { return highlighted_; }
    bool ButtonsShown() const;

private:
    int highlighted_ = -1;
};

class SingInViewCtrl : public ViewCtrl<SingInViewCtrl> {
public:
    static constexpr int awards[SingInView::dayCount] = {50, 50, 50, 50, 50, 50, 1200};
    int reward = 0;

    UIView _UIType() const override { return UIView::SingInView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    void OpenFrom() override;
    static bool CanSingIn();
    // scale 1: plain claim; 2: doubled, after a rewarded advertisement.
    void ToSingIn(int scale);
    // The doubled claim's advertisement paid (ADRewardType::SingIn): coins fly from the
    // coin layer's centre; when they land the claim is recorded and the coins added.
    static void DoubledPaid(int coins);

    SingInView* view() const { return ViewAs<SingInView>(); }
};
