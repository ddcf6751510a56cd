#pragma once
// `laneshot --autoplay SONG`: prepares the song as the song list would, starts the run the way
// a player does, lets the bot play it to the end and writes the run report. `--song SONG`
// goes the same way to the start of the run and leaves it to the player.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/bot/AutoplayBot.h"
#include "engine/clock.h"
#include "engine/frame_task.h"

struct AutoplayOptions {
    int song = 0;
    BotLevel bot = BotLevel::Perfect;
    bool longMode = false;
    bool expert = false;
    bool buy = false;     // the song, weapon and scene are bought first (coins or videos) when not owned
    bool revive = false;  // a run that dies is revived by an advertisement (once)
    bool triple = false;  // the results' coins are tripled by an advertisement
    int weapon = -1;      // equipped through the store before the run; -1: as it is
    int scene = -1;       // installed through the store before the run; -1: as it is
    bool claim = false;   // the day's sign-in gift is claimed instead of the dialog closed
    std::uint64_t seed = 1;
    std::string report;  // file; empty: none
};

class Autoplay {
public:
    // Whether the song table knows the song.
    static bool KnownSong(int song);
    // The whole run, as the frame loop's run mode (FrameLoop::Run): each frame's touches are
    // queued in its drivers phase. clock is the frame clock those frames move; it and error
    // outlive the task. Returns the exit status: 0 finished or died, 1 failed (no music, or
    // the run did not end).
    static eng::Task<int> Run(AutoplayOptions o, const eng::FrameClock& clock, std::string* error);
    // `laneshot --song SONG`: prepares the song straight away (not through the song list),
    // waits until its run waits for the start touch and chooses the mode on the picker; the
    // player takes it from there. A run mode as Run is. Returns the exit status: 0 ready, 1
    // failed (error set).
    static eng::Task<int> StartRun(AutoplayOptions o, const eng::FrameClock& clock, std::string* error);
    // The report of the run so far.
    static nlohmann::json Report();

    // The script step {"autoplay": true}: the bot plays the run in progress from here, before
    // every following frame (a run that waits for its start tap is started first).
    static void HandOver(BotLevel level, std::uint64_t seed, const eng::FrameClock& clock);
    // The handed-over bot's step, in the frame loop's drivers phase (the launcher registers it).
    static void BeforeFrame();
};
