#pragma once
// The markup that texts carry: <size=N>..</size>, <color=#RRGGBB[AA]>..</color>, <b>, <i>.
// Anything else, including a broken tag, stays literal text.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace eng {

struct TextRun {
    std::string text;
    float size = 0;  // 0: the text's own size
    Color color{};
    bool hasColor = false;
    bool bold = false, italic = false;
};

std::vector<TextRun> ParseRichText(std::string_view text);
// The text with its markup removed.
std::string StripRichText(std::string_view text);
// "#RRGGBB" or "#RRGGBBAA"; false when malformed.
bool ParseHexColor(std::string_view hex, Color* out);

}  // namespace eng
