#pragma once
// Glyphs for the text layout: a font face at a pixel size, and each glyph's metrics and
// place in the glyph atlas. The windowed renderer rasterises them (SDL_ttf); the layout
// itself is backend-free.
#include <cstdint>
#include <string_view>

#include "engine/gfx/draw_list.h"

namespace eng::gfx {

enum FontStyle : unsigned { kRegular = 0, kBold = 1, kItalic = 2 };

struct FaceMetrics {
    float ascent = 0;      // baseline to the top of the tallest glyph, pixels
    float descent = 0;     // baseline to the bottom (positive)
    float lineHeight = 0;  // baseline to baseline
};

struct Glyph {
    float advance = 0;
    float left = 0, top = 0;      // bitmap's top-left from the pen position on the baseline (top up)
    float width = 0, height = 0;  // bitmap size in pixels
    float u = 0, v = 0;           // bitmap's top-left in the atlas, texels
};

class GlyphSource {
public:
    using FaceId = std::int32_t;  // negative: no such face
    virtual ~GlyphSource() = default;
    // The face of a font (name from a text, "" for the default) at a pixel size; negative
    // when the font cannot be opened (the source logs that once per font).
    virtual FaceId Face(std::string_view font, int pixelSize, unsigned style) = 0;
    virtual const FaceMetrics& Metrics(FaceId face) = 0;
    // Null when the face has no such glyph and no fallback box either.
    virtual const Glyph* Get(FaceId face, char32_t codepoint) = 0;
    // The atlas texture the glyphs live in.
    virtual TextureId atlas() const = 0;
};

}  // namespace eng::gfx
