#pragma once
// Templates: JSON node trees with components, instantiated into the scene. A template file is
// one node object:
//   {"name": "Row", "active": true, "layer": "UI", "position": [0,0,0], "rotation": [0,0,0],
//    "scale": [1,1,1], "components": [{"type": "RectTransform", "sizeDelta": [600, 164]}, ...],
//    "children": [ ...nodes... ]}
// Component types come from a registry by name; game code registers its own. A template is
// checked whole when it is loaded (tree shape, component types, every property and every
// node reference), so a bad file is refused with an error naming the file and the node and
// never builds half a tree. Node references are paths from the template's root ("" is the root).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/res/sprite.h"

namespace eng {

class Template;

// Reads one component's properties; records the first error. Keys it was not asked about are
// errors too (a typo must not pass silently).
class PropReader {
public:
    PropReader(const nlohmann::json& props, const nlohmann::json& treeRoot, Node* instanceRoot);
    void Bool(const char* key, bool& out);
    void Int(const char* key, int& out);
    void Float(const char* key, float& out);
    void String(const char* key, std::string& out);
    void Vector2(const char* key, Vec2& out);
    void Vector3(const char* key, Vec3& out);
    void Colour(const char* key, Color& out);
    void Numbers(const char* key, float* out, std::size_t n);  // [r, g, b, a] in 0..1 or "#RRGGBB[AA]"
    template <class E>
    void Enum(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        const nlohmann::json* v = Take(key);
        if (!v) return;
        if (v->is_string())
            for (const auto& [n, e] : names)
                if (*v == n) {
                    out = e;
                    return;
                }
        Fail(key, "is not one of the allowed names");
    }
    // "Atlas/Common:zhezhao"; a missing atlas or sprite gives a placeholder sprite marked missing
    // (logged, not an error).
    void SpriteRef(const char* key, std::shared_ptr<const Sprite>& out);
    void TemplateRef(const char* key, std::shared_ptr<const Template>& out);
    // A node of this template by path; `set` runs once the whole tree exists.
    void NodeRef(const char* key, std::function<void(Node*)> set);
    template <class T>
    void ComponentRef(const char* key, T*& out) {
        NodeRef(key, [&out](Node* n) { out = n ? n->GetComponent<T>() : nullptr; });
    }

    // The raw value, for properties with a shape of their own (null when absent).
    const nlohmann::json* Json(const char* key) { return Take(key); }
    // A material by name ("Red" or "Materials/Red"); a missing one is an error.
    void MaterialRef(const char* key, std::shared_ptr<const Material>& out);

    bool Has(const char* key) const { return props_.contains(key); }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Called by the loader after the component's reader ran.
    void CheckUnused();
    void Fail(const char* key, const std::string& why);
    // The loader's check gathers the picture files the properties name here (null: not asked).
    void CollectPictures(std::vector<std::string>* files) { pictures_ = files; }

private:
    const nlohmann::json* Take(const char* key);
    const nlohmann::json& props_;
    const nlohmann::json& treeRoot_;
    Node* instanceRoot_;
    std::vector<std::string> used_;
    std::vector<std::string>* pictures_ = nullptr;
    std::string error_;
};

class ComponentRegistry {
public:
    using Create = std::function<std::unique_ptr<Component>()>;
    using Apply = std::function<void(Component&, PropReader&)>;
    struct Entry {
        Create create;
        Apply apply;
    };
    static void Register(const std::string& name, Create create, Apply apply);
    template <class T>
    static void Register(const std::string& name, std::function<void(T&, PropReader&)> apply) {
        Register(
            name, [] { return std::make_unique<T>(); },
            [apply](Component& c, PropReader& r) {
                if (apply) apply(static_cast<T&>(c), r);
            });
    }
    static const Entry* Find(std::string_view name);
};

class Template {
public:
    // Parses and checks a template; null with an error naming the file and the node.
    static std::shared_ptr<const Template> FromJson(std::string path, nlohmann::json tree, std::string* error);
    const std::string& path() const { return path_; }
    const nlohmann::json& tree() const { return tree_; }
    // The picture files its components name (sprites' atlases, materials' textures, those of
    // the templates it names), each once: what a renderer can make ready before it is built.
    const std::vector<std::string>& pictures() const { return pictures_; }
    // Builds the tree under parent (null: a new root). Null (and an error) only when the
    // game's registry changed since the template was checked.
    Node* Instantiate(Node* parent = nullptr, std::string* error = nullptr) const;

private:
    std::string path_;
    nlohmann::json tree_;
    std::vector<std::string> pictures_;
};

// Registers the engine's own component types (done on first use of the registry).
void RegisterEngineComponents();
// The world components of engine/render (meshes, particles, lines, animation).
void RegisterRenderComponents();

}  // namespace eng
