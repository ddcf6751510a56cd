#pragma once
// Drives the menus as a player would, for the autoplay command: closes what opened by itself
// over the main menu (the daily sign-in, claiming its gift first when asked), and outfits the
// next run through the store: the weapon and the scene are bought (coins or videos, as the
// row says) when asked to, then equipped and installed.
#include <functional>
#include <string>

class StoreDriver {
public:
    using Tap = std::function<bool(const std::string& path, std::string* why)>;

    // True once nothing opened by itself covers the menu; *claimed tells whether the day's gift
    // was claimed (only with claim, and only when one could be).
    static bool CloseMenuDialogs(bool claim, const std::function<bool()>& frame, const Tap& tap, std::string* why,
                                 bool* claimed);
    // weapon / scene: a table id, or -1 to leave it as it is. Ends back on the Music tab.
    // False with the reason (not in the table, not owned without buy, too few coins, no
    // advertisement); nothing is spent then.
    static bool Outfit(int weapon, int scene, bool buy, const std::function<bool()>& frame, const Tap& tap,
                       std::string* why);
};
