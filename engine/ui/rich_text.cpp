/*
 * Cuts marked-up text into a flat list of runs, each carrying the whole style in force for its
 * characters. One left-to-right scan holds the current style, a buffer of literal characters and a
 * stack of open tags. An accepted tag first flushes the buffer under the old style and only then
 * changes the style. Anything not accepted is copied as text, and a tag left open simply lasts to
 * the end. Stripping runs the same parser, so it drops exactly the tags that parsing honours.
 */
#include "engine/ui/rich_text.h"

#include <charconv>

namespace eng {

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes `out` only on success, so a caller's colour survives a malformed string. Alpha stays 1
// when only six digits are given: "#FF8000" yields 1, 128/255 (about 0.502), 0 and 1.
bool ParseHexColor(std::string_view hex, Color* out) {
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return false;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < (hex.size() - 1) / 2; ++i) {
        const int hi = HexDigit(hex[1 + 2 * i]), lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    *out = {c[0], c[1], c[2], c[3]};
    return true;
}

namespace {
struct Style {
    float size = 0;
    Color color{};
    bool hasColor = false;
    bool bold = false, italic = false;
};
enum class Tag { Size, Color, Bold, Italic };
// Keeps the whole style from before the tag, so closing it restores the outer value: after an
// inner size of 30 inside a size of 20, the text goes back to 20.
struct Open {
    Tag tag;
    Style before;
};
}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Open> stack;
    Style cur;
    std::string pending;
    // Must run before `cur` changes, since the buffered characters belong to the old style.
    // Neighbouring tags with nothing between them produce no empty run.
    auto flush = [&] {
        if (pending.empty()) return;
        runs.push_back({pending, cur.size, cur.color, cur.hasColor, cur.bold, cur.italic});
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = false;
                Style next = cur;
                if (!tag.empty() && tag[0] == '/') {
                    const std::string_view name = tag.substr(1);
                    Tag t{};
                    bool known = true;
                    if (name == "size")
                        t = Tag::Size;
                    else if (name == "color")
                        t = Tag::Color;
                    else if (name == "b")
                        t = Tag::Bold;
                    else if (name == "i")
                        t = Tag::Italic;
                    else
                        known = false;
                    // Only the innermost open tag can be closed. In "<b><i>x</b>" the closing tag
                    // does not match the italic on top, so it stays as text and the run remains
                    // bold and italic.
                    if (known && !stack.empty() && stack.back().tag == t) {
                        next = stack.back().before;
                        stack.pop_back();
                        handled = true;
                    }
                    if (handled) {
                        flush();
                        cur = next;
                    }
                } else if (tag.starts_with("size=")) {
                    const std::string_view v = tag.substr(5);
                    float sz = 0;
                    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), sz);
                    // The number must fill the whole value, so "12px" is refused, and it must be
                    // positive because 0 in a run stands for the text's own size.
                    if (ec == std::errc() && p == v.data() + v.size() && sz > 0) {
                        flush();
                        stack.push_back({Tag::Size, cur});
                        cur.size = sz;
                        handled = true;
                    }
                } else if (tag.starts_with("color=")) {
                    Color c;
                    if (ParseHexColor(tag.substr(6), &c)) {
                        flush();
                        stack.push_back({Tag::Color, cur});
                        cur.color = c;
                        cur.hasColor = true;
                        handled = true;
                    }
                } else if (tag == "b" || tag == "i") {
                    flush();
                    stack.push_back({tag == "b" ? Tag::Bold : Tag::Italic, cur});
                    (tag == "b" ? cur.bold : cur.italic) = true;
                    handled = true;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only this one character is taken as literal, and the scan resumes right after it. In
        // "<<b>" the first bracket becomes text and the "<b>" behind it still works.
        pending.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const auto& r : ParseRichText(text)) out += r.text;
    return out;
}

}  // namespace eng
