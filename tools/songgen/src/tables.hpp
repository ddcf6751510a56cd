// The two song tables (and the weapon table, for shot sound names) as the
// generator reads them.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "levels.hpp"

namespace songgen {

struct SongRow {
    int id = 0;
    std::string name;
    std::string author;
    int shortSongTime = 0;  // seconds
    int line = 0;           // line in song_list, for messages
};

struct DifficultyRow {
    int id = 0;
    float bpm = 0;
    float newBpm = 0;
    int bomb = 0;
    float interval = 0;
    float intervalMin = 0;
    float intervalMax = 0;
    int hardMode = 0;
    float hmTime = 0;
    int line = 0;
};

// The level a difficulty row asks for: the tutorial by its id, the rest by
// the bomb period, the knob a player feels first.
Level levelOf(const DifficultyRow& row);

struct SongSetup {
    int id = 0;
    std::string name;
    std::string author;
    double bpm = 0;  // playing tempo (newBpm)
    int shortSongTime = 0;
    bool packed = false;
    bool tutorial = false;
    Level level = Level::Normal;
    DifficultyRow difficulty;
};

class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits the generator can honour.
inline constexpr double kMinBpm = 70.0;
inline constexpr double kMaxBpm = 180.0;
inline constexpr int kMinShortSongTime = 30;
inline constexpr int kMaxShortSongTime = 120;
inline constexpr double kMinSongSeconds = 60.0;
inline constexpr double kMaxSongSeconds = 150.0;

bool isPackedSong(int id);
inline constexpr int kTutorialSong = 2015;
// The tutorial run spawns this many blocks inside its run length (ms).
inline constexpr int kTutorialBlocks = 129;
inline constexpr double kTutorialSeconds = 74.5;
inline constexpr double kMinTutorialBpm = 108.0;
inline constexpr double kMaxTutorialBpm = 120.0;

// Cells of each line after the header, split at ',' and trimmed.
std::vector<std::vector<std::string>> readCsv(const std::string& path, std::vector<int>* lineNumbers);

// Reads both tables and checks every row against what the generator can
// make; throws TableError naming the file, line and id of the first bad row.
std::vector<SongSetup> loadSongs(const std::string& songListPath, const std::string& difficultyPath);

// soundName column of the weapon table; empty when the file does not exist.
std::vector<std::string> loadShotSounds(const std::string& equipListPath);

}  // namespace songgen
