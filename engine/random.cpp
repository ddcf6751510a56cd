#include "engine/random.h"

#include <cmath>

namespace eng {

void Random::Seed(std::uint64_t s) {
    state().seed = s;
    game().Seed(s);
}

void RandomStream::SeedFromGame(std::uint64_t salt) { gen_.seed(Random::seed() ^ salt); }

int RandomStream::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Draws below 2^64 mod span are redrawn, so that the rest splits evenly into span parts.
    const std::uint64_t threshold = (0 - span) % span;
    std::uint64_t r = gen_();
    while (r < threshold) r = gen_();
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(r % span));
}

float RandomStream::Range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    // 24 random bits: a uniform float in [0, 1). Scaled in double so that no width overflows.
    const double u = static_cast<double>(gen_() >> 40) * 0x1p-24;
    const float f = static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * u);
    // Rounding may land on hi itself, which the range excludes.
    return f < hi ? f : std::nextafter(hi, lo);
}

}  // namespace eng
