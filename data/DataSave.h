#pragma once
// The save points of the whole application (screens write their own records when they
// close). Each writes only records that were changed; a controller never used has nothing
// to write and is not created for it.
#include <nlohmann/json.hpp>

class DataSave {
public:
    // The application goes to the background: player, weapons, scenes, recommendations and
    // the analytics record.
    static void Background();
    // The player quits: player, weapons, scenes, recommendations and the analytics record.
    static void Quit();
    // The records of the game's rules as they stand in memory (player, weapons, scenes,
    // recommendations, settings, rating), by save-file name: what a replay starts from.
    static nlohmann::json Snapshot();
};
