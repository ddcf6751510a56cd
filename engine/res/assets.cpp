/*
 * Turns resource paths into shared objects, with one cache per resource type. The JSON formats
 * take a common route: look in the cache, resolve the path to a file, read and parse it, hand the
 * tree to the type's own parser, then store the result. Texts and textures follow the same order
 * in their own code, sprites are reached through their atlas, and materials load their texture on
 * the way. A failed load is logged and not stored, so the next request tries the file again.
 */
#include "engine/res/assets.h"
#include "engine/context.h"
#include "engine/context_parts.h"

#include <fstream>
#include <unordered_map>

#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/storage.h"

namespace eng {

using nlohmann::json;

namespace {

// Keyed by the path as the caller wrote it, so two spellings of one file give two entries. The
// references are strong: a resource stays loaded until ClearCache even when nobody else holds it.
struct Cache {
    std::unordered_map<std::string, std::shared_ptr<const TextAsset>> texts;
    std::unordered_map<std::string, std::shared_ptr<const Template>> templates;
    std::unordered_map<std::string, std::shared_ptr<const SpriteAtlas>> atlases;
    std::unordered_map<std::string, std::shared_ptr<const Texture>> textures;
    std::unordered_map<std::string, std::shared_ptr<const Material>> materials;
    std::unordered_map<std::string, std::shared_ptr<const Mesh>> meshes;
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips;
};
Cache& cache() { return Context::Current().Get<Cache>(); }

// Returns null so that LoadText can log and leave in one statement; loaders of other types call it
// for the message and return their own null.
std::shared_ptr<const TextAsset> Missing(std::string_view kind, std::string_view path, std::string* error = nullptr) {
    const std::string msg = std::string(kind) + " not found: " + std::string(path);
    Log::Error(msg);
    if (error) *error = msg;
    return nullptr;
}

// why must not be null, as it is written without a check. The text is short because LoadJsonCached
// puts the kind, path and file in front of it.
std::optional<json> ReadJson(const std::filesystem::path& file, std::string* why) {
    auto text = ReadFile(file);
    if (!text) {
        *why = "cannot be read";
        return std::nullopt;
    }
    return ParseJson(*text, "", why);
}

// [x, y, width, height] or, for a nine-slice sprite, [x, y, width, height, left, bottom, right, top].
bool SpriteRect(const json& v, float out[8]) {
    // Four numbers leave out[4] to out[7] as they were, so the caller must zero the array first. A
    // width or height of zero passes, a negative one does not; position and borders are not
    // checked for sign. On false, out may be partly filled.
    if (!v.is_array() || (v.size() != 4 && v.size() != 8)) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto f = JsonNumber<float>(v[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return out[2] >= 0 && out[3] >= 0;
}

// Width and height from a PNG's header; 0 x 0 when it is not a PNG.
void PngSize(const std::filesystem::path& f, int* w, int* h) {
    // The size sits in bytes 16 to 23, so 24 bytes are enough and no pixels are decoded. Both
    // numbers are stored high byte first: 0, 0, 1, 0 gives 256. On the early return w and h are
    // not written.
    std::ifstream in(f, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), 24) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return;
    *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
}

}  // namespace

// Needs an atlas owned by a shared_ptr, as FromJson makes it, because shared_from_this throws
// otherwise. The result points at the entry inside the map, which works because std::map does not
// move its elements.
std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return nullptr;
    // Shares ownership with the atlas, so the sprite keeps it alive.
    return std::shared_ptr<const Sprite>(shared_from_this(), &it->second);
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
    std::vector<std::string> out;
    for (const auto& [n, s] : sprites_) out.push_back(n);
    return out;
}

// Builds the whole atlas or nothing: one bad rectangle rejects the index. Caching is left to
// LoadAtlas.
std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(std::string path, const json& index, const std::string& dir,
                                                   std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "atlas \"" + path + "\": " + why;
        return nullptr;
    };
    if (!index.is_object() || !index.contains("sprites") || !index["sprites"].is_object())
        return fail("the index needs a \"sprites\" object");
    auto a = std::make_shared<SpriteAtlas>();
    a->path_ = path;
    // Tested with contains first because operator[] on a const json needs the key to exist. An
    // index without a texture still loads, with an empty texture name.
    if (index.contains("texture")) {
        if (!index["texture"].is_string()) return fail("\"texture\" must be a file name");
        a->texture_ =
            dir.empty() ? index["texture"].get<std::string>() : dir + "/" + index["texture"].get<std::string>();
    }
    for (auto it = index["sprites"].begin(); it != index["sprites"].end(); ++it) {
        // Zeroed anew for each sprite, so a four-number rectangle gets zero borders and nothing
        // carries over from the sprite before.
        float r[8] = {};
        if (!SpriteRect(it.value(), r))
            return fail("sprite \"" + it.key() +
                        "\" must be [x, y, width, height] or with its four borders after them");
        Sprite s;
        s.name = it.key();
        s.atlasPath = path;
        s.texturePath = a->texture_;
        s.x = r[0];
        s.y = r[1];
        s.width = r[2];
        s.height = r[3];
        // [0, 0, 32, 32, 4, 5, 6, 7] gives the border 4, 5, 6, 7: left, bottom, right, top.
        for (int b = 0; b < 4; ++b) s.border[b] = r[4 + b];
        a->sprites_.emplace(it.key(), std::move(s));
    }
    return a;
}

