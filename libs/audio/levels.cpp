/*
 * Holds the fixed name and the fixed chart limits of each difficulty level, both looked up by the
 * Level value.
 */
#include "levels.hpp"

namespace songgen {

const char* levelName(Level level) {
    switch (level) {
        case Level::Tutorial: return "tutorial";
        case Level::Easy: return "easy";
        case Level::Normal: return "normal";
        case Level::Hard: return "hard";
    }
    return "?";
}

const LevelRule& levelRule(Level level) {
    // Tutorial: a note at most every beat, 2 notes/s at the most.
    static const LevelRule rules[] = {
        {1.5, 2.2, 2.0, 0.45, 32, 25, 40, 13, 16, 2.6f, 3.5f, -1.0f},
        {1.2, 2.2, 4.0, 0.25, 13, 18, 24, 11, 12, 2.2f, 2.5f, 16.0f},
        {2.2, 3.5, 5.5, 0.20, 8, 12, 17, 9, 10, 1.9f, 2.15f, 0.0f},
        {3.5, 5.0, 7.0, 0.16, 8, 8, 11, 6, 8, 1.4f, 1.85f, -1.0f},
    };
    // The enum value is the row index, so rows must keep the order of Level: Hard is 3 and takes
    // the last row. A new level needs a row here and a name above.
    return rules[static_cast<int>(level)];
}

}  // namespace songgen
