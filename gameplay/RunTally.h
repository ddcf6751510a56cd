#pragma once
// How a run went, in numbers a player reads: the blocks struck of those that came, the
// misses, the accuracy and the longest combo, from the run's own counts. Shown on the
// results screen and, so far, in the pause window.
#include <string>

struct RunTally {
    int struck = 0;  // blocks and long-block pieces struck
    int came = 0;    // of those that reached the player while they could be struck
    int misses = 0;  // came and passed unstruck (the tail pieces of the coin run not counted)
    int maxCombo = 0;
    // Struck of came, as a percentage; 100 when nothing has come yet.
    double accuracy() const { return came > 0 ? 100.0 * struck / came : 100.0; }

    // The current run's tally.
    static RunTally Current();
    // "Struck 123 of 130 · Misses 7" and "Accuracy 94.6% · Best combo 58".
    std::string countsText() const;
    std::string accuracyText() const;
    std::string text() const { return countsText() + "\n" + accuracyText(); }
};
