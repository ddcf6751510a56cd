#pragma once
// Texture ids for the draw list. The frame builder asks for a picture by file; the renderer
// loads each id before the first frame that draws it (ahead of time when asked, see
// Renderer::Prefetch) and may give an idle one back, to load it again when it is next used. A
// file it cannot read shows a magenta placeholder, logged once. Ids stay valid for the
// renderer's life.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/draw_list.h"

namespace eng::gfx {

class TextureRegistry {
public:
    struct Entry {
        std::string file;   // empty: made by the renderer itself (white, placeholder, glyphs)
        std::string label;  // what a log line calls it
    };
    TextureRegistry();
    // The id of a picture file (loaded on first use by the renderer).
    TextureId ForFile(std::string_view file);
    // An id for a texture the renderer fills itself.
    TextureId Reserve(std::string label);
    // The magenta placeholder for something missing.
    static constexpr TextureId kMissing = 1;
    // A soft round dot, what particles without a texture draw.
    static constexpr TextureId kSoftDot = 2;

    std::size_t size() const { return entries_.size(); }
    const Entry& entry(TextureId id) const { return entries_[id]; }

private:
    std::vector<Entry> entries_;
    std::map<std::string, TextureId, std::less<>> byFile_;
};

}  // namespace eng::gfx
