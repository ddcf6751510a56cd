#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/random.h"
#include "engine/reset.h"

namespace {
std::vector<double> Draws() {
    std::vector<double> out;
    for (int i = 0; i < 6; ++i) out.push_back(eng::Random::Range(0, 100));
    out.push_back(eng::Random::Range(-3, 4));
    out.push_back(eng::Random::Range(-2147483647 - 1, 2147483647));
    for (int i = 0; i < 3; ++i) out.push_back(eng::Random::Range(-0.25f, 0.25f));
    out.push_back(eng::Random::value());
    return out;
}
}  // namespace

// The same seed gives these numbers on every platform: the generator's output is fixed by the
// standard and the mapping to ranges is ours.
TEST(Random, SeedGivesAFixedSequence) {
    eng::Random::Seed(42);
    const std::vector<double> want = {
        6, 24, 50, 62, 81, 28, 1, 506284666, -0.113062978, -0.0548645854, -0.243808627, 0.523705542};
    const std::vector<double> got = Draws();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
}

TEST(Random, ResetAllStartsTheDefaultSequenceAgain) {
    eng::Random::Seed(1);
    const std::vector<double> fresh = Draws();
    eng::Random::Seed(99);
    Draws();
    eng::ResetAll();
    EXPECT_EQ(eng::Random::seed(), 1u);
    EXPECT_EQ(Draws(), fresh);
}

// Integers cover [min, max) evenly; floats stay below max even where rounding would reach it.
TEST(Random, RangesHoldTheirBounds) {
    eng::Random::Seed(7);
    struct Case {
        int lo, hi;
    } ints[] = {{0, 3}, {-5, -2}, {10, 11}, {0, 360}};
    for (const auto& c : ints) {
        std::vector<int> seen(static_cast<std::size_t>(c.hi - c.lo));
        for (int i = 0; i < 20000; ++i) {
            const int v = eng::Random::Range(c.lo, c.hi);
            ASSERT_TRUE(v >= c.lo && v < c.hi) << v;
            ++seen[static_cast<std::size_t>(v - c.lo)];
        }
        for (int n : seen) {
            EXPECT_GT(n, 0) << c.lo << ".." << c.hi;
            if (seen.size() <= 3) {
                EXPECT_NEAR(n, 20000.0 / seen.size(), 20000.0 / seen.size() * 0.1) << c.lo << ".." << c.hi;
            }
        }
    }
    EXPECT_EQ(eng::Random::Range(4, 4), 4);
    EXPECT_EQ(eng::Random::Range(4, 2), 4);
    const float tight = std::nextafter(1.0f, 2.0f);
    struct FCase {
        float lo, hi;
    } floats[] = {{-0.4f, 0.4f}, {1.0f, tight}, {1e6f, 1e6f + 0.0625f}, {-3.4e38f, 3.4e38f}};
    for (const auto& c : floats)
        for (int i = 0; i < 20000; ++i) {
            const float v = eng::Random::Range(c.lo, c.hi);
            ASSERT_TRUE(v >= c.lo && v < c.hi) << v;
        }
    EXPECT_EQ(eng::Random::Range(2.0f, 2.0f), 2.0f);
}

// A stream of its own is decided by the game's seed and its salt, and drawing from it, however
// often, leaves the game's sequence where it was.
TEST(Random, AStreamOfItsOwnLeavesTheGameSequenceAlone) {
    eng::Random::Seed(5);
    const std::vector<double> plain = Draws();
    eng::Random::Seed(5);
    eng::RandomStream a, b, other;
    a.SeedFromGame(0x77);
    b.SeedFromGame(0x77);
    other.SeedFromGame(0x78);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float v = a.Range(-1.0f, 1.0f);
        EXPECT_EQ(v, b.Range(-1.0f, 1.0f));
        differs |= v != other.Range(-1.0f, 1.0f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(Draws(), plain);
}
