// A song as the composer lays it out: its character, form and sections, the
// events the synthesiser plays, and the beat-map notes picked from those
// events.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tables.hpp"

namespace songgen {

// One unit is 1/32 of a beat, the beat map's own grid.
inline constexpr int kUnitsPerBeat = 32;
inline constexpr int kUnitsPerBar = 4 * kUnitsPerBeat;
inline constexpr int kUnitsPer16th = kUnitsPerBeat / 4;
inline constexpr int kUnitsPer8th = kUnitsPerBeat / 2;

enum class Inst {
    Kick,
    Snare,
    Clap,
    Rim,
    HatClosed,
    HatOpen,
    Shaker,
    Tom,
    Crash,
    Bass,
    Pad,
    Stab,
    Pluck,
    Keys,
    Strum,
    Lead,
    Riser
};

struct Event {
    Inst inst;
    int unit;    // start on the unit grid
    int length;  // held length in units (0 for one-shots)
    int pitch;   // MIDI note (unused by most drums)
    float vel;   // 0..1
};

enum class Section { Intro, Verse, Build, Drop, Break, Bridge, Outro };
const char* sectionName(Section s);

struct SectionPlan {
    Section kind;
    int startBar;
    int bars;
    double energy;  // 0..1
};

// The shape of a song: which sections come in which order.
enum class Form { Club, VerseChorus, Arc, Rondo, SlowFast, StopStart, Tutorial, Menu };
const char* formName(Form f);

enum class DrumStyle { FourFloor, Breakbeat, Pop, TwoStep, Shuffle, Dembow };
enum class ChordStyle { Pad, Stab, Arp, Keys, Strum };
enum class LeadTimbre { Square, Supersaw, Bell, Flute, EPiano, StringPluck, Organ, Brass };
enum class BassWave { Saw, Square, Fm, Sub };

struct Character {
    int key = 0;                   // tonic pitch class
    int scale = 0;                 // 0 major, 1 minor, 2 dorian, 3 mixolydian
    std::vector<int> progression;  // scale degrees, one chord per bar
    std::vector<int> dropProgression;
    Form form = Form::Club;
    DrumStyle drums = DrumStyle::FourFloor;
    ChordStyle chords = ChordStyle::Pad;
    LeadTimbre lead = LeadTimbre::Square;
    BassWave bassWave = BassWave::Saw;
    int bassPattern = 0;
    double bassCutoff = 500;
    int leadOctave = 5;
    double kickStart = 150, kickEnd = 48, kickDecay = 0.3;
    double snareTone = 190, snareNoiseHz = 2500, snareDecay = 0.15;
    bool clap = false;
    bool shaker = false;
    bool toms = false;
    bool rim = false;
    double hatDecay = 0.04;
    int swingUnits = 0;  // off-beat eighths played this much late
    double reverb = 0.3;
    double delayBeats = 0.75;
    double padCutoff = 2200;
    double busy = 0.5;  // how much the parts move, from the level
    double longNoteChance = 0.5;
    std::uint64_t seed = 0;
};

struct BeatNote {
    int unit;
    int length;  // > 16 only for held notes
    int lane;    // 0..4 hint from the pitch; only the object-bearing reader uses it
};

struct SongPlan {
    SongSetup setup;
    Character ch;
    std::vector<SectionPlan> sections;
    int musicUnits = 0;  // where the last bar ends (the final hit)
    int totalUnits = 0;  // with the ring-out tail
    std::vector<Event> events;
    std::vector<BeatNote> notes;
    bool menu = false;  // menu music: looped, no beat map
    double secondsPerUnit() const { return 60.0 / (setup.bpm * kUnitsPerBeat); }
    double seconds() const { return totalUnits * secondsPerUnit(); }
};

// Seconds the last hit rings out after the music's last bar.
inline constexpr double kTailSeconds = 4.5;

// Lays out a whole song deterministically from the setup and the global seed.
SongPlan compose(const SongSetup& setup, std::uint64_t globalSeed);
// The menu loop: calm, bar-aligned so it loops.
SongPlan composeMenu(std::uint64_t globalSeed);

// The beat-map entry string for the plan's notes.
std::string beatMapEntries(const SongPlan& plan);
// The whole beat-map JSON text.
std::string beatMapJson(const SongPlan& plan);
// What the checker needs to know of the plan: level, form and where each
// section lies (seconds), as JSON.
std::string planJson(const SongPlan& plan);

std::string describe(const SongPlan& plan);

}  // namespace songgen
