#pragma once
// The packed tables the pictures are made for (songs, weapons, scenes), read from the source
// tree's CSV files: one header row, comma separated, double quotes around a field that holds
// commas.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace art {

using CsvRow = std::map<std::string, std::string>;

// The rows, or false with the reason.
bool ReadCsv(const std::filesystem::path& file, std::vector<CsvRow>* rows, std::string* why);

struct Tables {
    std::vector<CsvRow> songs, equips, scenes;
};
bool ReadTables(const std::filesystem::path& csvDir, Tables* t, std::string* why);

}  // namespace art
