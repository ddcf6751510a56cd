#pragma once
// What the song list asks of the recorded runs, which sit above the screens: whether a replay
// of a song's top score exists, and to watch it (the list's row offers "Watch best run"). The
// game's wiring registers the replays behind it; with none registered no row offers one.
class IBestRuns {
public:
    virtual ~IBestRuns() = default;
    virtual bool Has(int song, int topScore) = 0;
    virtual void Watch(int song, int topScore) = 0;

    // Kept for the process (the wiring is code, not state).
    static void Register(IBestRuns* runs);
    // The registered one, or null.
    static IBestRuns* Get();
};
