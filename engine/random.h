#pragma once
// Seedable random numbers; every random draw of the game goes through here. The generator's
// output is fixed by the C++ standard and the mapping to ranges is ours, so a seed gives the
// same numbers on every platform and standard library.
#include <cstdint>
#include <random>

#include "engine/context.h"

namespace eng {

// One sequence of draws. The game's sequence (`Random`) is one; a motion that draws on its own
// clock (every frame, or every leg of an idle sway) keeps one of its own, so that when its
// draws happen to fall never shifts the game's later draws.
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 1) : gen_(seed) {}
    void Seed(std::uint64_t seed) { gen_.seed(seed); }
    // Starts over from the game's seed, told apart from other streams by salt.
    void SeedFromGame(std::uint64_t salt);
    // Integer in [minInclusive, maxExclusive), every value equally likely; minInclusive when
    // the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [min, max); min when the range is empty.
    float Range(float min, float max);
    float value() { return Range(0.0f, 1.0f); }  // [0, 1)

private:
    std::mt19937_64 gen_;
};

class Random {
public:
    static void Seed(std::uint64_t seed);
    static int Range(int minInclusive, int maxExclusive) { return game().Range(minInclusive, maxExclusive); }
    static float Range(float min, float max) { return game().Range(min, max); }
    static float value() { return game().value(); }
    static std::uint64_t seed() { return state().seed; }
    // Back to the default seed (1), as at start-up.
    static void Reset() { Seed(1); }

    // What the game context owns for this facade (engine/context.h).
    struct State {
        std::uint64_t seed = 1;
        RandomStream game{1};
    };

private:
    static RandomStream& game() { return state().game; }
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng
