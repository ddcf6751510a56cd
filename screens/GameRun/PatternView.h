#pragma once
// The mode pickers over the in-run screen before the first touch: the short or the full
// version of the song, and in picker 1 (the expert-mode group) the expert difficulty too.
// A view sends the choice and changes its own look; its controller sets the block track.
#include <functional>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"

namespace eng {
class Node;
class Button;
}  // namespace eng

// Which choice a picker shows as chosen.
enum class PatternChoice { Short, Full, Expert };
const char* PatternChoiceName(PatternChoice c);

class PatternView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::PatternView; }
    void InitCommponent() override;

    void SimpleClick();
    void FullClick();

    // The looks; hiding a choice turns its components off and keeps its node.
    virtual void ShowSimple();
    virtual void ShowFull();

    PatternChoice chosen() const { return chosen_; }

    eng::Node* Simpled = nullptr;
    eng::Node* simpleness = nullptr;
    eng::Node* Fulled = nullptr;
    eng::Node* Full = nullptr;

protected:
    // Finds the choices and connects their buttons (before the first message is sent).
    virtual void FindAndHook();
    PatternChoice chosen_ = PatternChoice::Short;
};

class PatternView1 : public PatternView {
public:
    UIView _UIType() const override { return UIView::PatternView1; }

    void DifficultyClick();
    void GreeyClick();

    void ShowSimple() override;
    void ShowFull() override;
    void ShowDifficulty();
    // Expert mode open for the song: the grey cover goes and the expert choice takes touches.
    void SetExpertOpen(bool open);

    eng::Node* Difficulty = nullptr;
    eng::Button* difficultyBtn = nullptr;
    eng::Node* Difficultyed = nullptr;
    eng::Node* Greey = nullptr;

protected:
    void FindAndHook() override;
};

class PatternViewCtrl : public ViewCtrl<PatternViewCtrl> {
public:
    UIView _UIType() const override { return UIView::PatternView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
};

class PatternViewCtrl1 : public ViewCtrl<PatternViewCtrl1> {
public:
    UIView _UIType() const override { return UIView::PatternView1; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    void OpenFrom() override;
};

// The picker of the player's group: picker 1 when the remote ExpertMd value is 1.
void OpenPatternPicker();
// Both pickers go (the run started).
void DisposePatternPickers();
// Both pickers are hidden (the outfit picker opened).
void ClosePatternPickers();
