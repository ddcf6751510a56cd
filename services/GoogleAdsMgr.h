#pragma once
// Advertisements: one rewarded advertisement always being prepared, an interstitial for some
// returns from the results, a banner under the coin dialogs, the pause menu and the results.
// Every reward goes through UserChoseToWatchAd; the reward is paid in the per-frame update,
// a frame or more after the service reported it, by the payer its owner registered
// (core/AdRewards.h).
#include <array>
#include <memory>
#include <string>

#include "core/AdRewards.h"
#include "core/Singleton.h"
#include "screens/common/AdRequests.h"

namespace eng {
class Ad;
}

// The advertising unit ids, from the ADSID table (or the test ids of the settings).
class GoogleConst {
public:
    static inline int idIndex = 0;  // alternates the rewarded unit
    static std::string appID();     // rewarded
    static std::string bannerID();
    static std::string interstitialID();
};

class GoogleAdsMgr : public Singleton<GoogleAdsMgr> {
public:
    // One value shared by the three kinds: the last event of any of them.
    enum class AdsState { None = 0, IsLoading = 1, Fail = 2, Success = 3, IsShown = 4, Close = 5, GetReward = 6 };

    GoogleAdsMgr();
    ~GoogleAdsMgr() override;

    AdsState stimulate = AdsState::None;
    ADRewardType aDRewardType = ADRewardType::None;
    int idOrCount = 0;
    bool GetReward = false;
    std::unique_ptr<eng::Ad> rewardedAd;
    std::unique_ptr<eng::Ad> bannerView;
    bool bannerSuccess = false;
    std::unique_ptr<eng::Ad> interstitial;
    bool interstitialReward = false;
    InterstitialRewardType interstitialRewardType = InterstitialRewardType::None;

    // Creates and loads the next rewarded advertisement.
    void InitGoogleAds(bool isFirstLoad);
    void UserChoseToWatchAd(ADRewardType _type, int number);
    void WatchBanner();
    void HideBanner();
    void RequestBanner();
    void PrelodInterstitial();
    void RequestInterstitial(int n);
    // False when none was ready (the caller carries on without it).
    bool WatchInterstitial(InterstitialRewardType _type);

    // The Share-lane step: pays a reward, follows up an interstitial, reacts to the state.
    void AllUpdate(int i, float t2);

    // Reward requests made and rewards paid since launch, and the payments by type (for
    // dumps and tests).
    int requested = 0;
    int viewed = 0;
    std::array<int, kADRewardTypeCount> paidByType{};
    static const char* AdsStateName(AdsState s);

private:
    void Pay();
    std::string pendingLog_;
};
