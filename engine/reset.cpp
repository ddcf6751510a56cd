#include "engine/reset.h"

#include <vector>

#include "engine/ads.h"
#include "engine/analytics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/net/http.h"
#include "engine/prefs.h"
#include "engine/res/assets.h"
#include "engine/res/scene.h"
#include "engine/tween/tween.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/url_opener.h"
#include "engine/worker.h"
#include "engine/world.h"

namespace eng {

static std::vector<std::function<void()>>& actions() {
    // Created on first use, so static initialisers in other files can register before main.
    static std::vector<std::function<void()>> a;
    return a;
}

void OnReset(std::function<void()> action) { actions().push_back(std::move(action)); }

void ResetAll() {
    // Nodes first (their components may still reach game objects while being destroyed),
    // then the game's own state.
    World::Get().Clear();
    // The engine's caches, in a fixed order, then what registered (the game, and engine parts
    // that register when first used), newest first.
    Workers::Reset();  // first: no worker's commit may reach what the resets below clear
    Scenes::Reset();
    Assets::ClearCache();
    Tweens::Reset();
    Prefs::Reset();
    net::Http::Reset();
    for (auto it = actions().rbegin(); it != actions().rend(); ++it) (*it)();
    FrameLoop::Get().Reset();
    Input::Reset();
    Time::Reset();
    Log::Reset();
    Settings::Reset();
    Random::Reset();
    Platform::Reset();
    Ads::Reset();
    Analytics::Reset();
    Urls::Reset();
    Resources::SetRoots({}, {});
    Storage::Reset();
}

}  // namespace eng
