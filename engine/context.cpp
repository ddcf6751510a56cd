#include "engine/context.h"

#include <atomic>

#include "engine/ads.h"
#include "engine/analytics.h"
#include "engine/context_parts.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/net/http.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/typename.h"
#include "engine/url_opener.h"
#include "engine/worker.h"
#include "engine/world.h"

namespace eng {

namespace {

// The live context. A plain pointer, never destroyed at exit: nodes and single instances
// torn down at exit might still reach one another in whatever order static objects go, so
// the process ends with them in place, as it always has.
Context* g_live = nullptr;
std::vector<Context::Part>& GameParts() {
    static std::vector<Context::Part> parts;
    return parts;
}
std::vector<std::string>& TeardownLog() {
    static std::vector<std::string> log;
    return log;
}

// A part whose state stays where the facade keeps it: undoing it is the facade's reset.
Context::Part Reset(std::string name, void (*reset)()) { return {std::move(name), {}, reset}; }

// A part that owns the facade's state, made at once (workers may read it).
template <class State>
Context::Part Own(std::string name) {
    return {name,
            [name](Context& c) {
                c.Reserve<State>(name);
                c.Get<State>();
            },
            {}};
}

}  // namespace

std::size_t Context::NextTypeId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

std::string Context::TypeNameOf(const std::type_info& t) { return TypeName(t); }

Context::Context() {
    // Every type's slot from the start: the table never changes size under a reader on
    // another thread (a worker reading the log's or the storage's state).
    objects_.assign(kSlots, nullptr);
    reserved_.assign(kSlots, false);
}

Context::~Context() = default;  // Teardown has undone it

Context& Context::Current() {
    if (!g_live) {
        g_live = new Context();
        g_live->Build();
    }
    return *g_live;
}

bool Context::Live() { return g_live != nullptr; }

void Context::Teardown() {
    if (!g_live) return;
    // Taken off first: what the teardown runs must not find this context half undone as the
    // live one (a read then builds the next, which Rebuild would build anyway).
    Context* old = g_live;
    old->Undo();
    g_live = nullptr;
    delete old;
}

void Context::Rebuild() {
    // Built first when nothing has used it yet: tearing down is also what clears the state the
    // facades keep themselves.
    Current();
    Teardown();
    Current();
}

void Context::Push(std::string name, std::function<void()> undo) {
    target_->push_back({std::move(name), std::move(undo)});
}

std::vector<std::string> Context::BuildOrder() const {
    std::vector<std::string> names;
    for (const Entry& e : entries_) {
        names.push_back(e.name);
        if (e.name == "game")
            for (const Entry& g : game_) names.push_back("game/" + g.name);
    }
    return names;
}

const std::vector<std::string>& Context::LastTeardownOrder() { return TeardownLog(); }

// The declared order, bottom-up: what the process stands on first (storage, resources,
// settings, the log, input, the frame loop), then the game, then the session's engine caches,
// which teardown clears first. The world goes first of all: components being destroyed may
// still reach the game's objects.
void Context::Build() {
    const std::vector<Part> engineBase = {
        Own<Storage::State>("storage"),
        Own<Resources::State>("resources"),
        Own<Urls::State>("urls"),
        Own<Analytics::State>("analytics"),
        Own<Ads::State>("ads"),
        Own<Platform::State>("platform"),
        Own<Random::State>("random"),
        Own<Settings::State>("settings"),
        {"log",
         [](Context& c) {
             // An open log file is closed with its part.
             c.Reserve<Log::State>("log", [](Log::State&) { Log::CloseFile(); });
             c.Get<Log::State>();
         },
         {}},
        Reset("time", &Time::Reset),
        {"input", &parts::Input, {}},
        {"frame loop", {}, [] { FrameLoop::Get().Reset(); }},
    };
    const std::vector<Part> engineSession = {
        {"audio", &parts::Audio, {}},
        {"particle seeds", &parts::ParticleSeeds, {}},
        {"meshes", &parts::Meshes, {}},
        Reset("http", &net::Http::Reset),
        {"prefs", &parts::Prefs, {}},
        {"tweens", &parts::Tweens, {}},
        {"assets", &parts::Assets, {}},
        {"scenes", &parts::Scenes, {}},
        // First to go: no worker's commit may reach what the parts below it clear.
        Reset("workers", &Workers::Reset),
        {"world", [](Context& c) { c.Reserve<World>("world", [](World& w) { w.Clear(); }); }, {}},
    };
    for (const Part& p : engineBase) BuildPart(p);
    Push("game", [this] {
        // The game's parts, newest first; what their undoing makes is undone in turn.
        while (!game_.empty()) {
            Entry e = std::move(game_.back());
            game_.pop_back();
            if (e.undo) e.undo();
            TeardownLog().push_back("game/" + e.name);
        }
    });
    for (const Part& p : GameParts()) BuildGamePart(p);
    for (const Part& p : engineSession) BuildPart(p);
}

void Context::BuildPart(const Part& p) {
    const std::size_t before = target_->size();
    if (p.build) p.build(*this);
    // A part that reserved its slot is in the order already.
    if (target_->size() == before || p.teardown) Push(p.name, p.teardown);
}

void Context::BuildGamePart(const Part& p) {
    target_ = &game_;
    BuildPart(p);
    target_ = &entries_;
}

void Context::Undo() {
    TeardownLog().clear();
    // Newest first; what the undoing makes (a slot asked for again) is undone in turn.
    while (!entries_.empty()) {
        Entry e = std::move(entries_.back());
        entries_.pop_back();
        if (e.undo) e.undo();
        TeardownLog().push_back(e.name);
    }
}

void SetGameParts(std::vector<Context::Part> parts) {
    GameParts() = std::move(parts);
    // A context built before the game was wired (the launcher reads its options first) gets
    // the game's parts now, at their place in the order.
    if (Context::Live())
        for (const Context::Part& p : GameParts()) Context::Current().BuildGamePart(p);
}

}  // namespace eng
