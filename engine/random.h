#pragma once
// Seedable random numbers; every random draw of the game goes through here. The generator's
// output is fixed by the C++ standard and the mapping to ranges is ours, so a seed gives the
// same numbers on every platform and standard library.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // Integer in [minInclusive, maxExclusive), every value equally likely; minInclusive when
    // the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [min, max); min when the range is empty.
    static float Range(float min, float max);
    static float value();  // [0, 1)
    static std::uint64_t seed() { return seed_; }
    // Back to the default seed (1), as at start-up.
    static void Reset() { Seed(1); }

private:
    static std::mt19937_64& gen();
    static std::uint64_t seed_;
};

}  // namespace eng
