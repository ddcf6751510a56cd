/*
 * Simulates an advertisement that loads after a short delay and is watched to the end. Each one
 * shares a State with the delayed calls it schedules, so a call that comes due after its
 * destruction finds alive false and does nothing. A full-screen Show spends the load, so the next
 * one needs another Load.
 */
#include "services/FilledAds.h"

#include <memory>

#include "music/IEnumeratorMgr.h"

namespace {
constexpr double kDelay = 0.05;  // s

struct State {
    bool alive = true, loaded = false;
    eng::AdEvents ev;
};

// Later, unless the advertisement was destroyed meanwhile.
void Later(const std::shared_ptr<State>& st, std::function<void(State&)> f) {
    // The closure holds its own reference to the state, so alive can still be read once the
    // FilledAd is gone. Without an IEnumeratorMgr the call is dropped and its event does not
    // arrive.
    auto run = [st, f = std::move(f)] {
        if (st->alive) f(*st);
    };
    if (IEnumeratorMgr::Instance) IEnumeratorMgr::Instance->InvokeCall(kDelay, run);
}

class FilledAd : public eng::Ad {
public:
    FilledAd(eng::AdKind kind, eng::AdEvents ev) : kind_(kind), st_(std::make_shared<State>()) {
        st_->ev = std::move(ev);
    }
    ~FilledAd() override { st_->alive = false; }
    void Load() override {
        Later(st_, [](State& s) {
            s.loaded = true;
            if (s.ev.loaded) s.ev.loaded();
        });
    }
    bool IsLoaded() const override { return st_->loaded; }
    void Show() override {
        if (!st_->loaded) {
            if (st_->ev.failedToShow) st_->ev.failedToShow("not loaded");
            return;
        }
        if (kind_ == eng::AdKind::Banner) return;  // a banner just stays up
        // Cleared before the delay, so a second Show in between reports "not loaded" and cannot
        // earn a second reward.
        st_->loaded = false;
        const bool rewarded = kind_ == eng::AdKind::Rewarded;
        Later(st_, [rewarded](State& s) {
            // Copies: a handler may destroy this advertisement (a closed one is replaced).
            const eng::AdEvents ev = s.ev;
            if (ev.opening) ev.opening();
            if (rewarded && ev.rewardEarned) ev.rewardEarned();
            if (ev.closed) ev.closed();
        });
    }

private:
    eng::AdKind kind_;
    std::shared_ptr<State> st_;
};
}  // namespace

std::unique_ptr<eng::Ad> FilledAdService::Create(eng::AdKind kind, const std::string&, eng::AdEvents events) {
    return std::make_unique<FilledAd>(kind, std::move(events));
}
