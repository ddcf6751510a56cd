/*
 * Turns JSON node trees into live nodes in two passes that share the same property readers.
 * FromJson walks the tree with CheckNode and CheckComponent, trying each component's properties on
 * a scratch object, and keeps the tree and its picture list only if nothing failed. Instantiate
 * walks the stored tree again with Build, now filling real components, and queues node references
 * in gFixups because a path may name a node that is not built yet. Once the whole tree stands, the
 * queued references are set and the root is activated last.
 */
#include "engine/res/template.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/res/assets.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/world.h"

namespace eng {

using nlohmann::json;

// n numbers that each fit a float (a larger one would make the float undefined).
static bool AllNumbers(const json& v, std::size_t n) {
    // The size test also covers callers that index the array by fixed positions afterwards. Three
    // numbers are refused where two are wanted.
    if (!v.is_array() || v.size() != n) return false;
    for (const auto& x : v)
        if (!JsonNumber<float>(x)) return false;
    return true;
}

// ---- properties ----

PropReader::PropReader(const json& props, const json& treeRoot, Node* instanceRoot)
    : props_(props), treeRoot_(treeRoot), instanceRoot_(instanceRoot) {}

// Notes the key even when it is absent, so that CheckUnused learns what the component understands.
// The result points into the caller's JSON, which must outlive the reader.
const json* PropReader::Take(const char* key) {
    used_.emplace_back(key);
    auto it = props_.find(key);
    return it == props_.end() ? nullptr : &*it;
}

// Reading goes on after a failure, so an apply function needs no error handling of its own. Later
// failures are dropped and the first one is reported.
void PropReader::Fail(const char* key, const std::string& why) {
    if (error_.empty()) error_ = std::string("property \"") + key + "\" " + why;
}

// An absent key or a wrong value leaves out as it was, so the component's own default stands. The
// number, string and vector readers below work the same way.
void PropReader::Bool(const char* key, bool& out) {
    if (const json* v = Take(key)) {
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Fail(key, "must be true or false");
    }
}
void PropReader::Int(const char* key, int& out) {
    if (const json* v = Take(key)) {
        // 2.0 is stored as a floating-point number, so it is refused here although its value is
        // whole.
        if (auto i = v->is_number_integer() ? JsonNumber<int>(*v) : std::nullopt)
            out = *i;
        else
            Fail(key, "must be a whole number");
    }
}
void PropReader::Float(const char* key, float& out) {
    if (const json* v = Take(key)) {
        if (auto f = JsonNumber<float>(*v))
            out = *f;
        else
            Fail(key, "must be a number");
    }
}
void PropReader::String(const char* key, std::string& out) {
    if (const json* v = Take(key)) {
        if (v->is_string())
            out = v->get<std::string>();
        else
            Fail(key, "must be a string");
    }
}

void PropReader::Vector2(const char* key, Vec2& out) {
    if (const json* v = Take(key)) {
        if (AllNumbers(*v, 2))
            out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
        else
            Fail(key, "must be [x, y]");
    }
}
void PropReader::Vector3(const char* key, Vec3& out) {
    if (const json* v = Take(key)) {
        if (AllNumbers(*v, 3))
            out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
        else
            Fail(key, "must be [x, y, z]");
    }
}
void PropReader::Numbers(const char* key, float* out, std::size_t n) {
    const json* v = Take(key);
    if (!v) return;
    // All the values are checked before the first is written, so out is never half filled. It must
    // have room for n floats.
    if (!AllNumbers(*v, n)) {
        Fail(key, "must be an array of " + std::to_string(n) + " numbers");
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = (*v)[i].get<float>();
}

void PropReader::Colour(const char* key, Color& out) {
    const json* v = Take(key);
    if (!v) return;
    if (AllNumbers(*v, 4)) {
        out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>()};
        return;
    }
    if (v->is_string()) {
        // Parsed into a local so that a failed parse cannot disturb out.
        Color c;
        if (ParseHexColor(v->get<std::string>(), &c)) {
            out = c;
            return;
        }
    }
    Fail(key, "must be [r, g, b, a] or \"#RRGGBB\"");
}

void PropReader::SpriteRef(const char* key, std::shared_ptr<const Sprite>& out) {
    const json* v = Take(key);
    if (!v) return;
    // An explicit null clears the sprite, while an absent key keeps the one already there.
    if (v->is_null()) {
        out.reset();
        return;
    }
    // Only the colon is looked for here; whether the atlas and the sprite exist is left to the
    // loader.
    if (!v->is_string() || v->get<std::string>().find(':') == std::string::npos) {
        Fail(key, "must be \"AtlasPath:spriteName\"");
        return;
    }
    out = Assets::LoadSprite(v->get<std::string>());
    // pictures_ is set only by CheckComponent. The readers made in Build leave it null, so
    // instantiating gathers nothing.
    if (out && pictures_ && !out->texturePath.empty()) pictures_->push_back(out->texturePath);
    if (!out) {
        // Logged by the loader; the picture shows a placeholder instead of nothing.
        auto placeholder = std::make_shared<Sprite>();
        // The whole "atlas:sprite" text becomes the name, which shows what was asked for.
        placeholder->name = v->get<std::string>();
        placeholder->missing = true;
        out = std::move(placeholder);
    }
}

// The named template is loaded while this one is being checked, so its failure is reported as an
// error of this property. Null is not accepted here, unlike for sprites and materials.
void PropReader::TemplateRef(const char* key, std::shared_ptr<const Template>& out) {
    const json* v = Take(key);
    if (!v) return;
    if (!v->is_string()) {
        Fail(key, "must be a template path");
        return;
    }
    std::string err;
    out = Assets::LoadTemplate(v->get<std::string>(), &err);
    if (!out) Fail(key, "names a template that cannot be loaded: " + err);
    // The named template's list already includes those of the templates it names, so copying one
    // level is enough. Repeats are removed in FromJson.
    if (out && pictures_) pictures_->insert(pictures_->end(), out->pictures().begin(), out->pictures().end());
}

void PropReader::MaterialRef(const char* key, std::shared_ptr<const Material>& out) {
    const json* v = Take(key);
    if (!v) return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    if (!v->is_string()) {
        Fail(key, "must be a material name");
        return;
    }
    std::string err;
    out = Assets::LoadSharedMaterial(MaterialPath(v->get<std::string>()), &err);
    if (!out) Fail(key, "names a material that cannot be loaded: " + err);
    if (out && out->mainTexture && pictures_) pictures_->push_back(out->mainTexture->file.string());
}

// Walks the JSON rather than live nodes, so paths can be checked before anything is built. For
// "Panel/Row" cur moves from the root to its child Panel, then to Panel's child Row. The first
// child of a given name wins, and an empty path gives the root.
static const json* FindInTree(const json& root, std::string_view path) {
    const json* cur = &root;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const json* next = nullptr;
        if (auto ch = cur->find("children"); ch != cur->end() && ch->is_array())
            for (const auto& c : *ch)
                if (c.is_object() && c.value("name", "") == part) {
                    next = &c;
                    break;
                }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur;
}

namespace {
// A node reference waiting for its tree: the path from the template's root and the callback that
// stores the node found.
struct Fixup {
    std::string path;
    std::function<void(Node*)> set;
};
std::vector<Fixup>* gFixups = nullptr;  // set while a tree is being built
}  // namespace

// In the checking pass instanceRoot_ is null, so the path is only looked up in the JSON and set is
// thrown away uncalled. That matters because set may hold a reference into the scratch component,
// as the one from ComponentRef does.
void PropReader::NodeRef(const char* key, std::function<void(Node*)> set) {
    const json* v = Take(key);
    if (!v) return;
    // For null the callback is never run, so the target keeps its default.
    if (v->is_null()) return;
    if (!v->is_string()) {
        Fail(key, "must be a node path");
        return;
    }
    const std::string path = v->get<std::string>();
    if (!FindInTree(treeRoot_, path)) {
        Fail(key, "names no node \"" + path + "\" of this template");
        return;
    }
    if (instanceRoot_ && gFixups) gFixups->push_back({path, std::move(set)});
}

// Must run after the apply function, since it compares the keys present with those that went
// through Take. Has does not count as asking for a key. An error already recorded is kept.
void PropReader::CheckUnused() {
    for (auto it = props_.begin(); it != props_.end(); ++it) {
        // These two are read straight from the JSON by CheckComponent and Build, so they never
        // reach used_.
        if (it.key() == "type" || it.key() == "enabled") continue;
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) {
            if (error_.empty()) error_ = "unknown property \"" + it.key() + "\"";
            return;
        }
    }
}

