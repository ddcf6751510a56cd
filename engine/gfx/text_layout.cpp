/*
 * Turns a text into placed glyph boxes in three steps: its runs become one flat list of items, the
 * list is cut into lines, and the lines are stacked downwards while their glyphs are emitted.
 * Lines are held as indices into the item list; the item at a line's end is the newline or
 * breaking space, so the next line starts one past it.
 */
#include "engine/gfx/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rich_text.h"

namespace eng::gfx {

// Needs i below s.size(), since the first byte is read unchecked. At least one byte is consumed,
// so a caller's loop ends.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: for C3 A9, C3 & 1F is 3, and (3 << 6) | 29 gives E9.
    char32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so the next call decodes it as a fresh start.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

namespace {
constexpr Color kMagenta{1, 0, 1, 1};

bool Space(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower
}  // namespace

void TextLayout::Layout(const Text& t, const Rect& rect, GlyphSource* src, std::vector<PlacedGlyph>& out) {
    out.clear();
    items_.clear();
    const auto runs = t.richText ? ParseRichText(t.text) : std::vector<TextRun>{TextRun{t.text}};
    for (const TextRun& run : runs) {
        const float size = run.size > 0 ? run.size : t.fontSize;
        const int px = std::max(1, static_cast<int>(std::lround(size)));
        const unsigned style = (run.bold ? kBold : kRegular) | (run.italic ? kItalic : kRegular);
        const GlyphSource::FaceId face = src ? src->Face(t.font, px, style) : -1;
        FaceMetrics m{size * 0.8f, size * 0.2f, size * 1.15f};
        if (face >= 0) m = src->Metrics(face);
        Color c = t.color;
        // The alphas multiply, so fading the whole text fades its coloured runs too.
        if (run.hasColor) c = {run.color.r, run.color.g, run.color.b, run.color.a * t.color.a};
        for (std::size_t i = 0; i < run.text.size();) {
            const char32_t cp = NextCodepoint(run.text, i);
            Item it{cp, 0, nullptr, c, m.ascent, m.descent, m.lineHeight, size, face < 0};
            if (cp != '\n') {
                if (face >= 0) {
                    it.glyph = src->Get(face, cp);
                    // A glyph missing from a real face leaves a gap half the size wide and draws
                    // nothing.
                    it.advance = it.glyph ? it.glyph->advance : size * 0.5f;
                } else {
                    it.advance = size * 0.55f;
                }
            }
            items_.push_back(it);
        }
    }

    // Line breaks: at newlines, and at the last space before a word that would cross the
    // rect's right edge.
    lineEnds_.clear();
    const bool wrap = rect.width > 0;
    std::size_t start = 0;
    // The <= lets an empty text, or one ending in a newline, still yield a final empty line.
    while (start <= items_.size()) {
        float x = 0;
        std::size_t end = start, lastSpace = std::string::npos;
        for (; end < items_.size(); ++end) {
            const Item& it = items_[end];
            if (it.cp == '\n') break;
            if (Space(it.cp)) lastSpace = end;
            // Spaces may hang past the edge, and a word with no space before it on its line
            // overflows unbroken. With width 50 and advances of 10, "aaa bbb" breaks at the second
            // b (60 > 50.5), and the next line starts at the first b.
            if (wrap && x + it.advance > rect.width + 0.5f && end > start && !Space(it.cp) &&
                lastSpace != std::string::npos) {
                end = lastSpace;
                break;
            }
            x += it.advance;
        }
        lineEnds_.push_back(end);
        if (end >= items_.size()) break;
        start = end + 1;  // the newline or the breaking space is dropped
    }

    // Heights: each line as tall as its tallest run.
    struct LineBox {
        std::size_t begin, end;
        float ascent, height, width;
    };
    // Lines past the 64th are neither measured nor drawn.
    LineBox lines[64];
    std::size_t nLines = 0;
    float total = 0;
    start = 0;
    for (std::size_t e : lineEnds_) {
        if (nLines == std::size(lines)) break;
        LineBox lb{start, e, 0, 0, 0};
        float trailing = 0;
        for (std::size_t i = start; i < e; ++i) {
            lb.ascent = std::max(lb.ascent, items_[i].ascent);
            lb.height = std::max(lb.height, items_[i].lineHeight);
            lb.width += items_[i].advance;
            // Any other character resets this, so only spaces at the line's end are taken off the
            // width and cannot shift centred or right-aligned text.
            trailing = Space(items_[i].cp) ? trailing + items_[i].advance : 0;
        }
        if (start == e) {  // an empty line keeps the text's own height
            lb.height = t.fontSize * 1.15f;
            lb.ascent = t.fontSize * 0.8f;
        }
        lb.width -= trailing;
        lb.height *= t.lineSpacing;
        total += lb.height;
        lines[nLines++] = lb;
        start = e + 1;
    }

    const float top = rect.y + rect.height;
    // y is the top edge of the next line. For a rect from 0 to 100 and a total of 40, it starts at
    // 100, 70 or 40.
    float y = Row(t.alignment) == 0   ? top
              : Row(t.alignment) == 1 ? rect.y + rect.height * 0.5f + total * 0.5f
                                      : rect.y + total;
    for (std::size_t l = 0; l < nLines; ++l) {
        const LineBox& lb = lines[l];
        const float baseline = y - lb.ascent;
        float x = Column(t.alignment) == 0   ? rect.x
                  : Column(t.alignment) == 1 ? rect.x + (rect.width - lb.width) * 0.5f
                                             : rect.x + rect.width - lb.width;
        for (std::size_t i = lb.begin; i < lb.end; ++i) {
            const Item& it = items_[i];
            if (it.glyph && it.glyph->width > 0) {
                PlacedGlyph g;
                // The box starts at its bottom edge: baseline 100, top 12 and height 15 put it at
                // 97, 3 below the baseline.
                g.box = {x + it.glyph->left, baseline + it.glyph->top - it.glyph->height, it.glyph->width,
                         it.glyph->height};
                g.u = it.glyph->u;
                g.v = it.glyph->v;
                g.uw = it.glyph->width;
                g.vh = it.glyph->height;
                g.color = it.color;
                out.push_back(g);
            } else if (it.noFace && !Space(it.cp)) {
                PlacedGlyph g;
                // The box leaves equal margins in its 0.55 advance: at size 20 it spans 1 to 10 of
                // 11.
                g.box = {x + it.size * 0.05f, baseline, it.size * 0.45f, it.size * 0.7f};
                g.color = {kMagenta.r, kMagenta.g, kMagenta.b, it.color.a};
                g.placeholder = true;
                out.push_back(g);
            }
            x += it.advance;
        }
        y -= lb.height;
    }
}

}  // namespace eng::gfx