std::shared_ptr<const TextAsset> Assets::LoadText(std::string_view path) {
    const std::string key(path);
    if (auto it = cache().texts.find(key); it != cache().texts.end()) return it->second;
    auto text = Resources::LoadText(path);
    if (!text) return Missing("text", path);
    auto t = std::make_shared<TextAsset>(TextAsset{key, std::move(*text)});
    cache().texts[key] = t;
    return t;
}

namespace {
// A JSON resource read once and cached by path; parse turns the file into the resource or
// explains why it cannot (its message names the resource).
template <class T, class Parse>
std::shared_ptr<const T> LoadJsonCached(const char* kind, std::string_view path,
                                        std::unordered_map<std::string, std::shared_ptr<const T>>& slot, Parse parse,
                                        std::string* error) {
    const std::string key(path);
    if (auto it = slot.find(key); it != slot.end()) return it->second;
    auto file = Resources::Resolve(path, {".json"});
    if (!file) {
        Missing(kind, path, error);
        return nullptr;
    }
    std::string why;
    auto tree = ReadJson(*file, &why);
    std::shared_ptr<const T> r;
    if (!tree)
        why = std::string(kind) + " \"" + key + "\" (" + file->string() + "): " + why;
    else
        r = parse(key, std::move(*tree), *file, &why);
    // Both failures meet here, an unreadable tree and a null from the parser, so a parser that
    // returns null has to fill in why.
    if (!r) {
        Log::Alert(LogLevel::Error, why);  // a broken packed file: someone must mend it
        if (error) *error = why;
        return nullptr;
    }
    // Looks the key up afresh instead of reusing the iterator from above, so entries added to the
    // same map while parsing do no harm.
    slot[key] = r;
    return r;
}
}  // namespace

std::shared_ptr<const Template> Assets::LoadTemplate(std::string_view path, std::string* error) {
    return LoadJsonCached<Template>(
        "template", path, cache().templates,
        [](const std::string& key, json tree, const std::filesystem::path&, std::string* why) {
            return Template::FromJson(key, std::move(tree), why);
        },
        error);
}

std::shared_ptr<const SpriteAtlas> Assets::LoadAtlas(std::string_view path, std::string* error) {
    return LoadJsonCached<SpriteAtlas>(
        "atlas", path, cache().atlases,
        [](const std::string& key, const json& index, const std::filesystem::path& file, std::string* why) {
            return std::shared_ptr<const SpriteAtlas>(
                SpriteAtlas::FromJson(key, index, file.parent_path().string(), why));
        },
        error);
}