// ---- registry ----

static std::map<std::string, ComponentRegistry::Entry, std::less<>>& Entries() {
    // Created on the first call, so types can be registered from static initialisers in any order.
    // std::less<> lets Find search by string_view without building a string.
    static std::map<std::string, ComponentRegistry::Entry, std::less<>> m;
    return m;
}

// Registering a name again replaces its earlier entry.
void ComponentRegistry::Register(const std::string& name, Create create, Apply apply) {
    Entries()[name] = {std::move(create), std::move(apply)};
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    // The initialiser runs once, on the first lookup. The registering function must not call Find,
    // which would enter this initialiser again before it has finished.
    static const bool engineOnes = (RegisterEngineComponents(), true);
    (void)engineOnes;
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : &it->second;
}

// ---- checking ----

namespace {

// Runs before the node has been checked, so it assumes nothing about its shape. A nameless child
// of "Row" is shown as "Row/?".
std::string NodeLabel(const std::string& parentPath, const json& node) {
    const std::string name = node.is_object() && node.contains("name") && node["name"].is_string()
                                 ? node["name"].get<std::string>()
                                 : std::string("?");
    return parentPath.empty() ? name : parentPath + "/" + name;
}

// Uses the same create and apply functions as Build, so the rules for a property live in one
// place. An apply function must therefore ask for each key it supports on every run, or a file
// that uses the key is refused here.
bool CheckComponent(const json& c, const json& root, std::vector<std::string>* pictures, std::string* why) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        *why = "a component is an object with a \"type\"";
        return false;
    }
    const std::string type = c["type"].get<std::string>();
    const auto* e = ComponentRegistry::Find(type);
    if (!e) {
        *why = "unknown component \"" + type + "\"";
        return false;
    }
    if (c.contains("enabled") && !c["enabled"].is_boolean()) {
        *why = type + ": property \"enabled\" must be true or false";
        return false;
    }
    // Read the properties into a scratch component with no node: no side effects.
    std::unique_ptr<Component> scratch = e->create();
    PropReader r(c, root, nullptr);
    r.CollectPictures(pictures);
    e->apply(*scratch, r);
    r.CheckUnused();
    if (!r.ok()) {
        *why = type + ": " + r.error();
        return false;
    }
    return true;
}

