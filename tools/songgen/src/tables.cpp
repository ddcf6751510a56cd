/*
 * Reads the comma-separated game tables and turns them into checked input for the generator.
 * readCsv splits a file into trimmed cells, toInt and toFloat convert them strictly, and loadSongs
 * joins the song list with the difficulty table by id, giving one SongSetup per song in song-list
 * order. The first problem found throws a TableError, so a caller gets a complete list or none.
 * loadShotSounds uses the same reader but accepts a file that cannot be opened.
 */
#include "tables.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace songgen {

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // A cell of nothing but blanks becomes empty; without this return, substr would get npos as
    // its start and throw.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string where(const std::string& path, int line, const std::string& id) {
    return path + " line " + std::to_string(line) + (id.empty() ? "" : " (id " + id + ")");
}

// The whole cell must be a number: "12a" leaves end on the 'a' and is refused. An empty cell needs
// its own test, since end then already points at the terminator.
int toInt(const std::string& cell, const std::string& ctx, const char* column) {
    const std::string t = trim(cell);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old value would look like a failure
    // here.
    errno = 0;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The explicit range matters where long has 64 bits, because a larger value would pass strtol
    // and then change in the cast to int.
    if (t.empty() || *end != '\0' || errno != 0 || v < -2147483647L || v > 2147483647L)
        throw TableError(ctx + ": column " + column + " is not an integer: '" + t + "'");
    return static_cast<int>(v);
}

float toFloat(const std::string& cell, const std::string& ctx, const char* column) {
    const std::string t = trim(cell);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(t.c_str(), &end);
    // strtof accepts "inf" and "nan" without setting errno, so isfinite has to refuse them. The
    // tempo checks in loadSongs rely on this, as NaN compares false with both limits.
    if (t.empty() || *end != '\0' || errno != 0 || !std::isfinite(v))
        throw TableError(ctx + ": column " + column + " is not a number: '" + t + "'");
    return v;
}

}  // namespace

// The tutorial is recognised by its id, whatever its bomb value. The other tests run from Easy
// down, so a row that meets both minimums is Easy and one that meets neither is Hard.
Level levelOf(const DifficultyRow& row) {
    if (row.id == kTutorialSong) return Level::Tutorial;
    if (row.bomb >= levelRule(Level::Easy).bombMin) return Level::Easy;
    if (row.bomb >= levelRule(Level::Normal).bombMin) return Level::Normal;
    return Level::Hard;
}

bool isPackedSong(int id) {
    // The check at the end of loadSongs repeats these ids; change both together.
    static const int packed[] = {2015, 2016, 2002, 2023, 2037, 2059};
    return std::find(std::begin(packed), std::end(packed), id) != std::end(packed);
}

// The first line that is not empty is taken as the header and dropped. There is no quoting, so
// every comma separates: "a,,b" gives three cells and a trailing comma gives an empty last one.
// Line numbers are appended in step with the rows, so lineNumbers should be empty on entry.
std::vector<std::vector<std::string>> readCsv(const std::string& path, std::vector<int>* lineNumbers) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TableError(path + ": cannot be read");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int number = 0;
    bool header = true;
    while (std::getline(in, line)) {
        // Counted before any line is skipped, so that messages give the line number an editor
        // shows.
        ++number;
        // Binary mode leaves the '\r' of Windows line ends in place. It has to go before the empty
        // test, or blank lines would count as rows.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (;;) {
            const auto comma = line.find(',', start);
            cells.push_back(trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        rows.push_back(std::move(cells));
        if (lineNumbers) lineNumbers->push_back(number);
    }
    return rows;
}

