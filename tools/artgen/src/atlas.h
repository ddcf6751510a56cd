#pragma once
// Sprite atlases: a catalogue of named pictures per atlas, each painted at the size it is
// drawn at, packed with padding (edges repeated into it, so filtering never picks up a
// neighbour's colour) into Atlas/<name>.png with its index Atlas/<name>.json.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "raster.h"

namespace art {

struct SpriteDef {
    std::string atlas, name;
    int w = 0, h = 0;
    // Paints the sprite at its size; returns its nine-slice border in pixels (the same on every
    // side), 0 for none.
    std::function<int(Canvas&)> paint;
};

class Catalogue {
public:
    // A sprite; a later definition of the same name replaces the earlier one.
    SpriteDef& Add(const std::string& atlas, const std::string& name, int w, int h, std::function<void(Canvas&)> paint);
    // A sprite whose painter says how wide its nine-slice border is.
    SpriteDef& AddSliced(const std::string& atlas, const std::string& name, int w, int h,
                         std::function<int(Canvas&)> paint);
    bool Has(const std::string& atlas, const std::string& name) const;
    SpriteDef* Find(const std::string& atlas, const std::string& name);
    const std::vector<SpriteDef>& sprites() const { return sprites_; }
    std::vector<std::string> atlases() const;

private:
    std::vector<SpriteDef> sprites_;
    std::map<std::string, std::size_t> index_;
};

// Every "Atlas/<atlas>:<name>" a template under `prefabs` draws, with the largest size (design
// pixels) it is drawn at there (0 when the size comes from outside the template).
struct SpriteUse {
    std::string atlas, name;
    float w = 0, h = 0;
    std::string where;  // the first template that uses it
};
std::vector<SpriteUse> ScanTemplates(const std::filesystem::path& prefabs, std::string* why);

// Packs and writes every atlas of the catalogue under `resources`/Atlas.
bool WriteAtlases(const Catalogue& c, const std::filesystem::path& resources, std::string* why);

}  // namespace art
