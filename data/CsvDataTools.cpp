/*
 * Loads a text resource, breaks it into numbered lines and then into rows of cells keyed by
 * integer id, and converts single cells to numbers. NumberedLines does the loading for both
 * GetDataArrayByPath and ReadCsvToDic. The ReadCsvData template takes its rows from ReadCsvToDic
 * and passes their cells through ParseInt, ParseFloat or Trim. A bad row is logged and left out
 * while the rest of the table still loads.
 */
#include "data/CsvDataTools.h"

#include <charconv>

#include "engine/resources.h"

namespace {
// Lines keep the '\r' of a "\r\n" ending, so the last cell of a row relies on this set to lose it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string CsvDataTools::Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// n commas give n + 1 cells: "a,,b" gives "a", "" and "b", and an empty line gives one empty cell,
// so cells[0] exists for every caller.
std::vector<std::string> CsvDataTools::SplitCells(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            cells.emplace_back(line.substr(start));
            return cells;
        }
        cells.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

// The whole trimmed cell must be a number: " +12 " gives 12, while "12x", "+-3" and an empty cell
// fail. On failure out keeps its old value; why may be null.
bool CsvDataTools::ParseInt(std::string_view cell, int& out, std::string* why) {
    const std::string t = Trim(cell);
    std::string_view v = t;
    // from_chars takes a minus but not a plus.
    if (v.size() > 1 && v[0] == '+' && v[1] != '-') v.remove_prefix(1);
    int value = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
        if (why) *why = ec == std::errc::result_out_of_range ? "integer out of range" : "not an integer";
        return false;
    }
    out = value;
    return true;
}

// Follows ParseInt's rules; "1e99" does not fit a float and is reported as out of range.
bool CsvDataTools::ParseFloat(std::string_view cell, float& out, std::string* why) {
    const std::string t = Trim(cell);
    std::string_view v = t;
    if (v.size() > 1 && v[0] == '+' && v[1] != '-') v.remove_prefix(1);
    float value = 0;
    // Plain or with an exponent ("1e-3"); never hexadecimal.
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), value, std::chars_format::general);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
        if (why) *why = ec == std::errc::result_out_of_range ? "number out of range" : "not a decimal number";
        return false;
    }
    out = value;
    return true;
}

std::optional<std::vector<CsvDataTools::Line>> CsvDataTools::NumberedLines(const std::string& path) {
    const auto text = eng::Resources::LoadText(path);
    if (!text) {
        eng::Log::Error("table resource not found: " + path);
        return std::nullopt;
    }
    std::vector<Line> lines;
    std::string_view rest = *text;
    int number = 0;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++number;
        // A line holding only the "\r" of a "\r\n" ending is as empty as a bare "\n".
        if (line.empty() || line == "\r") continue;
        lines.push_back({number, std::string(line)});
    }
    return lines;
}

std::vector<std::string> CsvDataTools::GetDataArrayByPath(const std::string& path) {
    std::vector<std::string> out;
    if (auto lines = NumberedLines(path))
        for (auto& l : *lines) out.push_back(std::move(l.text));
    return out;
}

IdMap<std::vector<std::string>> CsvDataTools::ReadCsvToDic(const std::string& path, std::size_t minCells) {
    IdMap<std::vector<std::string>> out;
    const auto lines = NumberedLines(path);
    if (!lines) return out;
    // Index 0 is the header, the first non-blank line wherever it stands.
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const Line& line = (*lines)[i];
        auto cells = SplitCells(line.text);
        const std::string where = "table " + path + " line " + std::to_string(line.number) + ": ";
        // ReadCsvData indexes cells up to the field count it passes as minCells, so a shorter row
        // would be read past its end. Extra cells are accepted, and ignored there.
        if (cells.size() < minCells) {
            eng::Log::Error(where + std::to_string(cells.size()) + " cells, " + std::to_string(minCells) +
                            " expected; row skipped");
            continue;
        }
        int id = 0;
        if (!ParseInt(cells[0], id, nullptr)) {
            eng::Log::Error(where + "first cell \"" + Trim(cells[0]) + "\" is not an integer id; row skipped");
            continue;
        }
        // The first row with an id wins. Add would refuse the second too, but without a log line.
        if (out.Has(id)) {
            eng::Log::Error("表 " + path + "第一列数据（ID）重复");
            continue;
        }
        out.Add(id, std::move(cells));
    }
    return out;
}

// Logs only; Convert then sets the field to 0 and the row stays in the table.
void CsvDataTools::ConversionFailed(const char* typeName, const char* fieldType, const char* fieldName,
                                    const std::string& why, const std::string& cell) {
    eng::Log::Error("报错信息: " + why + "  --》 \r\n  " + typeName + "  里的字段 ：" + fieldType + " " + fieldName +
                    "类型  对应不上值 " + cell);
}
