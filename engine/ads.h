#pragma once
// The advertising service the game treats as an outside SDK: rewarded, banner and interstitial
// advertisements, one object per advertisement, each reporting through its events. A service
// may call the events from its own thread; the game's handlers only set fields. The game
// installs its own house service unless another one is set first.
#include <functional>
#include <memory>
#include <string>

#include "engine/context.h"

namespace eng {

enum class AdKind { Rewarded, Banner, Interstitial };

// Only the events a kind has are ever called (a banner earns no reward).
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> rewardEarned;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};

class Ad {
public:
    virtual ~Ad() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // Banners only.
    virtual void Hide() {}
    virtual void Destroy() {}
};

class AdService {
public:
    virtual ~AdService() = default;
    // A banner is created at the standard size at the bottom of the screen.
    virtual std::unique_ptr<Ad> Create(AdKind kind, const std::string& unitId, AdEvents events) = 0;
    // A service that runs on the game's clock is stepped here once per frame (main thread).
    virtual void Update(float ms) { (void)ms; }
};

class Ads {
public:
    // May be null: nothing installed yet.
    static AdService* service() { return state().service.get(); }
    static void SetService(std::unique_ptr<AdService> s) { state().service = std::move(s); }
    static void Reset() { state().service.reset(); }

    // What the game context owns for this facade (engine/context.h).
    struct State {
        std::unique_ptr<AdService> service;
    };

private:
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng
