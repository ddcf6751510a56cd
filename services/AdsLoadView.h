#pragma once
// The small waiting dialog that covers the screen while a rewarded advertisement is fetched;
// it gives up after 5 s of game time.
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"

class AdsLoadView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::AdsLoadView; }
};

class AdsLoadViewCtrl : public ViewCtrl<AdsLoadViewCtrl> {
public:
    static constexpr float closeTime = 5;  // s
    bool ISLoading = false;

    UIView _UIType() const override { return UIView::AdsLoadView; }
    void ProcessEvent(MessageBody&) override {}
    void OpenFrom() override;
    void LoadFail();
    void DisposeFrom() override;

    int opened() const { return opened_; }

private:
    int opened_ = 0;  // counts openings, so the timer of an earlier one is ignored
};
