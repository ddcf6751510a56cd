/*
 * Finds font files, opens them through SDL_ttf and packs the coverage of each requested glyph into
 * a single-channel atlas. A caller first gets a face id from Face, then asks Get for glyphs, which
 * are rasterised on first use and cached. Sizes of one font share an open handle, so Sized has to
 * run before that handle is measured or drawn with. TakeDirty reports the atlas rows to upload,
 * and BeginFrame empties an atlas that ran out of room.
 */
#include "engine/backend/sdl/sdl_glyphs.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <new>

#include "engine/log.h"
#include "engine/resources.h"

namespace eng {

namespace {
// Where Debian's font packages put their files.
const char* const kSystemFontDirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto",
                                       "/usr/share/fonts/truetype", "/usr/local/share/fonts"};
}  // namespace

SdlGlyphs::SdlGlyphs()
    : pixels_(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 1))) {
    // Thrown before TTF_Init, since the destructor does not run for a half-built object and could
    // not balance it.
    if (!pixels_) throw std::bad_alloc();
    ttf_ = TTF_Init() == 0;
    if (!ttf_) Log::Error(std::string("text cannot be drawn: SDL_ttf did not start: ") + TTF_GetError());
}

SdlGlyphs::~SdlGlyphs() {
    // Fonts must be closed while SDL_ttf is still running, so this precedes TTF_Quit.
    for (auto& f : fonts_) TTF_CloseFont(f.font);
    if (ttf_) TTF_Quit();
}

std::string SdlGlyphs::FontFile(std::string_view name, unsigned style, bool* styleInFile) {
    namespace fs = std::filesystem;
    const std::string base = name.empty() ? kDefaultFont : std::string(name);
    // A bold cut of the family is used when there is one; otherwise SDL_ttf emboldens.
    std::vector<std::string> names;
    if (style & gfx::kBold) names.push_back(base + "-Bold");
    names.push_back(base);
    // The bold name goes through the resources and every system directory before the plain name is
    // tried, so a system bold cut wins over a plain file in the resources.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (auto f = Resources::Resolve("Fonts/" + names[i], {".ttf", ".otf"})) {
            // Two names exist only when bold was asked for, and index 0 is then the bold cut.
            if (styleInFile) *styleInFile = names.size() == 2 && i == 0;
            return f->string();
        }
        // With an error code, a missing or unreadable directory counts as no match instead of
        // throwing.
        std::error_code ec;
        for (const char* dir : kSystemFontDirs)
            for (const char* ext : {".ttf", ".otf"}) {
                const fs::path p = fs::path(dir) / (names[i] + ext);
                if (fs::is_regular_file(p, ec)) {
                    if (styleInFile) *styleInFile = names.size() == 2 && i == 0;
                    return p.string();
                }
            }
    }
    return {};
}

gfx::GlyphSource::FaceId SdlGlyphs::Face(std::string_view font, int px, unsigned style) {
    // Clamped before the key is built, so sizes 300 and 256 share one face.
    px = std::clamp(px, 1, 256);
    std::string key(font);
    key += '/' + std::to_string(px) + '/' + std::to_string(style);
    if (auto it = faceByKey_.find(key); it != faceByKey_.end()) return it->second;
    FaceId id = -1;
    bool styled = false;
    const std::string file = ttf_ ? FontFile(font, style, &styled) : std::string();
    int ttfStyle = 0;
    // Emboldening a file that is already bold would thicken it twice.
    if ((style & gfx::kBold) && !styled) ttfStyle |= TTF_STYLE_BOLD;
    if (style & gfx::kItalic) ttfStyle |= TTF_STYLE_ITALIC;
    const std::string fontKey = file + '/' + std::to_string(ttfStyle);
    auto open = file.empty() ? fontByFile_.end() : fontByFile_.find(fontKey);
    // The key leaves out the size: one file at 20 and 30 pixels makes two faces over one open
    // font.
    if (!file.empty() && open == fontByFile_.end()) {
        if (TTF_Font* f = TTF_OpenFont(file.c_str(), px)) {
            TTF_SetFontStyle(f, ttfStyle);
            fonts_.push_back({f, px});
            open = fontByFile_.emplace(fontKey, fonts_.size() - 1).first;
        }
    }
    if (open != fontByFile_.end()) {
        FaceEntry e;
        e.key = key;
        e.font = open->second;
        e.px = px;
        TTF_Font* f = Sized(e);
        e.metrics.ascent = static_cast<float>(TTF_FontAscent(f));
        // SDL_ttf gives the descent as a negative offset from the baseline; -7 is stored as 7.
        e.metrics.descent = static_cast<float>(-TTF_FontDescent(f));
        e.metrics.lineHeight = static_cast<float>(TTF_FontLineSkip(f));
        id = static_cast<FaceId>(faces_.size());
        faces_.push_back(std::move(e));
    } else {
        const std::string name = font.empty() ? kDefaultFont : std::string(font);
        // The insert succeeds once per name, so other sizes and styles of a missing font do not
        // repeat the error.
        if (missingFonts_.insert(name).second) {
            const std::string why = file.empty() ? "no Fonts/" + name + ".ttf in the resources or the system fonts"
                                                 : std::string(TTF_GetError());
            Log::Error("font \"" + name + "\" not found (" + why + "); its texts show placeholders");
        }
    }
    // A failed lookup is cached as -1 too, which spares the disk search next time; Get answers
    // null for it.
    faceByKey_.emplace(std::move(key), id);
    return id;
}

