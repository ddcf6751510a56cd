/*
 * Holds the one pointer through which screens reach advertising; it starts at a do-nothing
 * implementation, and Register(nullptr) puts that back, so Get has an object to return.
 */
#include "screens/common/AdRequests.h"

namespace {

class NoAds final : public IAdRequests {
public:
    void UserChoseToWatchAd(ADRewardType, int) override {}
    void WatchBanner() override {}
    void HideBanner() override {}
    bool WatchInterstitial(InterstitialRewardType) override { return false; }
    std::optional<bool> AdWaiting() override { return std::nullopt; }
};

NoAds gNone;
IAdRequests* gAds = &gNone;

}  // namespace

void IAdRequests::Register(IAdRequests* ads) { gAds = ads ? ads : &gNone; }

IAdRequests& IAdRequests::Get() { return *gAds; }
