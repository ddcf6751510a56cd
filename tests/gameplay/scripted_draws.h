#pragma once
// A random stream for the track's pure rules: hands out the draws it was given, in order, and
// checks each falls in the range asked for.
#include <gtest/gtest.h>

#include <deque>

namespace track_test {

struct Scripted {
    std::deque<int> draws;
    int taken = 0;
    int Range(int lo, int hi) {
        EXPECT_FALSE(draws.empty()) << "more draws than scripted";
        if (draws.empty()) return lo;
        const int v = draws.front();
        draws.pop_front();
        EXPECT_GE(v, lo);
        EXPECT_LT(v, hi);
        ++taken;
        return v;
    }
};

}  // namespace track_test
