#include "engine/random.h"

namespace eng {

std::uint64_t Random::seed_ = 1;

std::mt19937_64& Random::gen() {
    static std::mt19937_64 g(seed_);
    return g;
}

void Random::Seed(std::uint64_t s) {
    seed_ = s;
    gen().seed(s);
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(gen());
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(gen());
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace eng
