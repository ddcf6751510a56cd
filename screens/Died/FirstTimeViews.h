#pragma once
// Three one-time explanations, each with one "Continue" button: the first bomb ever struck,
// the tutorial's third miss, and the first time expert mode is offered. Their flags live in
// the player record; the record is written when the player closes the explanation, so a
// restart never shows it again.
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"

// A dialog whose only control is "Continue", which sends the message it was built with.
class OneButtonView : public ViewBase {
public:
    void InitCommponent() override;

protected:
    virtual MsgId continueMessage() const = 0;
};

class FirstDiedView : public OneButtonView {
public:
    UIView _UIType() const override { return UIView::FirstDiedView; }

protected:
    MsgId continueMessage() const override;
};

class MissView : public OneButtonView {
public:
    UIView _UIType() const override { return UIView::MissView; }

protected:
    MsgId continueMessage() const override;
};

class FirstDifficultyView : public OneButtonView {
public:
    UIView _UIType() const override { return UIView::FirstDifficultyView; }

protected:
    MsgId continueMessage() const override;
};

// 134: dispose and resume the run.
class FirstDiedViewCtrl : public ViewCtrl<FirstDiedViewCtrl> {
public:
    UIView _UIType() const override { return UIView::FirstDiedView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
};

// 132: dispose and resume the run.
class MissViewCtrl : public ViewCtrl<MissViewCtrl> {
public:
    UIView _UIType() const override { return UIView::MissView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
};

// 138: dispose only (the run has not started yet).
class FirstDifficultyViewCtrl : public ViewCtrl<FirstDifficultyViewCtrl> {
public:
    UIView _UIType() const override { return UIView::FirstDifficultyView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    void OpenFrom() override;
};