// Goes depth first and stops at the first fault. Each call overwrites where on entry, so after a
// failure it still names the node at fault.
bool CheckNode(const json& n, const json& root, const std::string& parentPath, std::vector<std::string>* pictures,
               std::string* where, std::string* why) {
    *where = NodeLabel(parentPath, n);
    if (!n.is_object()) {
        *why = "a node is a JSON object";
        return false;
    }
    if (!n.contains("name") || !n["name"].is_string() || n["name"].get<std::string>().empty()) {
        *why = "a node needs a non-empty \"name\"";
        return false;
    }
    // A new node key has to be added here as well as in Build, or files that use it are refused.
    static const char* keys[] = {"name", "active", "layer", "position", "rotation", "scale", "components", "children"};
    for (auto it = n.begin(); it != n.end(); ++it)
        if (std::none_of(std::begin(keys), std::end(keys), [&](const char* k) { return it.key() == k; })) {
            *why = "unknown key \"" + it.key() + "\"";
            return false;
        }
    if (n.contains("active") && !n["active"].is_boolean()) {
        *why = "\"active\" must be true or false";
        return false;
    }
    if (n.contains("layer")) {
        const json& l = n["layer"];
        // A number too big for an int becomes -1 through value_or and fails the range test, so
        // get<int> is not reached for it. 31 passes and 32 does not.
        const bool good = (l.is_string() && World::Get().NameToLayer(l.get<std::string>()) >= 0) ||
                          (l.is_number_integer() && JsonNumber<int>(l).value_or(-1) >= 0 && l.get<int>() < 32);
        if (!good) {
            *why = "\"layer\" must name a defined layer (or be 0..31)";
            return false;
        }
    }
    for (const char* k : {"position", "rotation", "scale"})
        if (n.contains(k) && !AllNumbers(n[k], 3)) {
            *why = std::string("\"") + k + "\" must be [x, y, z]";
            return false;
        }
    if (n.contains("components")) {
        if (!n["components"].is_array()) {
            *why = "\"components\" must be an array";
            return false;
        }
        for (const auto& c : n["components"])
            if (!CheckComponent(c, root, pictures, why)) return false;
    }
    if (n.contains("children")) {
        if (!n["children"].is_array()) {
            *why = "\"children\" must be an array";
            return false;
        }
        // Copied because the recursive calls overwrite where. Without the copy, the second child B
        // of Row would be labelled "Row/A/B" instead of "Row/B".
        const std::string self = *where;
        for (const auto& ch : n["children"])
            if (!CheckNode(ch, root, self, pictures, where, why)) return false;
    }
    return true;
}

