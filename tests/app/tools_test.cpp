/*
 * Table-driven checks of small static helpers, with no game built: padding numbers, telling a new
 * day from a timestamp, and turning memory in megabytes into a class and then a frame rate.
 */
#include <gtest/gtest.h>

#include "app/AppSet.h"
#include "app/TimeTool.h"

TEST(KeepThree, PadsToAtLeastThreeDigits) {
    struct Case {
        long long n;
        const char* want;
    } cases[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}, {1234, "1234"}};
    for (const auto& c : cases) EXPECT_EQ(MathTools::KeepThree(c.n), c.want) << c.n;
}

TEST(ISHour24, NewDayTest) {
    // Timestamps are in seconds. One second ago and two days ago both keep well away from the
    // 24-hour limit.
    const std::int64_t now = TimeTool::ToTimestamp();
    EXPECT_FALSE(TimeTool::ISHour_24(now - 1));
    EXPECT_TRUE(TimeTool::ISHour_24(now - 2 * 24 * 3600));
}

TEST(AppSet, MemoryClassThresholds) {
    // Both limits belong to the lower class: 3072 is still LessThree, while 3073 is MoreThree.
    struct Case {
        int mb;
        MemorySize cls;
        int fps;
    } cases[] = {{8192, MemorySize::MoreThree, 60}, {3073, MemorySize::MoreThree, 60},
                 {3072, MemorySize::LessThree, 45}, {1025, MemorySize::LessThree, 45},
                 {1024, MemorySize::LessOne, 30},   {512, MemorySize::LessOne, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(AppSet::ClassFor(c.mb), c.cls) << c.mb;
        EXPECT_EQ(AppSet::FrameRateFor(AppSet::ClassFor(c.mb)), c.fps) << c.mb;
    }
}
