#pragma once
// What the track spawns for a note entry, as pure rules: the counters of the run and the
// random stream go in, decisions come out; BlockLogic takes the blocks from the pools and
// places them. The draws happen in the order the track asks (the block's lane, its move, then
// its bomb), which is part of the rules: a seed gives the same run only while it stays.
#include <cmath>

#include "gameplay/BombPlanner.h"
#include "gameplay/LaneChooser.h"
#include "gameplay/entities/EntityBase.h"

namespace spawn {

// A block in expert mode moves when the move period comes round.
struct MovePlan {
    bool moving = false;
    int endLane = 0;         // where it heads (its own lane when it stays)
    int moveBlockCount = 0;  // the counter after this block
};
template <class Rng>
MovePlan PlanMove(int lane, int moveBlockCount, int period, Rng& rng) {
    ++moveBlockCount;
    // Reaching the period (not only hitting it exactly): a count carried over from a song with
    // a longer period must not switch moving blocks off for good.
    if (moveBlockCount < period || period <= 0) return {false, lane, moveBlockCount};
    return {true, lanes::MoveTarget(lane, rng), 0};
}

// A bomb's attempt (every bombCirculationCount-th block outside the tutorial): a chance out of
// 11 against the difficulty level (0 to 10), and a bomb that comes goes beside the block.
struct BombPlan {
    bool spawn = false;
    int lane = 0;
};
template <class Rng>
BombPlan PlanBomb(int blockLane, float difficultyScale, Rng& rng) {
    const int chance = rng.Range(0, 11);
    if (difficultyScale < static_cast<float>(chance)) return {};
    return {true, bombs::BombLane(blockLane, rng)};
}

// Beats of a long entry, in blocks: 1 for an entry of longBeat units or less, else its beats
// times the world units per beat. unitsPerBeat: entry units in a beat.
inline int LongBlockCount(int blockLength, int longBeat, int unitsPerBeat, float heightScale) {
    if (blockLength <= longBeat) return 1;
    return static_cast<int>(
        std::floor(static_cast<float>(blockLength) / static_cast<float>(unitsPerBeat) * heightScale));
}

// The tail behind a block of that count: a piece per two blocks, less one, from four on.
inline int TailPieces(int longBlockCount) { return longBlockCount >= 4 ? longBlockCount / 2 - 1 : 0; }

// The part of the i-th tail piece of `pieces`: the first is the head, the last the end.
inline LongBlockParts PiecePart(int i, int pieces) {
    if (i == 0) return LongBlockParts::Head;
    if (i == pieces - 1) return LongBlockParts::End;
    return LongBlockParts::Body;
}

// The colour steps of the blocks: every changeCount-th block steps the colour on, 0, 1, 2,
// 1, 0, 1, 2 ... turning at both ends.
struct ColourRun {
    int nowColorBlock = 0;    // blocks since the last step
    int blockColorIndex = 0;  // the step, 0 to 2
    bool colorForward = true;
};
inline ColourRun NextColour(ColourRun c, int changeCount) {
    if (++c.nowColorBlock < changeCount) return c;
    c.nowColorBlock = 0;
    if (c.colorForward) {
        if (++c.blockColorIndex >= 2) c.colorForward = false;
    } else if (--c.blockColorIndex <= 0) {
        c.colorForward = true;
    }
    return c;
}

}  // namespace spawn