Vec3 V3(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

// Makes the node, then its components, then its children, relying on CheckNode for the shape of
// the JSON. On failure it returns null and leaves the nodes made so far for Instantiate to
// destroy.
Node* Build(const json& n, Node* parent, const json& root, Node** instanceRoot, bool isRoot, std::string* why) {
    Node* node = Node::Create(n["name"].get<std::string>(), parent);
    // Handed out before any component is read, because the root's own components need it too: with
    // a null instance root NodeRef would drop their references.
    if (isRoot) *instanceRoot = node;
    // The root stays inactive until every reference is set, so components are enabled last.
    node->SetActive(isRoot ? false : n.value("active", true));
    if (n.contains("layer")) {
        const json& l = n["layer"];
        node->set_layer(l.is_string() ? World::Get().NameToLayer(l.get<std::string>()) : l.get<int>());
    }
    if (n.contains("position")) node->set_localPosition(V3(n["position"]));
    if (n.contains("rotation")) node->set_localEulerAngles(V3(n["rotation"]));
    if (n.contains("scale")) node->set_localScale(V3(n["scale"]));
    if (n.contains("components"))
        for (const auto& c : n["components"]) {
            const auto* e = ComponentRegistry::Find(c["type"].get<std::string>());
            if (!e) {
                *why = "unknown component \"" + c["type"].get<std::string>() + "\"";
                return nullptr;
            }
            std::unique_ptr<Component> comp = e->create();
            // Set before the component joins the node, so that it is added in its final state.
            comp->set_enabled(c.value("enabled", true));
            Component* raw = node->AddComponent(std::move(comp));
            PropReader r(c, root, *instanceRoot);
            // Here the component already belongs to a node, while in CheckComponent it has none,
            // so an apply function must work in both cases.
            e->apply(*raw, r);
            if (!r.ok()) {
                *why = r.error();
                return nullptr;
            }
            // A rect with neither an anchored position nor a node position sits at its anchors,
            // also where the parent's pivot is off its centre (a row pinned by its top edge).
            if (auto* rt = dynamic_cast<RectTransform*>(raw);
                rt && !c.contains("anchoredPosition") && !n.contains("position"))
                rt->set_anchoredPosition({});
        }
    if (n.contains("children"))
        for (const auto& ch : n["children"])
            if (!Build(ch, node, root, instanceRoot, false, why)) return nullptr;
    return node;
}

}  // namespace

// Errors read like: template "UI/Row": node "Row/Icon": RectTransform: unknown property
// "sizeDleta". The error pointer may be null.
std::shared_ptr<const Template> Template::FromJson(std::string path, json tree, std::string* error) {
    std::string where, why;
    std::vector<std::string> pictures;
    if (!CheckNode(tree, tree, "", &pictures, &where, &why)) {
        if (error) *error = "template \"" + path + "\": node \"" + where + "\": " + why;
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->path_ = std::move(path);
    t->tree_ = std::move(tree);
    // std::unique removes only equal neighbours, so the list must be sorted first. It ends up in
    // path order, not in order of use.
    std::sort(pictures.begin(), pictures.end());
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    t->pictures_ = std::move(pictures);
    return t;
}

Node* Template::Instantiate(Node* parent, std::string* error) const {
    std::vector<Fixup> fixups;
    // A build may start another one, for instance from an apply function. Saving the outer list
    // keeps each tree's references apart, since a path only makes sense from its own root. The
    // pointer is a plain global, so trees must not be built on two threads at once.
    std::vector<Fixup>* outer = gFixups;
    gFixups = &fixups;
    Node* root = nullptr;
    std::string why;
    Node* built = Build(tree_, parent, tree_, &root, true, &why);
    gFixups = outer;
    if (!built) {
        // Build sets root as soon as the top node exists, so a tree that failed halfway can still
        // be removed. The queued references go unused.
        if (root) root->Destroy();
        const std::string msg = "template \"" + path_ + "\": " + why;
        Log::Alert(LogLevel::Error, msg);  // a broken packed file: someone must mend it
        if (error) *error = msg;
        return nullptr;
    }
    // Runs while the root is still inactive, so the references are in place before its components
    // become active.
    for (auto& f : fixups) f.set(f.path.empty() ? root : root->Find(f.path));
    root->SetActive(tree_.value("active", true));
    return root;
}

}  // namespace eng
