#pragma once
// Songs a player imported from their own files. Each lives in a folder of its own under
// "usersongs/" in private storage, with a record ("song.json") holding its song-list row,
// its difficulty row and what the import found. Their ids come from a range the packed
// tables never use, and the song and difficulty tables list them after the packed rows.
#include <filesystem>
#include <string>
#include <vector>

#include "data/CsvTables.h"

namespace UserSongs {

inline constexpr int kFirstId = 100000;
inline constexpr int kLastId = 199999;
inline constexpr const char* kFolder = "usersongs";
inline constexpr const char* kRecord = "song.json";
inline constexpr const char* kSongFile = "song.mp3";
inline constexpr const char* kPreviewFile = "preview.mp3";
inline constexpr const char* kBeatMapFile = "beatmap.json";
inline constexpr const char* kCoverFile = "cover.png";

bool IsUserSong(int songId);

// One imported song as its record holds it.
struct Record {
    std::string hash;    // SHA-256 of the source file, for telling a second import
    std::string source;  // the source file's name
    std::string level;   // easy, normal or hard
    float bpm = 0;
    bool tempoFound = true;  // false: charted on onsets alone
    int notes = 0;
    int durationMs = 0;
    SongList song;
    Difficulty difficulty;
};

// "usersongs/" under a data directory, and one song's folder there.
std::filesystem::path Root(const std::filesystem::path& dataDir);
std::filesystem::path Folder(const std::filesystem::path& dataDir, int songId);
// The same under the game's private storage.
std::filesystem::path Folder(int songId);

std::string ToJson(const Record& r);
// False with a reason when the text is not a record of an imported song.
bool FromJson(const std::string& text, Record* out, std::string* why);

// Every imported song under the data directory, by id. A folder whose record does not read
// is skipped with a warning (logged, or added to `problems` when given: the log belongs to
// the main thread); temporary folders of an import under way are not songs.
std::vector<Record> List(const std::filesystem::path& dataDir, std::vector<std::string>* problems = nullptr);

// The song and difficulty tables read again at their next use, so that they list the
// imported songs as they are now.
void Reload();

}  // namespace UserSongs
