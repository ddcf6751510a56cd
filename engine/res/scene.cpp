/*
 * Loads scenes, which are JSON lists of root templates, and swaps them into the world. Get
 * supplies the parsed scene from the cache or through Read; SwapIn destroys the old scene's roots
 * and builds the new ones. Load does both at once, while LoadAsync queues a SceneLoad that the
 * stepper moves on once a frame, reading in one step and swapping in the next. Scene roots carry a
 * SceneMember tag, so roots made elsewhere survive a swap and are skipped by the searches.
 */
#include "engine/res/scene.h"
#include "engine/context.h"
#include "engine/context_parts.h"

#include <algorithm>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/res/template.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/world.h"

namespace eng {

using nlohmann::json;

namespace {

struct SceneAsset {
    std::vector<std::shared_ptr<const Template>> roots;
};

// Marks a root built by a scene, so unloading finds exactly those.
class SceneMember : public Component {};

std::string ResourcePath(std::string_view name) { return "Scenes/" + std::string(name); }

// All or nothing: one bad root or unknown key fails the scene, and error, which must not be null,
// gets the reason. An empty roots array is valid.
std::shared_ptr<const SceneAsset> Read(std::string_view name, std::string* error) {
    const std::string path = ResourcePath(name);
    auto fail = [&](const std::string& why) -> std::shared_ptr<const SceneAsset> {
        *error = why;
        return nullptr;
    };
    auto file = Resources::Resolve(path, {".json"});
    if (!file) return fail("scene not found: " + path);
    auto text = ReadFile(*file);
    if (!text) return fail("scene \"" + path + "\" (" + file->string() + "): cannot be read");
    json tree;
    try {
        tree = json::parse(*text);
    } catch (const json::parse_error& e) {
        return fail("scene \"" + path + "\" (" + file->string() + "): invalid JSON at byte " + std::to_string(e.byte));
    }
    if (!tree.is_object() || !tree.contains("roots") || !tree["roots"].is_array())
        return fail("scene \"" + path + "\": the file needs a \"roots\" array");
    for (auto it = tree.begin(); it != tree.end(); ++it)
        if (it.key() != "roots") return fail("scene \"" + path + "\": unknown key \"" + it.key() + "\"");
    auto asset = std::make_shared<SceneAsset>();
    for (auto& r : tree["roots"]) {
        std::string why;
        auto t = Template::FromJson(path, std::move(r), &why);
        if (!t) return fail(why);
        asset->roots.push_back(std::move(t));
    }
    return asset;
}

struct State {
    std::unordered_map<std::string, std::shared_ptr<const SceneAsset>> cache;
    std::string active;
    std::vector<std::shared_ptr<SceneLoad>> pending;
};
State& state() { return Context::Current().Get<State>(); }

// Logs the failure itself, so callers need not. A failure is not cached, and a cache hit leaves
// error untouched.
std::shared_ptr<const SceneAsset> Get(std::string_view name, std::string* error) {
    const std::string key(name);
    if (auto it = state().cache.find(key); it != state().cache.end()) return it->second;
    auto a = Read(name, error);
    if (!a) {
        Log::Error(*error);
        return nullptr;
    }
    state().cache[key] = a;
    return a;
}

// Takes an asset that is already parsed, so a broken file is turned down before the running scene
// is destroyed.
void SwapIn(std::string_view name, const SceneAsset& asset) {
    World& w = World::Get();
    // Destroy leaves the hierarchy at once, so walk from the back.
    for (std::size_t i = w.rootCount(); i-- > 0;)
        if (Node* r = w.root(i); r->GetComponent<SceneMember>()) r->Destroy();
    // Set before the roots are built, so code that runs during Instantiate sees the new name. The
    // tag follows afterwards, so ActiveRoots does not find a root until it is built.
    state().active = std::string(name);
    for (const auto& t : asset.roots) {
        Node* n = t->Instantiate(nullptr);
        if (n) n->AddComponent<SceneMember>();
    }
}

}  // namespace

// Forgets the cached, active and pending scenes but leaves their nodes in the world.
void Scenes::Reset() {
    state().cache.clear();
    state().active.clear();
    state().pending.clear();
}

void parts::Scenes(Context& c) {
    c.Reserve<State>("scenes", [](State&) { Scenes::Reset(); });
}

// Steps the asynchronous loads once per frame with the engine's per-frame work.
class SceneStepper : public Updatable {
public:
    void EngineUpdate(float) override {
        auto& pending = state().pending;
        // Goes by index and reads the size afresh, so a load queued during a step, which may
        // reallocate the vector, does not break the loop.
        for (std::size_t i = 0; i < pending.size(); ++i) Scenes::Step(*pending[i]);
        std::erase_if(pending, [](const auto& op) { return op->isDone(); });
        if (pending.empty()) World::Get().RemoveUpdatable(this);
    }
};
static SceneStepper& stepper() {
    static SceneStepper s;
    return s;
}

// A good load takes two calls: the first parses and shows 0.9, the second swaps and shows 1. A
// failed one is done after the first, also with progress 1 but with error_ set, so being done does
// not mean success.
void Scenes::Step(SceneLoad& op) {
    if (op.done_) return;
    if (op.step_ == 0) {
        auto a = Get(op.name_, &op.error_);
        if (!a) {
            op.progress_ = 1;
            op.done_ = true;
            return;
        }
        op.asset_ = a;
        op.progress_ = 0.9f;
        op.step_ = 1;
        return;
    }
    SwapIn(op.name_, *std::static_pointer_cast<const SceneAsset>(op.asset_));
    op.asset_.reset();
    op.progress_ = 1;
    op.done_ = true;
}

// Parses the scene if needed and leaves it cached, without building nodes. Pictures repeated
// across roots are kept; a failed load gives an empty list.
std::vector<std::string> Scenes::Pictures(std::string_view name) {
    std::string error;
    std::vector<std::string> files;
    if (auto a = Get(name, &error))
        for (const auto& root : a->roots) files.insert(files.end(), root->pictures().begin(), root->pictures().end());
    return files;
}

// Does not parse, so a malformed file still counts as existing.
bool Scenes::Exists(std::string_view name) {
    if (state().cache.count(std::string(name))) return true;
    return Resources::Resolve(ResourcePath(name), {".json"}).has_value();
}

bool Scenes::Load(std::string_view name, std::string* error) {
    std::string why;
    auto a = Get(name, &why);
    if (!a) {
        if (error) *error = why;
        return false;
    }
    SwapIn(name, *a);
    return true;
}

// Reads nothing yet: a bad name shows up in the handle after its first step.
std::shared_ptr<SceneLoad> Scenes::LoadAsync(std::string name) {
    auto op = std::make_shared<SceneLoad>();
    op->name_ = std::move(name);
    state().pending.push_back(op);
    World::Get().AddUpdatable(&stepper());
    return op;
}

const std::string& Scenes::ActiveName() { return state().active; }

std::vector<Node*> Scenes::ActiveRoots() {
    std::vector<Node*> out;
    World& w = World::Get();
    for (std::size_t i = 0; i < w.rootCount(); ++i)
        if (Node* r = w.root(i); !r->destroyed() && r->GetComponent<SceneMember>()) out.push_back(r);
    return out;
}

// Depth first, a node before its children, so the first match in that order wins.
static Node* FindDeep(Node* n, std::string_view name) {
    if (n->name() == name) return n;
    for (std::size_t i = 0; i < n->childCount(); ++i)
        if (Node* f = FindDeep(n->child(i), name)) return f;
    return nullptr;
}

// Searches the tagged roots in world order. Whether a node itself is active is not looked at.
Node* Scenes::FindInActive(std::string_view name) {
    World& w = World::Get();
    for (std::size_t i = 0; i < w.rootCount(); ++i)
        if (Node* r = w.root(i); !r->destroyed() && r->GetComponent<SceneMember>())
            if (Node* f = FindDeep(r, name)) return f;
    return nullptr;
}

}  // namespace eng
