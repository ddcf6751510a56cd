#pragma once
// Our own advertising service: house advertisements for our songs. A rewarded or interstitial
// advertisement is a full-screen page with a song's cover, title and preview and a countdown;
// the close button appears when the countdown ends, and closing a rewarded one then earns its
// reward. Closing early (the back key) earns nothing. The banner is a strip at the bottom of the
// screen. Settings drive every path: adsFillPercent (0..100, the share of loads that fill),
// adsLoadMs (how long a load takes, game time) and adsSeconds (the countdown).
// Events are delivered from the service's own step, one frame or more after the call that
// caused them, never from inside that call.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/node_ref.h"
#include "engine/random.h"

namespace eng {
class Node;
class Text;
}  // namespace eng

class HouseAdService : public eng::AdService {
public:
    static constexpr const char* kNoFill = "no advertisement available";
    static constexpr const char* kNotLoaded = "the advertisement is not loaded";
    struct Config {
        int fillPercent = 100;
        int loadMs = 600;
        int seconds = 15;
        // From the settings; a value out of range keeps its default with one warning.
        static Config FromSettings();
    };
    struct Counts {
        std::array<int, 3> loads{}, fills{}, noFills{}, shows{};  // by eng::AdKind
        int rewardsEarned = 0;
        int earlyCloses = 0;
    };

    HouseAdService();
    ~HouseAdService() override;
    std::unique_ptr<eng::Ad> Create(eng::AdKind kind, const std::string& unitId, eng::AdEvents events) override;
    void Update(float ms) override;

    // The installed service when it is ours, else null.
    static HouseAdService* Installed();
    const Counts& counts() const { return counts_; }
    // "Rewarded", "Interstitial" or "" for the full-screen page; and whether the banner shows.
    std::string showing() const;
    bool bannerShown() const;
    // Design pixels the shown banner's strip takes at the bottom; 0 when none shows.
    float bannerHeight() const;
    int songShown() const { return pageSong_; }
    // Seconds left on the page's countdown (0 once the close button shows).
    float secondsLeft() const;
    // The page's nodes, for taps and tests: "HouseAd/Close" under the top-most dialog root.
    eng::Node* page() const { return page_.get(); }

    struct Slot;

private:
    friend class HouseAd;
    void Load(const std::shared_ptr<Slot>& slot);
    void Show(const std::shared_ptr<Slot>& slot);
    void Hide(const std::shared_ptr<Slot>& slot);
    void Forget(const std::shared_ptr<Slot>& slot);
    void Queue(const std::shared_ptr<Slot>& slot, std::function<void(eng::AdEvents&)> call);
    void OpenPage(const std::shared_ptr<Slot>& slot);
    void ClosePage(bool early);
    void CountDown(float ms);
    void BuildBanner(const std::shared_ptr<Slot>& slot);
    int PickSong();

    std::vector<std::shared_ptr<Slot>> slots_;
    struct Pending {
        std::weak_ptr<Slot> slot;
        std::function<void(eng::AdEvents&)> call;
    };
    std::deque<Pending> events_;
    std::shared_ptr<Slot> showing_;
    // The nodes belong to the world, which may go first (a reset, the end of the program).
    eng::NodeRef page_;
    eng::NodeRef closeBtn_;
    float left_ = 0;
    int pageSong_ = 0;
    eng::NodeRef banner_;
    std::shared_ptr<Slot> bannerSlot_;
    eng::RandomStream fill_;
    eng::RandomStream songs_;
    Counts counts_;
};
