/*
 * Reads the CSV files into rows that map a column name to its text. ReadTables calls ReadCsv for
 * each file, and that uses SplitLine for the header and the data lines alike.
 */
#include "tables.h"

#include <fstream>
#include <sstream>

namespace art {

namespace {

std::vector<std::string> SplitLine(const std::string& line) {
    // Starts with one empty cell, so "a,," gives three cells. For example a,"b,""c""" gives a and
    // b,"c".
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"')
                out.back() += '"', ++i;
            else if (ch == '"')
                quoted = false;
            else
                out.back() += ch;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            out.emplace_back();
        } else if (ch != '\r') {
            out.back() += ch;
        }
    }
    return out;
}

}  // namespace

// Rows are appended to what `rows` already holds; `why` is written on failure alone.
bool ReadCsv(const std::filesystem::path& file, std::vector<CsvRow>* rows, std::string* why) {
    std::ifstream in(file);
    if (!in) {
        *why = "cannot read " + file.string();
        return false;
    }
    std::string line;
    if (!std::getline(in, line)) {
        *why = file.string() + " is empty";
        return false;
    }
    // A byte-order mark would be part of the first column's name.
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const std::vector<std::string> header = SplitLine(line);
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        const std::vector<std::string> cells = SplitLine(line);
        CsvRow row;
        // Short lines get empty strings and surplus cells are dropped, so a header column can be
        // read with at().
        for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = i < cells.size() ? cells[i] : "";
        rows->push_back(std::move(row));
    }
    return true;
}

bool ReadTables(const std::filesystem::path& csvDir, Tables* t, std::string* why) {
    // Stops at the first failure, leaving the tables before it filled.
    return ReadCsv(csvDir / "song_list.csv", &t->songs, why) && ReadCsv(csvDir / "equip_list.csv", &t->equips, why) &&
           ReadCsv(csvDir / "scene_list.csv", &t->scenes, why);
}

}  // namespace art
