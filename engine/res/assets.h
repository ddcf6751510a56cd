#pragma once
// Packed resources by path and type, from the resource roots (engine/resources.h: the overlay
// is searched first); audio clips load through the audio layer (engine/audio/audio_system.h).
// Texts, templates, atlases and textures are cached by path;
// a material is read anew on every load (callers that want one shared copy keep it).
// A missing or malformed resource yields null and an error-level log line naming the path.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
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

    static std::shared_ptr<SpriteAtlas> FromJson(std::string path, const nlohmann::json& index, std::string dir, std::string* error);

private:
    std::string path_, texture_;
    std::map<std::string, Sprite, std::less<>> sprites_;
};

// "Materials/Name" is Materials/Name.json: {"shader": "...", "color": [r,g,b,a], "texture": "Textures/x"}.
struct Material {
    std::string name;
    std::string shader = "Unlit";
    Color color{1, 1, 1, 1};
    std::string texture;
};

struct Texture {
    std::string path;
    std::filesystem::path file;
    int width = 0, height = 0;
};

class Assets {
public:
    static std::shared_ptr<const TextAsset> LoadText(std::string_view path);
    static std::shared_ptr<const Template> LoadTemplate(std::string_view path, std::string* error = nullptr);
    static std::shared_ptr<const SpriteAtlas> LoadAtlas(std::string_view path, std::string* error = nullptr);
    // "Atlas/Common:zhezhao".
    static std::shared_ptr<const Sprite> LoadSprite(std::string_view ref);
    static std::shared_ptr<Material> LoadMaterial(std::string_view path, std::string* error = nullptr);
    static std::shared_ptr<const Texture> LoadTexture(std::string_view path);
    // Instantiates a template by path; null (logged) when it cannot be loaded.
    static Node* Instantiate(std::string_view templatePath, Node* parent = nullptr);
    static void ClearCache();
};

}  // namespace eng
