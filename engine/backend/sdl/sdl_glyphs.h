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
    // One open font per file and style, shared by every size of it (an open font holds its
    // shaping tables and plans, some 150 KB); it is set to a face's size before that face's
    // glyphs are measured or drawn.
    struct OpenFont {
        TTF_Font* font = nullptr;
        int px = 0;  // the size it is set to now
    };
    struct FaceEntry {
        std::string key;
        std::size_t font = 0;  // in fonts_
        int px = 0;
        gfx::FaceMetrics metrics;
    };
    void Clear();
    // The face's font, set to its size.
    TTF_Font* Sized(const FaceEntry& face);

    std::vector<OpenFont> fonts_;
    std::unordered_map<std::string, std::size_t> fontByFile_;  // "file/ttf style"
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
