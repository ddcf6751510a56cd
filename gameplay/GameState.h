#pragma once
// The run state: one value at a time, consulted each frame by every gameplay manager.
#include <cstdint>

enum class GameState : std::uint8_t {
    None = 0,       // before start-up
    Wind = 1,       // menus, no run
    GameReady = 2,  // the run's scene is loaded, the in-run screen is open
    RunWait = 3,    // the gun is in place; waiting for the start tap
    AdsWait = 4,    // revived by an advertisement; waiting for a touch
    BlockRun = 5,   // the song plays and blocks come
    GoldRun = 6,    // the song is over; the closing coin shower runs
    Pause = 7,
    Died = 8,            // health reached 0; the death dialog is open
    SensitivitySet = 9,  // the aiming-sensitivity screen is open
    UIGoldPlay = 10,     // coins fly to the coin counter on a screen
    Account = 11,        // the results screen is open
};

const char* GameStateName(GameState s);
