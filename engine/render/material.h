#pragma once
// Materials and textures. A material "Materials/<name>" is Materials/<name>.json:
//   {"shader": "Unlit"|"Lit"|"Additive"|"Transparent", "color": [r,g,b,a], "texture": "Textures/x",
//    "emission": 0, "renderQueue": 2000}
// A texture "Textures/<path>" is a PNG; headless runs need only its path and size, so the
// pixels are left to the renderer to load from `file`.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace eng {

struct Texture {
    std::string path;            // resource path, "Textures/Scene1/Wall_T1"
    std::filesystem::path file;  // the picture on disk
    int width = 0, height = 0;   // from the PNG header; 0 when unknown
};

enum class ShaderKind { Unlit, Lit, Additive, Transparent };

struct Material {
    std::string name;  // the file name, "Red"
    std::string path;  // resource path, "Materials/Red"
    std::string shader = "Unlit";
    ShaderKind kind = ShaderKind::Unlit;
    Color color{1, 1, 1, 1};
    std::string texture;                         // resource path of the main texture, or empty
    std::shared_ptr<const Texture> mainTexture;  // resolved when loaded
    float emission = 0;
    int renderQueue = 2000;  // drawn in ascending order; transparent and additive ones default to 3000

    bool blended() const { return kind == ShaderKind::Additive || kind == ShaderKind::Transparent; }

    // Parses a material file (without resolving its texture); false with the reason.
    bool Parse(const nlohmann::json& j, std::string* why);
};

// "Red" -> "Materials/Red"; a path already under "Materials/" stays as it is.
std::string MaterialPath(std::string_view name);

// Per-renderer overrides of material properties, so renderers sharing one material can show
// different textures or colours. Names as in shaders: "_MainTex", "_Color".
class MaterialPropertyBlock {
public:
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> t);
    void SetColor(std::string_view name, Color c);
    // Null / false when not set.
    std::shared_ptr<const Texture> GetTexture(std::string_view name) const;
    bool GetColor(std::string_view name, Color* out) const;
    bool isEmpty() const { return textures_.empty() && colors_.empty(); }
    void Clear();

private:
    std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> textures_;
    std::vector<std::pair<std::string, Color>> colors_;
};

}  // namespace eng
