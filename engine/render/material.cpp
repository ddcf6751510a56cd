/*
 * Reads material JSON into Material fields and holds the overrides that a single renderer lays
 * over them. Parse goes through the object's keys once, checks each value's type and stores it
 * directly, and settles the default draw order after the last key. MaterialPropertyBlock keeps
 * textures and colours in two separate lists searched by name.
 */
#include "engine/render/material.h"

#include <algorithm>

namespace eng {

using nlohmann::json;

namespace {
bool ColorOf(const json& c, Color* out) {
    // The output is written only after all four entries prove to be numbers. Their range is not
    // checked, so values above 1 pass through.
    if (!c.is_array() || c.size() != 4) return false;
    for (const auto& x : c)
        if (!x.is_number()) return false;
    *out = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
    return true;
}
}  // namespace

// Keys that are absent leave their fields as they were, so defaults come from a fresh Material. On
// failure the fields read before the fault are already changed, and why is written without a null
// check, so it must point to a string.
bool Material::Parse(const json& j, std::string* why) {
    if (!j.is_object()) {
        *why = "a material is a JSON object";
        return false;
    }
    bool queueGiven = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "shader") {
            static const std::pair<const char*, ShaderKind> kinds[] = {{"Unlit", ShaderKind::Unlit},
                                                                       {"Lit", ShaderKind::Lit},
                                                                       {"Additive", ShaderKind::Additive},
                                                                       {"Transparent", ShaderKind::Transparent}};
            const auto* found =
                v.is_string() ? std::find_if(std::begin(kinds), std::end(kinds), [&](auto& p) { return v == p.first; })
                              : std::end(kinds);
            if (found == std::end(kinds)) {
                *why = "\"shader\" must be \"Unlit\", \"Lit\", \"Additive\" or \"Transparent\"";
                return false;
            }
            // The name and the kind are set from the same table entry so that they cannot
            // disagree.
            shader = found->first;
            kind = found->second;
        } else if (k == "color") {
            if (!ColorOf(v, &color)) {
                *why = "\"color\" must be [r, g, b, a]";
                return false;
            }
        } else if (k == "texture") {
            if (!v.is_string()) {
                *why = "\"texture\" must be a texture path";
                return false;
            }
            texture = v.get<std::string>();
        } else if (k == "emission") {
            if (!v.is_number()) {
                *why = "\"emission\" must be a number";
                return false;
            }
            emission = v.get<float>();
        } else if (k == "renderQueue") {
            // A number written with a decimal point, such as 2000.0, is parsed as a float and
            // refused.
            if (!v.is_number_integer()) {
                *why = "\"renderQueue\" must be a whole number";
                return false;
            }
            renderQueue = v.get<int>();
            queueGiven = true;
        } else {
            *why = "unknown key \"" + k + "\"";
            return false;
        }
    }
    // This has to wait for the end of the loop, since the shader may come after the queue.
    // "Additive" alone gives 3000; "Additive" with a renderQueue of 2500 keeps 2500.
    if (!queueGiven && blended()) renderQueue = 3000;
    return true;
}

std::string MaterialPath(std::string_view name) {
    return name.starts_with("Materials/") ? std::string(name) : "Materials/" + std::string(name);
}

void MaterialPropertyBlock::SetTexture(std::string_view name, std::shared_ptr<const Texture> t) {
    for (auto& [n, v] : textures_)
        if (n == name) {
            v = std::move(t);
            return;
        }
    // A null texture is stored like any other: GetTexture then answers as if nothing were set, but
    // isEmpty() turns false.
    textures_.emplace_back(std::string(name), std::move(t));
}

void MaterialPropertyBlock::SetColor(std::string_view name, Color c) {
    for (auto& [n, v] : colors_)
        if (n == name) {
            v = c;
            return;
        }
    colors_.emplace_back(std::string(name), c);
}

std::shared_ptr<const Texture> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    for (const auto& [n, v] : textures_)
        if (n == name) return v;
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(std::string_view name, Color* out) const {
    for (const auto& [n, v] : colors_)
        if (n == name) {
            *out = v;
            return true;
        }
    // The output is untouched when the name is absent, so a caller may fill it with a fallback
    // beforehand.
    return false;
}

void MaterialPropertyBlock::Clear() {
    textures_.clear();
    colors_.clear();
}

}  // namespace eng
