#pragma once
// Where the next block goes and where a moving block heads: pure rules over the five lanes
// (0 leftmost .. 4). The entries before this one and a random stream go in, a lane comes out.
// Rng is anything with `int Range(int minInclusive, int maxExclusive)`; the track passes the
// game's generator, a test a scripted one. The order of the draws is part of the rules: a seed
// gives the same run only while it stays.

namespace lanes {

constexpr int kLanes = 5;

// A random lane, but not `last` and at most two lanes from it; any lane when last is -1.
template <class Rng>
int SpreadFrom(int last, Rng& rng) {
    const int a = rng.Range(0, kLanes);
    if (last == -1) return a;
    if (a == last) {
        if (last == 0) return 1;
        if (last == kLanes - 1) return kLanes - 2;
        return rng.Range(0, 2) == 0 ? last - 1 : last + 1;
    }
    if (a - last >= 3) return last + 2;
    if (last - a >= 3) return last - 2;
    return a;
}

// What the choice of the next block's lane reads.
struct Before {
    bool hasLast = false;      // a block was placed before in this run
    int lastLane = 0;          // the lane that block was given
    bool lastIsShort = false;  // it is a block of length 8: the next one stays in its lane
    bool lastIsLong = false;   // it is a long block's piece
    bool first = false;        // this is the beat map's first entry
    // The song's difficulty row, when it has one.
    bool hasRow = false;
    float interval = -1, intervalMin = 0, intervalMax = 0;
    float gap = 0;                // the previous entry's length
    bool previousIsNote = false;  // the previous entry is a note
};

// The difficulty table's rule: a gap inside its band spreads from the last lane, any other
// gap starts anywhere.
template <class Rng>
int ByGap(const Before& b, Rng& rng) {
    if (b.hasRow && b.intervalMin <= b.gap && b.gap <= b.intervalMax) return SpreadFrom(b.lastLane, rng);
    return SpreadFrom(-1, rng);
}

// The next block's lane.
template <class Rng>
int NextLane(const Before& b, Rng& rng) {
    if (!b.hasLast) return SpreadFrom(-1, rng);
    if (b.lastIsShort) return b.lastLane;
    if (b.lastIsLong) return SpreadFrom(b.lastLane, rng);
    // The rules below read the entry before this one; the first entry has none, so it takes
    // the rule for a run with nothing before it.
    if (b.first) return SpreadFrom(-1, rng);
    const float interval = b.hasRow ? b.interval : -1;
    if (interval == -1) return ByGap(b, rng);
    if (interval == 0) return b.previousIsNote ? b.lastLane : ByGap(b, rng);
    return interval >= b.gap ? b.lastLane : ByGap(b, rng);
}

// Where a moving block in `lane` heads: a random lane two or more away, else the far edge.
template <class Rng>
int MoveTarget(int lane, Rng& rng) {
    const int a = rng.Range(0, kLanes);
    if (a - lane >= 2 || lane - a >= 2) return a;
    return a > 2 ? 0 : kLanes - 1;
}

}  // namespace lanes
