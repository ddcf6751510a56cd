#pragma once
// The save points of the whole application (screens write their own records when they
// close). Each writes only records that were changed; a controller never used has nothing
// to write and is not created for it.
class DataSave {
public:
    // The application goes to the background: player, weapons, scenes, recommendations; the
    // analytics record (LogEventDataCtrl) joins them once it exists.
    static void Background();
    // The player quits: player, weapons, scenes, recommendations.
    static void Quit();
};
