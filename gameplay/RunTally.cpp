#include "gameplay/RunTally.h"

#include <cstdio>

#include "gameplay/BlockLogic.h"
#include "gameplay/PlayerLogic.h"

RunTally RunTally::Current() {
    RunTally t;
    const BlockLogic::RunCounters& c = BlockLogic::Instance().counters;
    const PlayerLogic::Tally& p = PlayerLogic::Instance().tally;
    t.struck = p.hits;
    // Tail pieces that reach the player in the coin run cannot be struck any more: no miss.
    t.misses = c.misses - c.missesAfterSong;
    t.came = t.struck + t.misses;
    t.maxCombo = p.maxCombo;
    return t;
}

std::string RunTally::countsText() const {
    return "Struck " + std::to_string(struck) + " of " + std::to_string(came) + " \xC2\xB7 Misses " +
           std::to_string(misses);
}

std::string RunTally::accuracyText() const {
    char pct[32];
    std::snprintf(pct, sizeof pct, "%.1f%%", accuracy());
    return std::string("Accuracy ") + pct + " \xC2\xB7 Best combo " + std::to_string(maxCombo);
}
