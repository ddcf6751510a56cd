#pragma once
// Seedable random numbers; every random draw of the game goes through here.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [min, max].
    static float Range(float min, float max);
    static float value();  // [0, 1]
    static std::uint64_t seed() { return seed_; }

private:
    static std::mt19937_64& gen();
    static std::uint64_t seed_;
};

}  // namespace eng
