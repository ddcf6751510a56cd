// The levels a chart is made for, shared by the song generator, its checker
// and the import of a player's own files, so that every song of a level plays
// alike.
#pragma once

namespace songgen {

// How hard a song plays. The tutorial is its own level, below easy.
enum class Level { Tutorial, Easy, Normal, Hard };
const char* levelName(Level level);

// What each level allows: note density (notes per second over the charted
// span, and over any 5 s), the smallest gap between two notes, and the
// difficulty-row values that go with it, so that blocks, bombs, lanes and
// moving blocks get harder together with the chart.
struct LevelRule {
    double minMean, maxMean;  // notes/s from the first to the last note
    double maxPeak;           // notes/s over any 5 s
    double minGapSeconds;     // between two note starts
    int minGapUnits;          // the same in 1/32 beats
    int bombMin, bombMax;     // blocks between bomb attempts
    int hardModeMin, hardModeMax;
    float hmTimeMin, hmTimeMax;
    float interval;  // lane rule
};
const LevelRule& levelRule(Level level);
}  // namespace songgen
