/*
 * Runs the rewarded, interstitial and banner advertisements over one eng::AdService and turns
 * their events into game actions. The handlers mostly record what happened in stimulate, GetReward
 * and interstitialReward, and AllUpdate acts on these once a frame. A rewarded request opens the
 * waiting dialog, stores the type and amount, and shows or loads an advertisement; the reward
 * event then leads to Pay. Because the three kinds share stimulate, an event of one kind also
 * affects the decisions made for the others.
 */
#include "services/GoogleAdsMgr.h"

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/TimeMgr.h"
#include "data/CsvDataTools.h"
#include "data/CsvTables.h"
#include "data/LogEventData.h"
#include "engine/ads.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "screens/Account/AccountsView.h"
#include "services/AdsLoadView.h"
#include "services/FilledAds.h"
#include "services/HouseAds.h"

// A reward whose owner has registered no payer (a screen not built yet) is skipped with a
// warning; the rest of the payment (the waiting dialog, the counts) happens.

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A missing row gives an empty unit id, as does a cell that holds only blanks.
std::string UnitOfRow(int key) {
    const ADSID* row = ADSMgr::Instance().GetSingleData(key);
    return row ? Trim(row->adsid) : std::string();
}

bool TestUnits() { return CommonComs::MainScript && CommonComs::MainScript->GoogleAdsTest; }

eng::AdService& Service() {
    // Created on first use. A service installed earlier is kept, and the adProvider setting is
    // then not consulted.
    if (!eng::Ads::service()) {
        // Scripts and tests may ask for one that always has an advertisement, watched to the end.
        if (eng::Settings::Get<std::string>("adProvider", "") == FilledAdService::kSettingValue)
            eng::Ads::SetService(std::make_unique<FilledAdService>());
        else
            eng::Ads::SetService(std::make_unique<HouseAdService>());
    }
    return *eng::Ads::service();
}

}  // namespace

const char* GoogleAdsMgr::AdsStateName(AdsState s) {
    static const char* const names[] = {"None", "IsLoading", "Fail", "Success", "IsShown", "Close", "GetReward"};
    // The unsigned cast turns a negative value into a huge index, so one bounds test covers both
    // ends.
    const auto i = static_cast<std::size_t>(s);
    return i < std::size(names) ? names[i] : "None";
}

std::string GoogleConst::appID() {
    if (TestUnits()) return eng::Settings::Get<std::string>("adTestRewardedUnitId", "laneshot-test-rewarded");
    // Alternates between two table rows. From 0 the index becomes 1, is set to -1 and row 1 is
    // used; the next call brings it to 0 and uses row 0; the one after gives 1 and row 1 again.
    // Test units return above and do not advance it.
    idIndex += 1;
    if (idIndex != 0) {
        idIndex = -1;
        return UnitOfRow(1);
    }
    return UnitOfRow(0);
}

std::string GoogleConst::bannerID() {
    if (TestUnits()) return eng::Settings::Get<std::string>("adTestBannerUnitId", "laneshot-test-banner");
    return UnitOfRow(2);
}

std::string GoogleConst::interstitialID() {
    if (TestUnits()) return eng::Settings::Get<std::string>("adTestInterstitialUnitId", "laneshot-test-interstitial");
    std::string id = UnitOfRow(3);
    eng::Log::Error("interstitialID" + id + "**空格检测");
    return id;
}

GoogleAdsMgr::GoogleAdsMgr() {
    // The HasInstance test lets the pending amount be asked for without creating the manager; the
    // answer is then 0.
    AdRewards::SetPendingSource([] { return GoogleAdsMgr::HasInstance() ? GoogleAdsMgr::Instance().idOrCount : 0; });
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int i, float t2) { AllUpdate(i, t2); });
}

GoogleAdsMgr::~GoogleAdsMgr() = default;

