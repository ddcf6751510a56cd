#pragma once
// The analytics service the game treats as an outside SDK: a dependency check, then events
// logged by name. A service may complete the check on its own thread; the game's handler only
// sets flags. Until a service is installed there is none, and events stay with the game.
#include <functional>
#include <memory>
#include <string>

#include "engine/context.h"

namespace eng {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Calls done once with "available" when events can be logged, else the reason.
    virtual void CheckDependencies(std::function<void(const std::string& result)> done) = 0;
    // Logs one event under exactly this name.
    virtual void LogEvent(const std::string& name) = 0;
};

class Analytics {
public:
    // May be null: nothing installed.
    static AnalyticsService* service() { return state().service.get(); }
    static void SetService(std::unique_ptr<AnalyticsService> s) { state().service = std::move(s); }
    static void Reset() { state().service.reset(); }

    // What the game context owns for this facade (engine/context.h).
    struct State {
        std::unique_ptr<AnalyticsService> service;
    };

private:
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng
