#include "services/AdsLoadView.h"

#include "core/Notice.h"
#include "engine/log.h"
#include "gameplay/GameLogic.h"
#include "music/IEnumeratorMgr.h"
#include "screens/Died/DiedView.h"
#include "services/GoogleAdsMgr.h"

namespace {
// Openings across controllers, so the timer of an earlier opening never fails a later one.
int openings = 0;
}  // namespace

void AdsLoadViewCtrl::OpenFrom() {
    if (ISLoading) return;
    ViewCtrl::OpenFrom();
    ISLoading = true;
    opened_ = ++openings;
    if (IEnumeratorMgr::Instance)
        IEnumeratorMgr::Instance->InvokeCall(closeTime, [n = opened_] {
            AdsLoadViewCtrl* c = AdsLoadViewCtrl::InstanceOrNull();
            if (c && c->ISLoading && c->opened_ == n) c->LoadFail();
        });
}

void AdsLoadViewCtrl::LoadFail() {
    if (!ISLoading) return;
    ISLoading = false;
    const GameState s = GameLogic::Instance().State();
    if (s != GameState::Wind && s != GameState::Died && s != GameState::Account && s != GameState::RunWait) return;
    // With analytics: FailAdCount().
    Notice::Tip("Failed to load the AD");
    DisposeFrom();
}

void AdsLoadViewCtrl::DisposeFrom() {
    ISLoading = false;
    if (const GoogleAdsMgr* ads = GoogleAdsMgr::InstanceOrNull(); ads && ads->aDRewardType == ADRewardType::ContinueGame)
        if (DiedViewCtrl* died = DiedViewCtrl::InstanceOrNull()) died->Stop = false;
    ViewCtrl::DisposeFrom();
}
