#pragma once
// Where a bomb goes beside its block, and where a moving block then heads: pure rules over
// the five lanes, with the random stream passed in as for the lane chooser.

namespace bombs {

// The bomb's lane for a block in `blockLane`: on the side with room, never on the block.
template <class Rng>
int BombLane(int blockLane, Rng& rng) {
    switch (blockLane) {
        case 0: return rng.Range(2, 5);
        case 1: return rng.Range(3, 5);
        case 2: return rng.Range(0, 2) == 0 ? 0 : 4;
        case 3: return rng.Range(0, 2);
        default: return rng.Range(0, 3);
    }
}

struct MovingBlockPlan {
    bool follow = false;  // the bomb moves with the block
    int endLane = 0;      // where the block heads
};

// A moving block beside a bomb: far from it (three lanes or more) it heads to two lanes
// beside the bomb and goes alone; near it, it heads to the far edge and the bomb follows.
inline MovingBlockPlan PlanMove(int blockLane, int bombLane) {
    if (blockLane - bombLane >= 3 || bombLane - blockLane >= 3)
        return {false, blockLane < bombLane ? bombLane - 2 : bombLane + 2};
    if (blockLane <= bombLane) return {true, blockLane == 0 ? 1 : 0};
    return {true, blockLane == 4 ? 3 : 4};
}

}  // namespace bombs
