#pragma once
// Glyphs rasterised by SDL_ttf into one RGBA atlas (white, coverage in alpha), so that all
// text of a frame shares one texture. Fonts are looked up as resources ("Fonts/<name>.ttf")
// first, then among the system's fonts; the default face is DejaVu Sans (fonts-dejavu-core).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/glyphs.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class SdlGlyphs : public gfx::GlyphSource {
public:
    static constexpr int kAtlasSize = 2048;
    static constexpr const char* kDefaultFont = "DejaVuSans";

    SdlGlyphs();
    ~SdlGlyphs() override;
    SdlGlyphs(const SdlGlyphs&) = delete;
    SdlGlyphs& operator=(const SdlGlyphs&) = delete;

    FaceId Face(std::string_view font, int pixelSize, unsigned style) override;
    const gfx::FaceMetrics& Metrics(FaceId face) override { return faces_[static_cast<std::size_t>(face)].metrics; }
    const gfx::Glyph* Get(FaceId face, char32_t codepoint) override;
    gfx::TextureId atlas() const override { return atlas_; }

    void SetAtlasTexture(gfx::TextureId id) { atlas_ = id; }
    // Called before a frame is built: an atlas that filled up starts over.
    void BeginFrame();
    // Rows changed since the last call (y0 < y1), for the upload.
    bool TakeDirty(int* y0, int* y1);
    // Coverage, one byte a texel (the glyphs are white; the renderer samples it as white
    // with this as alpha).
    std::span<const std::uint8_t> pixels() const {
        return {pixels_.get(), static_cast<std::size_t>(kAtlasSize) * kAtlasSize};
    }
    // The file a font name resolves to; empty when none exists.
    static std::string FontFile(std::string_view name, unsigned style, bool* styleInFile);

private:
    struct FaceEntry {
        std::string key;
        TTF_Font* font = nullptr;
        gfx::FaceMetrics metrics;
    };
    void Clear();

    std::vector<FaceEntry> faces_;
    std::unordered_map<std::string, FaceId> faceByKey_;
    std::unordered_map<std::uint64_t, gfx::Glyph> glyphs_;
    std::set<std::string, std::less<>> missingFonts_;
    // Zeroed by the system, so the rows no glyph reached yet take no memory.
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> pixels_;
    gfx::TextureId atlas_ = 0;
    int penX_ = 1, penY_ = 1, shelfH_ = 0;
    bool full_ = false;
    int dirty0_ = kAtlasSize, dirty1_ = 0;
    bool ttf_ = false;
};

}  // namespace eng
