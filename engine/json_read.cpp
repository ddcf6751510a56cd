/*
 * Turns JSON library failures into one-line messages and prints JSON values in bounded length.
 * ParseJson first has CheckJsonDepth scan the raw text, so the recursive work on a tree starts
 * only for text within the limit; if parsing then throws, DescribeJsonError finds the byte, Where
 * turns it into line and column, and Reason adds a trimmed cause. JsonForLine is separate:
 * PutBounded writes a little more than the limit at most, and ClipForLine makes the final cut.
 * Nothing here keeps state between calls.
 */
#include "engine/json_read.h"

#include <utility>

#include "engine/log.h"

namespace eng {

namespace {

using nlohmann::json;

// Finds where the parser stopped; everything else it reads is dropped.
struct Locator : json::json_sax_t {
    std::size_t at = 0;
    // True tells the parser to carry on, so every callback but parse_error returns it.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(json::number_integer_t) override { return true; }
    bool number_unsigned(json::number_unsigned_t) override { return true; }
    bool number_float(json::number_float_t, const json::string_t&) override { return true; }
    bool string(json::string_t&) override { return true; }
    bool binary(json::binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(json::string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const json::exception&) override {
        at = position;
        return false;
    }
};

std::string Where(std::string_view text, std::string_view source, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return (source.empty() ? std::string() : std::string(source) + ": ") + "invalid JSON at byte " +
           std::to_string(byte) + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

// The library's own words, without the token it quotes after "last read:".
std::string Reason(const json::exception& e) {
    const std::string w = e.what();
    // 406 is the library's id for a number too large to store; its message quotes that number, so
    // fixed words replace it.
    if (e.id == 406) return "number out of range";
    const std::size_t start = w.find("syntax error");
    if (start == std::string::npos) return "not a JSON document";
    const std::size_t end = w.find("; last read:", start);
    return w.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Compact JSON text, stopping once past max bytes (a step may hold a 100 MB string).
void PutBounded(const json& v, std::string& out, std::size_t max) {
    if (out.size() > max) return;
    auto quoted = [&](const std::string& s) {
        // Cutting at max + 1 bytes still leaves the output longer than max, so the later clip sees
        // the overrun. The cut may split a UTF-8 character, which dump would throw on without the
        // replace handler.
        out += json(s.substr(0, max + 1)).dump(-1, ' ', false, json::error_handler_t::replace);
    };
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= max; ++it) {
            if (!std::exchange(first, false)) out += ',';
            quoted(it.key());
            out += ':';
            PutBounded(it.value(), out, max);
        }
        out += '}';
    } else if (v.is_array()) {
        // Each level writes its bracket before going deeper, so the size check bounds the
        // recursion too.
        out += '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= max; ++it) {
            if (!std::exchange(first, false)) out += ',';
            PutBounded(*it, out, max);
        }
        out += ']';
    } else if (v.is_string()) {
        quoted(v.get_ref<const std::string&>());
    } else {
        out += v.dump();
    }
}

}  // namespace

std::string JsonForLine(const json& value, std::size_t max) {
    std::string out;
    PutBounded(value, out, max);
    return ClipForLine(out, max);
}

std::string DescribeJsonError(std::string_view text, std::string_view source, const json::exception& e) {
    std::size_t byte = 0;
    // Only parse_error carries a position. Other exceptions, such as a number out of range, need a
    // second parse with Locator to find it.
    if (const auto* pe = dynamic_cast<const json::parse_error*>(&e)) {
        byte = pe->byte;
    } else {
        Locator l;
        json::sax_parse(text, &l);
        byte = l.at;
    }
    return Where(text, source, byte) + ": " + Reason(e);
}

bool CheckJsonDepth(std::string_view text, std::string_view source, std::string* error) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets inside
            // strings are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 256 still passes; the opening bracket of level 257 is refused.
            if (++depth > kMaxJsonDepth) {
                if (error)
                    *error = Where(text, source, i + 1) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                             " levels";
                return false;
            }
        } else if (c == ']' || c == '}') {
            // Pairs are not matched here; a stray closing bracket just lowers the count and is
            // left to the parser to reject.
            --depth;
        }
    }
    return true;
}

}  // namespace eng
