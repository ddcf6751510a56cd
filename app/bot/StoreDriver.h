#pragma once
// Drives the menus as a player would, for the autoplay command: closes what opened by itself
// over the main menu (the daily sign-in, claiming its gift first when asked), and outfits the
// next run through the store: the weapon and the scene are bought (coins or videos, as the
// row says) when asked to, then equipped and installed.
#include <functional>
#include <string>

#include "engine/frame_task.h"

class StoreDriver {
public:
    // A tap through hit testing, over the frames it takes; false with the reason.
    using Tap = std::function<eng::Task<bool>(const std::string& path, std::string* why)>;

    // True once nothing opened by itself covers the menu; *claimed tells whether the day's gift
    // was claimed (only with claim, and only when one could be). Both run over the frames
    // they take.
    static eng::Task<bool> CloseMenuDialogs(bool claim, const Tap& tap, std::string* why, bool* claimed);
    // weapon / scene: a table id, or -1 to leave it as it is. Ends back on the Music tab.
    // False with the reason (not in the table, not owned without buy, too few coins, no
    // advertisement); nothing is spent then.
    static eng::Task<bool> Outfit(int weapon, int scene, bool buy, const Tap& tap, std::string* why);
};
