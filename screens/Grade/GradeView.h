#pragma once
// The rate prompt: "Go" opens the game's store page, "No" remembers the answer and the day.
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"

class GradeView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::GradeView; }
    void InitCommponent() override;
};

class GradeViewCtrl : public ViewCtrl<GradeViewCtrl> {
public:
    UIView _UIType() const override { return UIView::GradeView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    // The store page of this game.
    static std::string StoreUrl();
    // Whether leaving the results should ask (never answered, or a new day since the last
    // showing or decline, which then records the time).
    static bool ShouldAsk();
};
