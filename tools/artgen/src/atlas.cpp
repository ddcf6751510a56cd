/*
 * Keeps a catalogue of sprites with their painters, scans prefab templates for the atlas sprites
 * they use, and writes the catalogue as one PNG and one JSON file per atlas. The catalogue finds a
 * sprite by "atlas:name" through an index into its list. Painters are only stored when added and
 * run in WriteAtlases, so what they capture must live until then. The scan does not touch the
 * catalogue; it reports each sprite with the largest size found, for the caller to use. Failures
 * are told through `why`, which must not be null.
 */
#include "atlas.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

namespace art {

namespace fs = std::filesystem;
using nlohmann::json;

// Wraps the painter as one that reports a border of 0, which later leaves the border out of the
// sprite's JSON. An empty painter is allowed and leaves the canvas as it was created.
SpriteDef& Catalogue::Add(const std::string& atlas, const std::string& name, int w, int h,
                          std::function<void(Canvas&)> paint) {
    return AddSliced(atlas, name, w, h, [paint = std::move(paint)](Canvas& c) {
        if (paint) paint(c);
        return 0;
    });
}

SpriteDef& Catalogue::AddSliced(const std::string& atlas, const std::string& name, int w, int h,
                                std::function<int(Canvas&)> paint) {
    const std::string key = atlas + ":" + name;
    SpriteDef d;
    d.atlas = atlas;
    d.name = name;
    // At least one pixel each way: the padding in WriteAtlases clamps to w - 1 and h - 1, which
    // must not be negative.
    d.w = std::max(1, w);
    d.h = std::max(1, h);
    d.paint = std::move(paint);
    if (auto it = index_.find(key); it != index_.end()) {
        // Adding a known key again replaces the sprite in its old position, so the index stays
        // right.
        sprites_[it->second] = std::move(d);
        return sprites_[it->second];
    }
    // Must come before push_back: the size at this point is the position the new sprite will get.
    index_[key] = sprites_.size();
    sprites_.push_back(std::move(d));
    return sprites_.back();
}

bool Catalogue::Has(const std::string& atlas, const std::string& name) const {
    return index_.count(atlas + ":" + name) != 0;
}

SpriteDef* Catalogue::Find(const std::string& atlas, const std::string& name) {
    auto it = index_.find(atlas + ":" + name);
    return it == index_.end() ? nullptr : &sprites_[it->second];
}

std::vector<std::string> Catalogue::atlases() const {
    // The set drops repeats and sorts, so atlases are written in the same order each time.
    std::set<std::string> s;
    for (const auto& d : sprites_) s.insert(d.atlas);
    return {s.begin(), s.end()};
}

// ---- template scan ----

namespace {

// The default is the size of the area that root nodes are laid out in.
struct Rect2 {
    float w = 720, h = 1560;
};

float Num(const json& a, std::size_t i, float dflt) {
    return a.is_array() && a.size() > i && a[i].is_number() ? a[i].get<float>() : dflt;
}

// Works out the node's size from its parent's, notes the sprite it shows, then passes its own size
// down to its children. A node without a RectTransform takes over its parent's size.
void Walk(const json& n, Rect2 parent, const std::string& file, std::map<std::string, SpriteUse>& out) {
    if (!n.is_object()) return;
    Rect2 self = parent;
    const json* image = nullptr;
    if (n.contains("components") && n["components"].is_array())
        for (const json& c : n["components"]) {
            if (!c.is_object()) continue;
            const std::string type = c.value("type", "");
            if (type == "RectTransform") {
                const json amin = c.value("anchorMin", json::array({0.5, 0.5}));
                const json amax = c.value("anchorMax", json::array({0.5, 0.5}));
                const json size = c.value("sizeDelta", json::array({100, 100}));
                // The anchors give a share of the parent and sizeDelta is added to it: in a parent
                // 720 wide, anchors 0 and 1 with -40 give 680, while equal anchors with 100 give
                // 100.
                self.w = parent.w * (Num(amax, 0, 0.5f) - Num(amin, 0, 0.5f)) + Num(size, 0, 100);
                self.h = parent.h * (Num(amax, 1, 0.5f) - Num(amin, 1, 0.5f)) + Num(size, 1, 100);
            } else if (type == "Image") {
                // Only remembered here, since the RectTransform that sets the size may come later
                // in the list.
                image = &c;
            }
        }
    if (image && image->contains("sprite") && (*image)["sprite"].is_string()) {
        const std::string ref = (*image)["sprite"].get<std::string>();
        const auto colon = ref.rfind(':');
        if (ref.rfind("Atlas/", 0) == 0 && colon != std::string::npos) {
            SpriteUse u;
            // "Atlas/" is 6 characters long: "Atlas/ui:btn" has its colon at 8, which gives atlas
            // "ui" and name "btn".
            u.atlas = ref.substr(6, colon - 6);
            u.name = ref.substr(colon + 1);
            u.where = file;
            // Does nothing for a sprite already seen, so `where` keeps the first file while the
            // size below grows to the largest use. Negative sizes count as 0.
            auto [it, fresh] = out.emplace(ref, u);
            it->second.w = std::max(it->second.w, std::max(0.0f, self.w));
            it->second.h = std::max(it->second.h, std::max(0.0f, self.h));
        }
    }
    if (n.contains("children") && n["children"].is_array())
        for (const json& c : n["children"]) Walk(c, self, file, out);
}

}  // namespace

std::vector<SpriteUse> ScanTemplates(const fs::path& prefabs, std::string* why) {
    std::map<std::string, SpriteUse> uses;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(prefabs, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // An error part way through drops the whole list. An empty result may also just mean that no
    // sprite is used, so `why` tells the two apart.
    if (ec) {
        *why = "cannot list " + prefabs.string() + ": " + ec.message();
        return {};
    }
    // Directory order is not fixed; sorting makes the file named in `where` repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::ifstream in(f);
        const json j = json::parse(in, nullptr, false);
        if (j.is_discarded()) continue;  // the game's loader reports broken templates
        const std::string rel = fs::relative(f, prefabs).string();
        // A template holds either a list of roots or is itself a single node.
        if (j.contains("roots") && j["roots"].is_array())
            for (const json& r : j["roots"]) Walk(r, {}, rel, uses);
        else
            Walk(j, {}, rel, uses);
    }
    std::vector<SpriteUse> out;
    for (auto& [k, u] : uses) out.push_back(u);
    return out;
}

// ---- packing ----

namespace {

// Filtering at a sprite's edge then picks up its own colour and not its neighbour's.
constexpr int kPad = 2;  // repeated edge pixels around every sprite
constexpr int kMaxWidth = 2048;

struct Placed {
    const SpriteDef* def;
    int x = 0, y = 0;
};

// Skyline packing: each sprite goes where its top edge lands lowest.
int Pack(std::vector<Placed>& items, int width) {
    // For each column, the first row that is still free.
    std::vector<int> sky(static_cast<std::size_t>(width), 0);
    int height = 0;
    // Needs a width no smaller than the widest padded sprite, or no position fits; WriteAtlases
    // sees to that.
    for (Placed& p : items) {
        const int w = p.def->w + kPad * 2, h = p.def->h + kPad * 2;
        int bestX = 0, bestY = 1 << 30;
        for (int x = 0; x + w <= width; ++x) {
            int y = 0;
            for (int i = x; i < x + w; ++i) y = std::max(y, sky[i]);
            // Strictly less, so the leftmost of equal places wins. After a 20 × 30 box at x 0, a
            // second one would rest at row 30 there but at row 0 from x 20, and goes to 20.
            if (y < bestY) {
                bestY = y;
                bestX = x;
            }
        }
        p.x = bestX + kPad;
        p.y = bestY + kPad;
        // Raises all covered columns to the same row, so any gap beneath the sprite stays unused.
        for (int i = bestX; i < bestX + w; ++i) sky[i] = bestY + h;
        height = std::max(height, bestY + h);
    }
    return height;
}

}  // namespace

bool WriteAtlases(const Catalogue& c, const fs::path& resources, std::string* why) {
    const fs::path dir = resources / "Atlas";
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const std::string& atlas : c.atlases()) {
        std::vector<Placed> items;
        int widest = 0;
        long long area = 0;
        for (const auto& d : c.sprites())
            if (d.atlas == atlas) {
                items.push_back({&d});
                widest = std::max(widest, d.w + kPad * 2);
                area += static_cast<long long>(d.w + kPad * 2) * (d.h + kPad * 2);
            }
        // Tallest first, so that rows fill evenly; the stable sort keeps catalogue order among
        // equal heights and the layout repeatable.
        std::stable_sort(items.begin(), items.end(),
                         [](const Placed& a, const Placed& b) { return a.def->h > b.def->h; });
        // Roughly square, never narrower than the widest sprite.
        int width = 64;
        while (width < widest || static_cast<long long>(width) * width < area * 5 / 4) width *= 2;
        // An area of 100000 asks for a square of 125000, so 64 doubles to 512. The cap of 2048
        // gives way to a wider sprite: for 2500 the doubling reaches 4096 and is cut to 2500.
        // Height has no cap.
        width = std::min(std::max(width, widest), std::max(kMaxWidth, widest));
        const int height = Pack(items, width);

        Canvas sheet(width, height);
        json sprites = json::object();
        for (const Placed& p : items) {
            Canvas pic(p.def->w, p.def->h);
            const int border = p.def->paint(pic);
            // The picture, then its edge pixels repeated outwards into the padding.
            for (int y = -kPad; y < p.def->h + kPad; ++y)
                for (int x = -kPad; x < p.def->w + kPad; ++x)
                    sheet.Premul(p.x + x, p.y + y) =
                        pic.Premul(std::clamp(x, 0, p.def->w - 1), std::clamp(y, 0, p.def->h - 1));
            // The rectangle leaves the padding out. A sliced sprite has its border appended four
            // times, making eight numbers.
            json rect = json::array({p.x, p.y, p.def->w, p.def->h});
            if (border > 0)
                for (int i = 0; i < 4; ++i) rect.push_back(border);
            sprites[p.def->name] = rect;
        }
        // A failure stops here and leaves the atlases before this one on disk.
        if (!WritePng(sheet.Pixels(), width, height, (dir / (atlas + ".png")).string(), why)) return false;
        std::ofstream out(dir / (atlas + ".json"));
        out << json{{"texture", atlas + ".png"}, {"sprites", sprites}}.dump(1) << "\n";
        if (!out) {
            *why = "cannot write " + (dir / (atlas + ".json")).string();
            return false;
        }
    }
    return true;
}

}  // namespace art
