#pragma once
// The run clock: whole milliseconds of the run. Each frame of the run moves it on by the
// frame's whole milliseconds; each spawn sets it to the heard position of the run's song, so
// the drift between frame time and music time is taken out at every note.
#include <algorithm>

#include "engine/audio/audio_system.h"

class RunClock {
public:
    // ms: where the reading is kept (the track's blockPlayTime, which the rest of the game
    // reads and the tests set).
    explicit RunClock(int& ms) : ms_(ms) {}
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;

    // The song the run re-syncs to, handed over when the run starts it.
    void Follow(eng::MusicClock heard) { heard_ = heard; }
    const eng::MusicClock& heard() const { return heard_; }

    void Reset() { ms_ = 0; }
    // One frame of the run: its whole milliseconds (the fraction is dropped, as the next
    // re-sync puts it back).
    void Advance(float frameMs) { ms_ += static_cast<int>(frameMs); }
    // Sets the clock to the heard position, in whole ms, and returns that position to the
    // fraction. Before the song's start has reached the listener (a positive audio offset) the
    // position is below 0 and the clock stays at 0: a block placed by it must still arrive
    // when its note is heard.
    double Resync() {
        const double heard = heard_.HeardMs();
        ms_ = std::max(0, static_cast<int>(heard));
        return heard;
    }
    int ms() const { return ms_; }

private:
    int& ms_;
    eng::MusicClock heard_;
};