// Splits at the last colon: "Atlas/Common:zhezhao" loads the atlas "Atlas/Common" and looks up
// "zhezhao" in it. LoadAtlas has already logged its own failure, so a null atlas is passed on
// silently.
std::shared_ptr<const Sprite> Assets::LoadSprite(std::string_view ref) {
    const auto colon = ref.rfind(':');
    if (colon == std::string_view::npos) {
        Log::Error("sprite reference without an atlas: " + std::string(ref));
        return nullptr;
    }
    auto atlas = LoadAtlas(ref.substr(0, colon));
    if (!atlas) return nullptr;
    auto s = atlas->GetSprite(ref.substr(colon + 1));
    if (!s) Log::Error("sprite not found: " + std::string(ref));
    return s;
}

std::shared_ptr<const Material> Assets::LoadSharedMaterial(std::string_view path, std::string* error) {
    return LoadJsonCached<Material>(
        "material", path, cache().materials,
        [](const std::string& key, const json& j, const std::filesystem::path&,
           std::string* why) -> std::shared_ptr<const Material> {
            auto m = std::make_shared<Material>();
            m->path = key;
            // The part after the last slash: in "Materials/Red" the slash is at index 9, so the
            // name starts at 10 and is "Red". A path without a slash is used whole.
            m->name = key.substr(key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1);
            std::string reason;
            if (!m->Parse(j, &reason)) {
                *why = "material \"" + key + "\": " + reason;
                return nullptr;
            }
            // A texture that is named but not found fails the whole material, so a cached material
            // that names one has mainTexture set.
            if (!m->texture.empty()) {
                m->mainTexture = LoadTexture(m->texture, &reason);
                if (!m->mainTexture) {
                    *why = "material \"" + key + "\": " + reason;
                    return nullptr;
                }
            }
            return m;
        },
        error);
}

// The caller may change the copy without touching the cached material; the texture it points to
// stays shared.
std::shared_ptr<Material> Assets::LoadMaterial(std::string_view path, std::string* error) {
    auto shared = LoadSharedMaterial(path, error);
    return shared ? std::make_shared<Material>(*shared) : nullptr;
}

std::shared_ptr<const Mesh> Assets::LoadMesh(std::string_view path, std::string* error) {
    return LoadJsonCached<Mesh>(
        "mesh", path, cache().meshes,
        [](const std::string& key, const json& j, const std::filesystem::path&, std::string* why) {
            return Mesh::FromJson(key, j, why);
        },
        error);
}

std::shared_ptr<const AnimationClip> Assets::LoadAnimationClip(std::string_view path, std::string* error) {
    return LoadJsonCached<AnimationClip>(
        "animation clip", path, cache().clips,
        [](const std::string& key, const json& j, const std::filesystem::path&, std::string* why) {
            return AnimationClip::FromJson(key, j, why);
        },
        error);
}

std::shared_ptr<const Texture> Assets::LoadTexture(std::string_view path, std::string* error) {
    const std::string key(path);
    if (auto it = cache().textures.find(key); it != cache().textures.end()) return it->second;
    auto file = Resources::Resolve(path, {".png", ".jpg"});
    if (!file) {
        Missing("texture", path, error);
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->path = key;
    t->file = *file;
    PngSize(*file, &t->width, &t->height);
    cache().textures[key] = t;
    return t;
}

Node* Assets::Instantiate(std::string_view templatePath, Node* parent) {
    auto t = LoadTemplate(templatePath);
    return t ? t->Instantiate(parent) : nullptr;
}

// Drops the cache's references; resources still held elsewhere live on. A later load reads the
// file again and returns a different object.
void Assets::ClearCache() { cache() = Cache{}; }

void parts::Assets(Context& c) { c.Reserve<Cache>("assets"); }

}  // namespace eng