std::vector<SongSetup> loadSongs(const std::string& songListPath, const std::string& difficultyPath) {
    constexpr std::size_t kSongColumns = 18;
    constexpr std::size_t kDifficultyColumns = 9;

    std::vector<int> songLines;
    const auto songCells = readCsv(songListPath, &songLines);
    std::vector<SongRow> songs;
    std::set<int> seen;
    for (std::size_t i = 0; i < songCells.size(); ++i) {
        const auto& c = songCells[i];
        const std::string ctx = where(songListPath, songLines[i], c.empty() ? "" : c[0]);
        // Checked before any cell is indexed. The exact count also catches a comma inside a name,
        // which would shift the cells after it.
        if (c.size() != kSongColumns)
            throw TableError(ctx + ": has " + std::to_string(c.size()) + " cells, expected " +
                             std::to_string(kSongColumns));
        SongRow row;
        row.id = toInt(c[0], ctx, "id");
        row.name = c[1];
        row.author = c[5];
        row.shortSongTime = toInt(c[17], ctx, "ShortSongTime");
        row.line = songLines[i];
        if (row.id <= 0) throw TableError(ctx + ": song id must be positive");
        // insert reports false in second when the id is already in the set.
        if (!seen.insert(row.id).second) throw TableError(ctx + ": duplicate song id");
        if (row.shortSongTime < kMinShortSongTime || row.shortSongTime > kMaxShortSongTime)
            throw TableError(ctx + ": ShortSongTime " + std::to_string(row.shortSongTime) +
                             " s cannot be honoured (allowed " + std::to_string(kMinShortSongTime) + " to " +
                             std::to_string(kMaxShortSongTime) + " s)");
        songs.push_back(row);
    }
    if (songs.empty()) throw TableError(songListPath + ": has no songs");

    std::vector<int> diffLines;
    const auto diffCells = readCsv(difficultyPath, &diffLines);
    // Keyed by id for the join below. Rows that match no song are still checked in full, then left
    // unused.
    std::map<int, DifficultyRow> difficulty;
    for (std::size_t i = 0; i < diffCells.size(); ++i) {
        const auto& c = diffCells[i];
        const std::string ctx = where(difficultyPath, diffLines[i], c.empty() ? "" : c[0]);
        if (c.size() != kDifficultyColumns)
            throw TableError(ctx + ": has " + std::to_string(c.size()) + " cells, expected " +
                             std::to_string(kDifficultyColumns));
        DifficultyRow row;
        row.id = toInt(c[0], ctx, "id");
        row.bpm = toFloat(c[1], ctx, "bpm");
        row.newBpm = toFloat(c[2], ctx, "newBpm");
        row.bomb = toInt(c[3], ctx, "bomb");
        row.interval = toFloat(c[4], ctx, "interval");
        row.intervalMin = toFloat(c[5], ctx, "intervalMin");
        row.intervalMax = toFloat(c[6], ctx, "intervalMax");
        row.hardMode = toInt(c[7], ctx, "HardMode");
        row.hmTime = toFloat(c[8], ctx, "HMTime");
        row.line = diffLines[i];
        if (row.newBpm < kMinBpm || row.newBpm > kMaxBpm) {
            // A stream prints 128.5 as it stands, where std::to_string would give 128.500000.
            std::ostringstream msg;
            msg << ctx << ": newBpm " << row.newBpm << " cannot be honoured (allowed " << kMinBpm << " to " << kMaxBpm
                << ")";
            throw TableError(msg.str());
        }
        if (!difficulty.emplace(row.id, row).second) throw TableError(ctx + ": duplicate id");
    }

    std::vector<SongSetup> setups;
    for (const auto& s : songs) {
        const auto d = difficulty.find(s.id);
        if (d == difficulty.end())
            throw TableError(where(songListPath, s.line, std::to_string(s.id)) + ": no row in " + difficultyPath);
        SongSetup setup;
        setup.id = s.id;
        setup.name = s.name;
        setup.author = s.author;
        // The tempo comes from newBpm; the bpm column is only passed along inside
        // setup.difficulty.
        setup.bpm = d->second.newBpm;
        setup.shortSongTime = s.shortSongTime;
        setup.packed = isPackedSong(s.id);
        setup.tutorial = s.id == kTutorialSong;
        setup.difficulty = d->second;
        setup.level = levelOf(d->second);
        // The tutorial plays a note at most every beat, at most 2 per second,
        // and still needs its 129 blocks before the run ends.
        if (setup.tutorial && (setup.bpm > kMaxTutorialBpm || setup.bpm < kMinTutorialBpm)) {
            std::ostringstream msg;
            msg << where(difficultyPath, d->second.line, std::to_string(s.id))
                << ": the tutorial song needs a tempo of " << kMinTutorialBpm << " to " << kMaxTutorialBpm
                << " (one note a beat, " << kTutorialBlocks << " notes before " << kTutorialSeconds
                << " s, at most 2 a second), not " << setup.bpm;
            throw TableError(msg.str());
        }
        setups.push_back(setup);
    }
    // Looks in the finished setups, so a packed song must be in both tables by now.
    for (int id : {2015, 2016, 2002, 2023, 2037, 2059})
        if (std::none_of(setups.begin(), setups.end(), [id](const SongSetup& s) { return s.id == id; }))
            throw TableError(songListPath + ": packed song " + std::to_string(id) + " is missing");
    return setups;
}

std::vector<std::string> loadShotSounds(const std::string& equipListPath) {
    // readCsv throws on a file it cannot open, so this probe turns a missing table into an empty
    // list. A table with only a header gives an empty list too.
    std::ifstream probe(equipListPath);
    if (!probe) return {};
    std::vector<int> lines;
    const auto rows = readCsv(equipListPath, &lines);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A minimum, not an exact count as in loadSongs, because only the ninth cell is used.
        if (rows[i].size() < 9)
            throw TableError(where(equipListPath, lines[i], rows[i].empty() ? "" : rows[i][0]) +
                             ": has no soundName cell");
        const std::string& n = rows[i][8];
        // Spelled out because isalnum depends on the locale and must not be given a negative char.
        // Dots, slashes and spaces fail, and so does an empty cell.
        const bool safe = !n.empty() && std::all_of(n.begin(), n.end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                   ch == '-';
        });
        // The name becomes a file name: keep it to plain characters.
        if (!safe)
            throw TableError(where(equipListPath, lines[i], rows[i][0]) + ": soundName '" + n +
                             "' is not a plain file name");
        // Weapons that share a sound give one entry. The linear search keeps the order of the
        // table, which a set would sort away.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    return names;
}

}  // namespace songgen
