#pragma once
// Lays a text out in its rect: rich-text runs (size, colour, bold, italic), line breaks,
// word wrap at the rect's width and the text's alignment. Positions are in the rect's local
// space (x right, y up). Without a face for a run (no glyph source, or a font that cannot
// be opened) its characters become magenta placeholder boxes.
#include <vector>

#include "engine/gfx/glyphs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace eng::gfx {

struct PlacedGlyph {
    Rect box;            // local space
    float u = 0, v = 0;  // atlas texels of the bitmap's top-left
    float uw = 0, vh = 0;
    Color color;
    bool placeholder = false;
};

class TextLayout {
public:
    // Reuses out's storage; glyphs may be null.
    void Layout(const Text& text, const Rect& rect, GlyphSource* glyphs, std::vector<PlacedGlyph>& out);

private:
    struct Item {
        char32_t cp;
        float advance;
        const Glyph* glyph;
        Color color;
        float ascent, descent, lineHeight, size;
        bool noFace;
    };
    std::vector<Item> items_;
    std::vector<std::size_t> lineEnds_;
};

// Decodes one UTF-8 code point at s[i], advancing i; invalid bytes give U+FFFD.
char32_t NextCodepoint(std::string_view s, std::size_t& i);

}  // namespace eng::gfx
