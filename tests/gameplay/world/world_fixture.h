#pragma once
// A booted game with logging on, for the world's tests: scenes load through the task host on
// the game's own frames.
#include <string>
#include <vector>

#include "data/UserData.h"
#include "engine/log.h"
#include "tests/support/game_fixture.h"

namespace world_test {

inline testing_support::GameOptions Options(std::filesystem::path overlay = {}) {
    testing_support::GameOptions o;
    o.settings = {{"logEnabled", true}};
    o.resourcesOverlay = std::move(overlay);
    return o;
}

// Runs the first frame (start-up's second phase) with the tutorial already done, so no
// tutorial run asks for a scene of its own.
inline void Boot(testing_support::Game& g) {
    UserDataCtrl::Instance().WriteNovice();
    g.Frames(1);
}

// The error lines written since the log had `from` lines.
inline std::vector<std::string> ErrorsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto& h = eng::Log::history();
    for (std::size_t i = from; i < h.size(); ++i)
        if (h[i].level == eng::LogLevel::Error && !testing_support::RemoteFetchLine(h[i].text) &&
            !testing_support::IsAnalyticsStartLine(h[i].text))
            out.push_back(h[i].text);
    return out;
}

}  // namespace world_test
