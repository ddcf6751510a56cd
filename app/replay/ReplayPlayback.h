#pragma once
// `laneshot --replay FILE`: the recorded run played again. The file is read and checked
// before the game starts; the game then runs on a scratch copy of the player's records as they
// stood at the run's start (the player's own are never touched: a replay pays nothing), with
// the songs the player has; the run is prepared as the song list would, and from its wait
// for the start the replay's seed and touches drive it. Its report must be the recorded one.
#include <optional>
#include <string>

#include "engine/clock.h"
#include "engine/frame_task.h"

struct LaunchOptions;
class ReplayWatch;

class ReplayPlayback {
public:
    // Reads and checks the file and sets up the scratch data directory; points the options at
    // it (data directory, seed, frame step). False with failure() when the replay is refused.
    static bool Prepare(LaunchOptions& o);
    // Plays it, as the frame loop's run mode, on the frame clock given (which outlives the
    // task); writes the report to reportFile when it matched. Returns the exit status: 0
    // reproduced, 1 refused or not reproduced (failure() says why). With a watch (which outlives
    // the task too), it paces the run's frames and holds them while paused; a watch the player
    // stopped ends the playback early with 0 and no report.
    static eng::Task<int> Run(std::string reportFile, const eng::FrameClock& clock, ReplayWatch* watch = nullptr);
    // Removes the scratch directory.
    static void Cleanup();
    static const std::string& failure();

    // "Watch best run": the song list's row asks for a replay to be watched; the launcher
    // takes the request between frames and plays it the same way.
    static void RequestWatch(const std::string& file);
    static std::optional<std::string> TakeWatchRequest();
    // Registers the song list's question for best runs (Replays::BestRun) and its request.
    static void WireBestRuns();
};
