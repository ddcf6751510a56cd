#pragma once
// Importing a player's own audio file as a song: decoded (libsndfile), analysed (aubio:
// tempo, beats, onsets, pitch), charted within the level's band, mastered to the set's
// loudness, encoded (LAME) and stored under "usersongs/" with its rows. Runs on any thread:
// it touches no single instance, only files under the data directory it is given.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/UserSongs.h"
#include "levels.hpp"

namespace SongImport {

using songgen::Level;

// "easy", "normal" or "hard"; false for anything else (the tutorial is not a level to import at).
bool ParseLevel(std::string_view text, Level* out);

struct Options {
    std::filesystem::path file;
    std::string title;   // empty: the file's tag, else its name
    std::string artist;  // empty: the file's tag, else "Unknown artist"
    Level level = Level::Normal;
    std::filesystem::path dataDir;
    // Share done, 0 to 1, from the importing thread.
    std::function<void(float)> progress;
    // Set from another thread to stop; the import then leaves nothing behind.
    const std::atomic<bool>* cancel = nullptr;
};

struct Result {
    bool ok = false;
    std::string error;      // one line, when not ok
    bool existing = false;  // the same file was imported before: that song
    UserSongs::Record record;
    std::filesystem::path folder, beatMap, audio, preview, cover;
    double seconds = 0;  // wall time the import took
};

Result Import(const Options& options);

// Removes temporary folders that an interrupted import left behind (those of a process
// that still runs are left alone).
void CleanLeftovers(const std::filesystem::path& dataDir);

// Deletes an imported song's folder; false with a reason when there is no such song.
bool Remove(const std::filesystem::path& dataDir, int songId, std::string* error);

// A tag fit for a title line: control characters and markup removed, white space
// collapsed, invalid UTF-8 dropped, cut at a character boundary to at most maxBytes.
std::string CleanTag(std::string_view raw, std::size_t maxBytes);

// The one object `laneshot import --json` prints.
std::string ResultJson(const Result& r);

// ---- analysis and charting (pure; the tests drive them directly) ----------------------------

struct Onset {
    double time = 0;      // s
    double strength = 0;  // the onset function's value, relative
};

struct Analysis {
    double seconds = 0;
    double bpm = 0;  // 70 to 180 when the tempo was found
    bool tempoFound = false;
    std::vector<double> beats;  // s, from the beat tracker
    int downbeatPhase = 0;      // beats[i] with i % 4 == phase start a bar
    std::vector<Onset> onsets;
    double pitchHop = 0;        // s between pitch frames
    std::vector<float> pitch;   // MIDI note per frame, 0 when unpitched
    double energyHop = 0;       // s between energy frames
    std::vector<float> energy;  // RMS per frame
};

Analysis Analyse(const std::vector<float>& mono, int rate);

struct Note {
    int unit = 0;    // start, 1/32 beats from the song's start
    int length = 0;  // units; above 16 a long note
};

struct Chart {
    float bpm = 0;
    std::vector<Note> notes;
    int totalUnits = 0;
    std::string entries;  // the beat map's entry string
};

Chart MakeChart(const Analysis& a, Level level);

// The beat map file for a chart.
std::string BeatMapJson(const Chart& chart, int id, const std::string& title, const std::string& artist);

}  // namespace SongImport