const gfx::Glyph* SdlGlyphs::Get(FaceId face, char32_t cp) {
    if (face < 0 || static_cast<std::size_t>(face) >= faces_.size()) return nullptr;
    // Face in the high half, code point in the low: face 2 with U+0041 gives 0x200000041.
    const std::uint64_t key = (static_cast<std::uint64_t>(face) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    TTF_Font* font = Sized(faces_[static_cast<std::size_t>(face)]);
    gfx::Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) != 0) return nullptr;
    g.advance = static_cast<float>(advance);
    SDL_Surface* s =
        cp == ' ' ? nullptr : TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
    // RGBA32 fixes the byte order in memory, so alpha is at offset 3 on any machine.
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (rgba) {
        // The rendered surface is one line tall with the baseline at the font's ascent, and
        // starts at the pen, or further left when the glyph reaches left of the pen. Only the
        // covered part goes into the atlas.
        const auto* px = static_cast<const std::uint8_t*>(rgba->pixels);
        // Starts as an inverted box; if no pixel is covered, x1 stays -1 and nothing is packed.
        int x0 = rgba->w, x1 = -1, y0 = rgba->h, y1 = -1;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (px[y * rgba->pitch + x * 4 + 3]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= x0) {
            const int w = x1 - x0 + 1, h = y1 - y0 + 1;
            // Glyphs fill shelves from left to right with a texel between them. At penX_ 2030 a
            // glyph 20 wide needs 2051, past 2048, so a new shelf opens below the tallest glyph of
            // this one.
            if (penX_ + w + 1 > kAtlasSize) {
                penX_ = 1;
                penY_ += shelfH_ + 1;
                shelfH_ = 0;
            }
            if (penY_ + h + 1 > kAtlasSize) {
                // The glyph is still cached with its advance, so the text keeps its spacing but
                // lacks this image until the atlas is cleared.
                full_ = true;  // started over before the next frame
            } else {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        pixels_[static_cast<std::size_t>(penY_ + y) * kAtlasSize + penX_ + x] =
                            px[(y0 + y) * rgba->pitch + (x0 + x) * 4 + 3];
                // With minx -3 the surface starts 3 left of the pen, so x0 of 0 gives -3; with
                // minx 2 it starts at the pen and x0 alone gives the offset.
                g.left = static_cast<float>(std::min(minx, 0) + x0);
                g.top = static_cast<float>(TTF_FontAscent(font) - y0);
                g.width = static_cast<float>(w);
                g.height = static_cast<float>(h);
                g.u = static_cast<float>(penX_);
                g.v = static_cast<float>(penY_);
                dirty0_ = std::min(dirty0_, penY_);
                dirty1_ = std::max(dirty1_, penY_ + h);
                penX_ += w + 1;
                shelfH_ = std::max(shelfH_, h);
            }
        }
        SDL_FreeSurface(rgba);
    }
    // Later inserts do not move map elements, so the pointer holds until Clear.
    return &glyphs_.emplace(key, g).first->second;
}

TTF_Font* SdlGlyphs::Sized(const FaceEntry& face) {
    OpenFont& f = fonts_[face.font];
    // The recorded size changes only on success, so a failed resize is tried again at the next
    // call.
    if (f.px != face.px && TTF_SetFontSize(f.font, face.px) == 0) f.px = face.px;
    return f.font;
}

// Drops the glyphs but keeps fonts and faces, so face ids stay valid. All rows are marked dirty so
// that the next upload also wipes the old images from the texture.
void SdlGlyphs::Clear() {
    glyphs_.clear();
    // Only the shelves used so far hold anything.
    const int used = std::min(kAtlasSize, penY_ + shelfH_ + 1);
    std::fill_n(pixels_.get(), static_cast<std::size_t>(used) * kAtlasSize, std::uint8_t{0});
    penX_ = penY_ = 1;
    shelfH_ = 0;
    dirty0_ = 0;
    dirty1_ = kAtlasSize;
    full_ = false;
}

void SdlGlyphs::BeginFrame() {
    // Clearing waits for a frame boundary because glyphs already handed out in a frame refer to
    // places in the atlas.
    if (full_) Clear();
}

bool SdlGlyphs::TakeDirty(int* y0, int* y1) {
    if (dirty1_ <= dirty0_) return false;
    *y0 = dirty0_;
    *y1 = dirty1_;
    // Resets to an inverted, empty range that the min and max in Get can widen again.
    dirty0_ = kAtlasSize;
    dirty1_ = 0;
    return true;
}

}  // namespace eng
