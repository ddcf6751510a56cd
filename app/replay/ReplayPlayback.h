#pragma once
// `laneshot --replay FILE`: the recorded run played again. The file is read and checked
// before the game starts; the game then runs on a scratch copy of the player's records as they
// stood at the run's start (the player's own are never touched: a replay pays nothing), with
// the songs the player has; the run is prepared as the song list would, and from its wait
// for the start the replay's seed and touches drive it. Its report must be the recorded one.
#include <string>

#include "engine/clock.h"
#include "engine/frame_task.h"

struct LaunchOptions;

class ReplayPlayback {
public:
    // Reads and checks the file and sets up the scratch data directory; points the options at
    // it (data directory, seed, frame step). False with failure() when the replay is refused.
    static bool Prepare(LaunchOptions& o);
    // Plays it, as the frame loop's run mode, on the frame clock given (which outlives the
    // task); writes the report to reportFile when it matched. Returns the exit status: 0
    // reproduced, 1 refused or not reproduced (failure() says why).
    static eng::Task<int> Run(std::string reportFile, const eng::FrameClock& clock);
    // Removes the scratch directory.
    static void Cleanup();
    static const std::string& failure();
};