void GoogleAdsMgr::InitGoogleAds(bool isFirstLoad) {
    (void)isFirstLoad;
    for (const ADSID& row : ADSMgr::Instance().GetData()) eng::Log::Warning("空格***" + row.adsid + "***检测");
    eng::AdEvents ev;
    ev.loaded = [this] {
        eng::Log::Info("HandleRewardedAdLoaded event received");
        stimulate = AdsState::Success;
        const AdsLoadViewCtrl* wait = AdsLoadViewCtrl::InstanceOrNull();
        // A viewer already waiting in the dialog gets the advertisement as soon as it loads.
        // Otherwise it stays ready for UserChoseToWatchAd.
        if (wait && wait->ISLoading && rewardedAd) rewardedAd->Show();
    };
    ev.failedToLoad = [this](const std::string& m) {
        eng::Log::Info("HandleRewardedAdFailedToLoad event received with message: " + m);
        stimulate = AdsState::Fail;
    };
    ev.opening = [this] {
        eng::Log::Info("HandleRewardedAdOpening event received");
        stimulate = AdsState::IsShown;
    };
    ev.failedToShow = [](const std::string& m) {
        eng::Log::Info("HandleRewardedAdFailedToShow event received with message: " + m);
    };
    ev.rewardEarned = [this] {
        eng::Log::Info("HandleUserEarnedReward event received");
        GetReward = true;
        stimulate = AdsState::GetReward;
    };
    ev.closed = [this] {
        eng::Log::Info("HandleRewardedAdClosed event received");
        // The advertisement that reported the close is destroyed inside this call, together with
        // its stored handlers. The next line still works because the service runs a copy of them,
        // as both HouseAdService and FilledAd do; a new service must do the same.
        InitGoogleAds(true);
        stimulate = AdsState::Close;
    };
    // The old object goes only after the new one is in place: a service may still be calling it.
    std::unique_ptr<eng::Ad> old = std::move(rewardedAd);
    rewardedAd = Service().Create(eng::AdKind::Rewarded, GoogleConst::appID(), std::move(ev));
    if (rewardedAd) rewardedAd->Load();
}

void GoogleAdsMgr::UserChoseToWatchAd(ADRewardType _type, int number) {
    // The dialog opens before anything is shown or loaded, so the loaded handler can find it
    // waiting.
    AdsLoadViewCtrl::Instance().OpenFrom();
    // Stored before Show because Pay reads both when the reward arrives. A new request made before
    // then replaces them.
    aDRewardType = _type;
    idOrCount = number;
    ++requested;
    if (AppSet::IsExcludedDevice) return;
    // A ready advertisement is shown now. Otherwise a new one is loaded, unless stimulate says one
    // is loading or shown, and its loaded handler does the showing.
    if (rewardedAd && rewardedAd->IsLoaded())
        rewardedAd->Show();
    else if (stimulate != AdsState::IsLoading && stimulate != AdsState::IsShown)
        InitGoogleAds(false);
    LogEventDataCtrl::Instance().RequireAdCount();
}

void GoogleAdsMgr::WatchBanner() {
    if (AppSet::IsExcludedDevice) return;
    // Once a banner has loaded, later calls only show the same view again; HideBanner hides it
    // without destroying it.
    if (bannerSuccess) {
        if (bannerView) bannerView->Show();
    } else if (stimulate != AdsState::IsLoading && stimulate != AdsState::IsShown) {
        RequestBanner();
    }
}

void GoogleAdsMgr::HideBanner() {
    if (AppSet::IsExcludedDevice) return;
    if (bannerView) bannerView->Hide();
}

void GoogleAdsMgr::RequestBanner() {
    // Destroy takes the old strip away now, while the object itself lives on in old until its
    // successor is in place.
    if (bannerView) bannerView->Destroy();
    eng::AdEvents ev;
    ev.loaded = [this] {
        eng::Log::Info("HandleAdLoaded event received");
        bannerSuccess = true;
        stimulate = AdsState::Success;
        eng::Log::Error("banner   ");
    };
    ev.failedToLoad = [this](const std::string& m) {
        eng::Log::Info("HandleAdFailedToLoad event received with message: " + m);
        stimulate = AdsState::Fail;
    };
    ev.opening = [] { eng::Log::Info("HandleAdOpened event received"); };
    ev.closed = [this] {
        eng::Log::Info("HandleAdClosed event received");
        stimulate = AdsState::Close;
    };
    ev.leavingApplication = [] { eng::Log::Info("HandleAdLeavingApplication event received"); };
    std::unique_ptr<eng::Ad> old = std::move(bannerView);
    bannerView = Service().Create(eng::AdKind::Banner, GoogleConst::bannerID(), std::move(ev));
    if (bannerView) bannerView->Load();
}

