#pragma once
// Packed resources by path and type, from the resource roots (engine/resources.h: the overlay
// is searched first); audio clips load through the audio layer (engine/audio/audio_system.h).
// Texts, templates, atlases, textures, materials, meshes and animation clips are cached by
// path; LoadMaterial hands out a fresh copy each time (callers that want one shared copy keep
// it), LoadSharedMaterial the cached one (what renderers hold).
// A missing or malformed resource yields null and an error-level log line naming the path.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/animation.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/res/sprite.h"
#include "engine/res/template.h"

namespace eng {

struct TextAsset {
    std::string path;
    std::string text;
};

// A picture with a JSON index of named rectangles: "Atlas/Common" is Atlas/Common.json,
// {"texture": "Common.png", "sprites": {"zhezhao": [x, y, w, h], ...}}. Headless runs need
// only the index.
class SpriteAtlas : public std::enable_shared_from_this<SpriteAtlas> {
public:
    const std::string& path() const { return path_; }
    const std::string& texturePath() const { return texture_; }
    // The sprite, or null when the atlas has no such name.
    std::shared_ptr<const Sprite> GetSprite(std::string_view name) const;
    std::size_t spriteCount() const { return sprites_.size(); }
    std::vector<std::string> spriteNames() const;

    static std::shared_ptr<SpriteAtlas> FromJson(std::string path, const nlohmann::json& index, const std::string& dir,
                                                 std::string* error);

private:
    std::string path_, texture_;
    std::map<std::string, Sprite, std::less<>> sprites_;
};

class Assets {
public:
    static std::shared_ptr<const TextAsset> LoadText(std::string_view path);
    static std::shared_ptr<const Template> LoadTemplate(std::string_view path, std::string* error = nullptr);
    static std::shared_ptr<const SpriteAtlas> LoadAtlas(std::string_view path, std::string* error = nullptr);
    // "Atlas/Common:zhezhao".
    static std::shared_ptr<const Sprite> LoadSprite(std::string_view ref);
    // "Materials/Red" (engine/render/material.h); its texture must exist too.
    static std::shared_ptr<Material> LoadMaterial(std::string_view path, std::string* error = nullptr);
    static std::shared_ptr<const Material> LoadSharedMaterial(std::string_view path, std::string* error = nullptr);
    // "Textures/x": the path and size only; the renderer loads the pixels.
    static std::shared_ptr<const Texture> LoadTexture(std::string_view path, std::string* error = nullptr);
    // "Meshes/x" (engine/render/mesh.h; built-in shapes come from Meshes::Builtin).
    static std::shared_ptr<const Mesh> LoadMesh(std::string_view path, std::string* error = nullptr);
    // "Animations/x" (engine/render/animation.h).
    static std::shared_ptr<const AnimationClip> LoadAnimationClip(std::string_view path, std::string* error = nullptr);
    // Instantiates a template by path; null (logged) when it cannot be loaded.
    static Node* Instantiate(std::string_view templatePath, Node* parent = nullptr);
    static void ClearCache();
};

}  // namespace eng
