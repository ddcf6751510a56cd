#pragma once
// The only gateway to the analytics service (event part). Prefixed events get "New_" on the
// player's first day, "Old_" later, and the A/B group's text; every space is removed. Events
// are held back until the remote configuration is active, so the group in the prefix is the
// final one, then replayed in order (prefixed ones one per frame).
//
// The layers above plug in through the hooks: the A/B controller (group text, restoring and
// applying groups), the remote configuration (started once the service is ready), and the
// task host that replays the held-back names one per frame.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"

class FireBaseMgr : public Singleton<FireBaseMgr> {
public:
    static constexpr std::size_t kCacheMax = 100;

    std::vector<std::string> logCach;     // held-back prefixed events (names without prefix)
    std::vector<std::string> logCachTwo;  // held-back unprefixed events
    // Set from the service's callbacks, read on the main thread.
    std::atomic<bool> cacheOpen{true};
    std::atomic<bool> ABTest{false};
    std::atomic<bool> Activate{false};
    std::string group;  // not used

    bool IsInit() const { return isInit_; }

    void LoginEvent(const std::string& _logEvent);
    void LogEventNoPrefix(const std::string& _logEvent);
    void LogABTestSuccess(const std::string& str);
    void InitFireBase();
    void AddLogCache(const std::string& str);
    void AddLogCacheTwo(const std::string& str);
    void LogAllCache();
    void LogAllCacheTwo();

    // The remote configuration was fetched and activated: the cache closes, and the next Share
    // tick sends the activation's event and replays the cache. Only sets flags, so the
    // remote fetch may call it from its own thread.
    void RemoteActivated();

    // Every name handed to the service so far, in order (the dump's analytics list).
    const std::vector<std::string>& sent() const { return sent_; }

    // Hooks. groupText: the group part of the prefix ("Base_", "Archive100_"); unset, it is
    // read from the player record. initGroups / applyGroups: restore the stored A/B state at
    // start-up / apply the fetched values once after activation. startRemote: start the remote
    // fetch once the service is ready; unset, the stored groups are final and the cache closes
    // at once. replay: hand names to send one per frame; unset, they go one per Share tick.
    std::function<std::string()> groupText;
    std::function<void()> initGroups;
    std::function<void()> applyGroups;
    std::function<void()> startRemote;
    std::function<void(std::vector<std::string>, std::function<void(const std::string&)>)> replay;

    // The Share-lane tick (registered by InitFireBase).
    void Update();

private:
    void Send(const std::string& name);
    void ServiceChecked(const std::string& result);
    std::string GroupText();
    static void Warn(const std::string& line);

    std::atomic<bool> activatedEvent_{false};
    bool isInit_ = false;
    bool registered_ = false;
    std::vector<std::string> sent_;
    std::vector<std::string> paced_;  // the fallback replay, one per tick
};

// The name without spaces.
std::string StripSpaces(std::string name);
