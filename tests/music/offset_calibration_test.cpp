// Finding the audio offset from taps along a click track, and setting it by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/settings.h"
#include "music/OffsetCalibration.h"
#include "tests/support/game_fixture.h"

namespace {

using C = OffsetCalibration;

// Taps on clicks 4.. (after the count-in) at the click plus lag, with a jitter cycling
// −jitter, 0, +jitter, 0 ms, and wild taps (far off) at the given taps.
C Tapped(double lag, double jitter, int taps, std::vector<int> wild = {}, double offsetThen = 20) {
    C c;
    c.Begin(1000, offsetThen);
    for (int i = 0; i < taps; ++i) {
        double at = 1000 + (C::kCountIn + i) * C::kBeatMs + lag + (i % 4 == 0 ? -jitter : i % 4 == 2 ? jitter : 0);
        if (std::find(wild.begin(), wild.end(), i) != wild.end()) at += (i % 2 ? 180 : -170);
        c.Tap(at);
    }
    return c;
}

TEST(OffsetCalibration, FindsAKnownLag) {
    const struct {
        const char* name;
        double lag;
        std::vector<int> wild;
    } cases[] = {
        {"late", 47, {}},
        {"early", -33, {}},
        {"three wild taps", 47, {1, 7, 11}},
        {"wild early", -80, {3, 5, 15}},
    };
    for (const auto& c : cases) {
        const C cal = Tapped(c.lag, 6, C::kTaps, c.wild);
        const C::Estimate e = cal.estimate();
        EXPECT_EQ(e.taken, 16) << c.name;
        EXPECT_EQ(e.trusted, 16 - static_cast<int>(c.wild.size())) << c.name;
        EXPECT_TRUE(e.enough) << c.name;
        EXPECT_NEAR(cal.Suggested(), 20 + c.lag, 2) << c.name;
    }
}

TEST(OffsetCalibration, TooFewTrustedTapsKeepTheOldValue) {
    const C nine = Tapped(40, 3, 9);
    EXPECT_FALSE(nine.estimate().enough);
    EXPECT_EQ(nine.Suggested(), 20);
    // Count-in taps do not count.
    C c;
    c.Begin(0, 5);
    for (int i = 0; i < C::kCountIn; ++i) c.Tap(i * C::kBeatMs);
    EXPECT_EQ(c.estimate().taken, 0);
}

TEST(OffsetCalibration, NudgesClampsAndSaves) {
    testing_support::TempDir t;
    const auto file = t.path() / "settings.json";
    std::ofstream(file) << R"({"signingKey": "k", "audioOffsetMs": 0})";
    std::string msg;
    ASSERT_EQ(eng::Settings::Load(file, &msg), eng::Settings::LoadResult::Ok);
    EXPECT_EQ(C::Nudge(+10), 10);
    EXPECT_EQ(C::Nudge(-1), 9);
    EXPECT_EQ(C::Set(720), 500);  // clamped
    EXPECT_EQ(C::Set(-999), -500);
    EXPECT_EQ(C::Nudge(+1), -499);
    std::string error;
    ASSERT_TRUE(C::Save(&error)) << error;
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto j = nlohmann::json::parse(ss.str());
    EXPECT_EQ(j["audioOffsetMs"], -499);
    EXPECT_EQ(j["signingKey"], "k");  // the other keys stay
    eng::Settings::Reset();
}

}  // namespace
