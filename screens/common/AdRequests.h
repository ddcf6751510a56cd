#pragma once
// What the screens ask of advertising, which sits above them: a rewarded advertisement for a
// reward, the banner, the interstitial. The game's wiring registers the advertising manager
// behind it; with none registered (a test of the screens alone) no advertisement is shown.
#include <optional>

#include "core/AdRewards.h"  // ADRewardType

enum class InterstitialRewardType { None = 0, MainWnd = 1 };

class IAdRequests {
public:
    virtual ~IAdRequests() = default;
    virtual void UserChoseToWatchAd(ADRewardType type, int number) = 0;
    virtual void WatchBanner() = 0;
    virtual void HideBanner() = 0;
    // Design pixels the banner takes at the bottom of the screen now; 0 while none shows.
    virtual float BannerHeight() { return 0; }
    // False when none was ready (the caller carries on without it).
    virtual bool WatchInterstitial(InterstitialRewardType type) = 0;
    // Whether the waiting dialog is fetching an advertisement, when that dialog exists.
    virtual std::optional<bool> AdWaiting() = 0;

    // Kept for the process (the wiring is code, not state).
    static void Register(IAdRequests* ads);
    // The registered advertising, or one that shows nothing.
    static IAdRequests& Get();
};

inline IAdRequests& Ads() { return IAdRequests::Get(); }
