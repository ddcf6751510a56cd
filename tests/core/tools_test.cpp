#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "core/AppConstant.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/MessageCtrl.h"
#include "core/TimeTool.h"
#include "core/VibrateTool.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/reset.h"

TEST(KeepThree, PadsToAtLeastThreeDigits) {
    struct Case {
        long long n;
        const char* want;
    } cases[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}, {1234, "1234"}};
    for (const auto& c : cases) EXPECT_EQ(MathTools::KeepThree(c.n), c.want) << c.n;
}

namespace {
// The Unix stamp of a local date-time in a zone `east` hours ahead of UTC.
std::int64_t Stamp(int y, int mon, int d, int h, int min, int sec, int east) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = min;
    tm.tm_sec = sec;
    return static_cast<std::int64_t>(timegm(&tm)) - east * 3600;
}

// Sets TZ for the test's life.
struct Zone {
    std::string old;
    bool had;
    explicit Zone(const char* tz) : had(std::getenv("TZ") != nullptr) {
        if (had) old = std::getenv("TZ");
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};
}  // namespace

// A new day is a later local calendar date than the stamp's, in any time zone.
TEST(ISHour24, NewDayIsALaterLocalDate) {
    struct Case {
        const char* tz;  // POSIX form: "XWT+8" is 8 hours west of UTC
        int east;
        std::int64_t now, last;
        bool newDay;
    } cases[] = {
        // An evening west of UTC and a morning east of it, when the UTC date differs.
        {"XWT+8", -8, Stamp(2024, 3, 5, 20, 0, 0, -8), Stamp(2024, 3, 5, 19, 59, 59, -8), false},
        {"XET-9", 9, Stamp(2024, 3, 6, 7, 0, 0, 9), Stamp(2024, 3, 6, 6, 59, 59, 9), false},
        {"XWT+8", -8, Stamp(2024, 3, 5, 23, 59, 59, -8), Stamp(2024, 3, 5, 0, 0, 0, -8), false},
        {"XWT+8", -8, Stamp(2024, 3, 6, 0, 0, 0, -8), Stamp(2024, 3, 5, 23, 59, 59, -8), true},
        {"XET-9", 9, Stamp(2024, 3, 7, 7, 0, 0, 9), Stamp(2024, 3, 5, 7, 0, 0, 9), true},
        {"XFT+5", -5, Stamp(2024, 4, 1, 0, 0, 1, -5), Stamp(2024, 3, 31, 23, 0, 0, -5), true},
        {"XCT-1", 1, Stamp(2025, 1, 1, 0, 0, 10, 1), Stamp(2024, 12, 31, 23, 59, 59, 1), true},
        {"UTC0", 0, Stamp(2024, 3, 5, 12, 0, 0, 0), Stamp(2024, 3, 5, 11, 59, 59, 0), false},
    };
    for (const auto& c : cases) {
        Zone z(c.tz);
        EXPECT_EQ(TimeTool::ISHour_24(c.last, c.now), c.newDay) << c.tz << " " << c.now << " " << c.last;
    }
}

TEST(AppSet, MemoryClassThresholds) {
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

// The tool follows the platform's vibrator when it is replaced.
TEST(VibrateTool, AsksThePlatformEachTime) {
    auto first = std::make_unique<eng::DesktopVibrator>(false);
    eng::Platform::SetVibrator(std::move(first));
    VibrateTool& tool = VibrateTool::Instance();
    EXPECT_FALSE(tool.IsExcludedDevice());
    auto second = std::make_unique<eng::DesktopVibrator>(true);
    const eng::DesktopVibrator* now = second.get();
    eng::Platform::SetVibrator(std::move(second));  // frees the first
    tool.StartVibrate();
    EXPECT_EQ(now->requests(), 1);
    EXPECT_TRUE(tool.IsExcludedDevice());
    eng::Platform::SetVibrator(nullptr);
    tool.StartVibrate();
    EXPECT_FALSE(tool.IsExcludedDevice());
}

// The reset between tests reaches every piece of the foundation's state, whichever of its
// files this program happens to link: the roots of the scene were once kept across it.
TEST(Reset, ClearsTheFoundationsStaticsAndInstancesInItsFixedOrder) {
    eng::Node* root = eng::Node::Create("MainScript");
    CommonComs::MainObj = root;
    CommonComs::CanvasRoot = root;
    AppConstant::CanvasWidth = 1;
    SceneConst::SetPanDingXianZ(9.0f);
    (void)MessageCtrl::Instance();
    eng::ResetAll();
    EXPECT_EQ(CommonComs::MainObj, nullptr);
    EXPECT_EQ(CommonComs::CanvasRoot, nullptr);
    EXPECT_EQ(AppConstant::CanvasWidth, AppConstant::ResolutionWidth);
    EXPECT_FLOAT_EQ(SceneConst::PanDingXianZ(), 4.6f);
    EXPECT_FALSE(MessageCtrl::HasInstance());
}
