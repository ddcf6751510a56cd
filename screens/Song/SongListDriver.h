#pragma once
// Drives the song list as a player would, for the autoplay command: drags the Main page until
// the song's row is in view, then taps its button (Buy first when asked to and the coins
// allow, Watch when the song is unlocked by an advertisement). And what the menus show, for
// dumps.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/frame_task.h"

class SongListDriver {
public:
    // A tap through hit testing on a screen path, over the frames it takes; false with the
    // reason.
    using Tap = std::function<eng::Task<bool>(const std::string& path, std::string* why)>;

    // The song list is on screen (not while the first launch's tutorial holds it).
    static bool Open();
    // The song's run is being prepared once this returns true; false with the reason (not on
    // the list, too few coins, no advertisement, the game quit). Runs over the frames it takes.
    static eng::Task<bool> Start(int song, bool buy, const Tap& tap, std::string* why);
    // Drags the Main page until the row at that data index is wholly in view.
    static eng::Task<bool> ScrollTo(int dataIndex, std::string* why);
    // The path of the live row showing the song, e.g. "SongView:SongList/Viewport/Content/#2".
    static std::string RowPath(int song, bool newPage = false);

    // The script condition on a song's preview ({"wait_for": {"preview": SONG}}).
    static void RegisterScriptConditions();

    // The main menu and both song pages: coins shown, gifts left, the tab, and every live row.
    static nlohmann::json Dump();
};
