#include "screens/Died/FirstTimeViews.h"

#include "data/UserData.h"
#include "engine/ui/controls.h"
#include "gameplay/GameLogic.h"
#include "screens/common/ViewNodes.h"

namespace {

// The flag that keeps an explanation from coming back was set when it opened; writing the
// record as it closes keeps it set even if the game is killed before the next save point.
void SaveSeenFlag() { UserDataCtrl::Instance().WriteData(); }

}  // namespace

void OneButtonView::InitCommponent() {
    if (auto* b = view_nodes::CompAt<eng::Button>(_ui, UIViewName(_UIType()), "Continue")) {
        const MsgId id = continueMessage();
        b->onClick.AddListener([id] { MessageSend::Send(id); });
    }
}

MsgId FirstDiedView::continueMessage() const { return Id(FirstDiedViewMes::Continue); }
MsgId MissView::continueMessage() const { return Id(MissViewMes::Continue); }
MsgId FirstDifficultyView::continueMessage() const { return Id(FirstDifficultyViewMes::Continue); }

const std::vector<MsgId>& FirstDiedViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(FirstDiedViewMes::Continue)};
    return ids;
}

void FirstDiedViewCtrl::ProcessEvent(MessageBody&) {
    DisposeFrom();
    SaveSeenFlag();
    GameLogic::Instance().GameContinue();
}

const std::vector<MsgId>& MissViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(MissViewMes::Continue)};
    return ids;
}

void MissViewCtrl::ProcessEvent(MessageBody&) {
    DisposeFrom();
    SaveSeenFlag();
    GameLogic::Instance().GameContinue();
}

const std::vector<MsgId>& FirstDifficultyViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(FirstDifficultyViewMes::Continue)};
    return ids;
}

void FirstDifficultyViewCtrl::ProcessEvent(MessageBody&) {
    DisposeFrom();
    SaveSeenFlag();
}

void FirstDifficultyViewCtrl::OpenFrom() {
    eng::Log::Error("First Difficulty ");
    ViewCtrl::OpenFrom();
}
