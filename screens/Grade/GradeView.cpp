/*
 * Asks the player to rate the game. ShouldAsk() decides beforehand whether the prompt is due; each
 * button then sends a GradeMes message, and the controller opens the store page or saves the
 * refusal before disposing of the prompt.
 */
#include "screens/Grade/GradeView.h"

#include "core/AppConstant.h"
#include "data/GradeData.h"
#include "engine/log.h"
#include "engine/ui/controls.h"
#include "engine/url_opener.h"
#include "screens/common/ViewNodes.h"

void GradeView::InitCommponent() {
    if (auto* b = view_nodes::CompAt<eng::Button>(_ui, "GradeView", "Go"))
        b->onClick.AddListener([] { MessageSend::Send(Id(GradeMes::GoToEvaluate)); });
    if (auto* b = view_nodes::CompAt<eng::Button>(_ui, "GradeView", "No"))
        b->onClick.AddListener([] { MessageSend::Send(Id(GradeMes::NoThanks)); });
}

const std::vector<MsgId>& GradeViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(GradeMes::GoToEvaluate), Id(GradeMes::NoThanks)};
    return ids;
}

std::string GradeViewCtrl::StoreUrl() { return std::string("market://details?id=") + AppConstant::ApplicationId; }

bool GradeViewCtrl::ShouldAsk() {
    GradeDataCtrl& grade = GradeDataCtrl::Instance();
    if (grade.IsNewPlayer()) return true;
    // A true result beyond this line also writes the grade data, so call this only when the prompt
    // will really be shown.
    if (!grade.OldPlayNewDay()) return false;
    // The day it was shown counts like a decline; keep it across a restart.
    grade.WriteData();
    return true;
}

void GradeViewCtrl::ProcessEvent(MessageBody& message) {
    if (message.msgId == Id(GradeMes::GoToEvaluate)) {
        const std::string url = StoreUrl();
        // A failed open is only logged; the prompt goes away all the same.
        if (!eng::Urls::opener().Open(url)) eng::Log::Error("could not open " + url);
    } else {
        // NoThanks is the only other id in msgIds(), so this branch needs no test.
        GradeDataCtrl& grade = GradeDataCtrl::Instance();
        grade.Close();
        grade.WriteData();
    }
    DisposeFrom();
}