void GoogleAdsMgr::PrelodInterstitial() {
    if (AppSet::IsExcludedDevice) return;
    if (interstitial && interstitial->IsLoaded()) return;
    // The shared state only holds back the replacement of an existing interstitial; when there is
    // none, one is requested whatever stimulate says.
    if (interstitial && (stimulate == AdsState::IsLoading || stimulate == AdsState::IsShown)) return;
    RequestInterstitial(1);
}

void GoogleAdsMgr::RequestInterstitial(int n) {
    (void)n;
    eng::Log::Error("   RequestInterstitial        ");
    eng::AdEvents ev;
    ev.loaded = [this] {
        eng::Log::Info("HandleInterstitialLoaded event received");
        stimulate = AdsState::IsLoading;
    };
    ev.failedToLoad = [this](const std::string& m) {
        eng::Log::Info("HandleInterstitialFailedToLoad event received with message: " + m);
        stimulate = AdsState::Fail;
    };
    ev.opening = [this] {
        eng::Log::Error("插屏 打开 ");
        stimulate = AdsState::IsShown;
    };
    ev.closed = [this] {
        eng::Log::Info("HandleInterstitialClosed event received");
        // Only a flag is raised here; AllUpdate does the return to the main screen outside the
        // service's callback.
        interstitialReward = true;
        stimulate = AdsState::Close;
        // Kept last because it destroys the interstitial whose handler is running, and nothing
        // after it needs the handler's captures.
        RequestInterstitial(1);
    };
    ev.leavingApplication = [] { eng::Log::Info("HandleInterstitialLeftApplication event received"); };
    std::unique_ptr<eng::Ad> old = std::move(interstitial);
    interstitial = Service().Create(eng::AdKind::Interstitial, GoogleConst::interstitialID(), std::move(ev));
    if (interstitial) interstitial->Load();
}

bool GoogleAdsMgr::WatchInterstitial(InterstitialRewardType _type) {
    if (AppSet::IsExcludedDevice) return false;
    // Recorded even when the call then returns false. That has no effect by itself, since the type
    // is read only after an interstitial has closed.
    interstitialRewardType = _type;
    if (!interstitial || !interstitial->IsLoaded()) return false;
    interstitial->Show();
    return true;
}

void GoogleAdsMgr::Pay() {
    // Cleared before the payer runs, so one reward event leads to one payment.
    GetReward = false;
    eng::Log::Error(std::string(" 激励广告达成   类型 ：  ") + ADRewardTypeName(aDRewardType) + " 奖励  ： " +
                    std::to_string(idOrCount));
    if (aDRewardType != ADRewardType::None) {
        // Pay answers false when nobody pays this type: paidByType then stays as it was, while
        // viewed below still goes up by one and the dialog still closes.
        if (AdRewards::Pay(aDRewardType, idOrCount))
            ++paidByType[static_cast<std::size_t>(aDRewardType)];
        else
            eng::Log::Warning(std::string("advertisement reward ") + ADRewardTypeName(aDRewardType) +
                              ": nothing in the game pays it yet; skipped");
    }
    if (AdsLoadViewCtrl::HasInstance()) AdsLoadViewCtrl::Instance().DisposeFrom();
    aDRewardType = ADRewardType::None;
    ++viewed;
    LogEventDataCtrl::Instance().SuccesAdCount();
}

void GoogleAdsMgr::AllUpdate(int, float t2) {
    if (GetReward) Pay();
    if (interstitialReward) {
        // Flag and type are both used up here, so one closed interstitial causes at most one
        // BackMain.
        interstitialReward = false;
        if (interstitialRewardType == InterstitialRewardType::MainWnd) AccountViewCtrl::Instance().BackMain();
        interstitialRewardType = InterstitialRewardType::None;
    }
    AdsLoadViewCtrl* wait = AdsLoadViewCtrl::InstanceOrNull();
    // Read after Pay, which may have just closed the dialog; a reward and a close that arrive
    // together then do not dispose of it twice.
    const bool waiting = wait && wait->ISLoading;
    if (stimulate == AdsState::Close) {
        if (waiting) wait->DisposeFrom();
    } else if (stimulate == AdsState::Fail) {
        if (waiting) wait->LoadFail();
        // Reset so that one failure calls LoadFail once and not on every frame.
        stimulate = AdsState::None;
    }
    // A service on the game's clock delivers its events here, to be acted on next frame.
    if (eng::AdService* service = eng::Ads::service()) service->Update(t2);
}
