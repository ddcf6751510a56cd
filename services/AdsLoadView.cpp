#include "services/AdsLoadView.h"

#include "core/Notice.h"
#include "data/LogEventData.h"
#include "engine/log.h"
#include "gameplay/GameLogic.h"
#include "music/IEnumeratorMgr.h"
#include "screens/Died/DiedView.h"
#include "services/GoogleAdsMgr.h"

namespace {
// Openings across controllers, so the timer of an earlier opening never fails a later one.
int openings = 0;

// Gives up after closeTime of game time. While an advertisement is on screen the wait is over
// and the player is watching: the game's clock runs on under our own advertisement pages (a
// phone's would stop), so the timer waits for the page to go first.
void ArmTimer(int n) {
    if (!IEnumeratorMgr::Instance) return;
    IEnumeratorMgr::Instance->InvokeCall(AdsLoadViewCtrl::closeTime, [n] {
        AdsLoadViewCtrl* c = AdsLoadViewCtrl::InstanceOrNull();
        if (!c || !c->ISLoading || c->opened() != n) return;
        const GoogleAdsMgr* ads = GoogleAdsMgr::InstanceOrNull();
        if (ads && ads->stimulate == GoogleAdsMgr::AdsState::IsShown) return ArmTimer(n);
        c->LoadFail();
    });
}
}  // namespace

void AdsLoadViewCtrl::OpenFrom() {
    if (ISLoading) return;
    ViewCtrl::OpenFrom();
    ISLoading = true;
    opened_ = ++openings;
    ArmTimer(opened_);
}

void AdsLoadViewCtrl::LoadFail() {
    if (!ISLoading) return;
    ISLoading = false;
    const GameState s = GameLogic::Instance().State();
    if (s != GameState::Wind && s != GameState::Died && s != GameState::Account && s != GameState::RunWait) return;
    Notice::Tip("Failed to load the AD");
    LogEventDataCtrl::Instance().FailAdCount();
    DisposeFrom();
}

void AdsLoadViewCtrl::DisposeFrom() {
    ISLoading = false;
    if (const GoogleAdsMgr* ads = GoogleAdsMgr::InstanceOrNull();
        ads && ads->aDRewardType == ADRewardType::ContinueGame)
        if (DiedViewCtrl* died = DiedViewCtrl::InstanceOrNull()) died->Stop = false;
    ViewCtrl::DisposeFrom();
}
