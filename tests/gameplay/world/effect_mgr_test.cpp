/*
 * Plays, hides and replays effects through EffectMgr, then compares two lists kept per type: the
 * instances made so far and the entries being stepped. Stopping an instance clears its playing
 * flag at once, while its entry leaves the active list on a later frame, so several checks step
 * one frame first. Instances are kept after they stop and can be used again.
 */
#include <gtest/gtest.h>

#include "engine/render/particles.h"
#include "gameplay/EffectMgr.h"
#include "tests/gameplay/world/world_fixture.h"

using world_test::ErrorsSince;
using world_test::Options;

namespace {
constexpr EffectType kLines = EffectType::KX_Effect_GunSpeed_001;
constexpr EffectType kChip = EffectType::KX_Effect_GunChip_BlueSce;

void Play(EffectType t, eng::Vec3 pos, float seconds, bool useOld = false, bool loadFirst = false) {
    EffectMgr::Instance().PlayEffect(t, EffectDimensionality::_3D, pos, {0, 0, 0}, seconds, useOld, loadFirst, false);
}
// at() throws for a type with no entry yet, so play or preload the type before calling this.
Effects& Of(EffectType t) { return *EffectMgr::Instance().allEffects.at(t); }
int Playing(EffectType t) {
    int n = 0;
    for (auto& p : Of(t).Parteicles) n += p->isPlaying;
    return n;
}
}  // namespace

TEST(Effects, HideOnAnUnplayedTypeDoesNothingAndEachHideStopsOnePlayingInstance) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    EffectMgr::Instance().HideEffect(kLines);
    EXPECT_TRUE(EffectMgr::Instance().allEffects.empty());
    // The long lifetime keeps all three playing, so no instance is free for reuse and only
    // HideEffect can lower the count.
    for (int i = 0; i < 3; ++i) Play(kLines, {25, 0, 0}, 9999);
    ASSERT_EQ(Of(kLines).Parteicles.size(), 3u);
    for (int left : {2, 1, 0}) {
        EffectMgr::Instance().HideEffect(kLines);
        EXPECT_EQ(Playing(kLines), left);
    }
    g.Frames(1);
    EXPECT_TRUE(Of(kLines).ActivateParteicles.empty());
    // A free instance is taken again before a new one is made.
    Play(kLines, {25, 0, 0}, 9999);
    EXPECT_EQ(Of(kLines).Parteicles.size(), 3u);
}

TEST(Effects, AUseOldReplayMovesTheInstanceAndItsClockRunsTwiceAsFast) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    Play(kChip, {24, 0, 10}, 1, true);
    g.RunMs(400);
    Particle* p = Of(kChip).Parteicles[0].get();
    const float timer = p->timer;
    EXPECT_NEAR(timer, 0.4f, 0.02f);
    Play(kChip, {26, 0, 20}, 1, true);
    ASSERT_EQ(Of(kChip).Parteicles.size(), 1u);
    // The replay adds a second active entry for the same instance without resetting its timer.
    // Both entries advance that timer, so one frame adds 2/60 s, about 0.033.
    EXPECT_EQ(Of(kChip).ActivateParteicles.size(), 2u);
    EXPECT_EQ(p->node->position(), (eng::Vec3{26, 0, 20}));
    EXPECT_TRUE(p->particle->isPlaying());
    g.Frames(1);
    EXPECT_NEAR(p->timer - timer, 2 * (1.0f / 60), 1e-3f);
    // What was left of the first play, at double speed.
    g.RunMs((1 - timer) / 2 * 1000 - 40);
    // With the timer at 0.4, 0.6 / 2 = 0.3 s was left at the replay. One frame plus 260 ms is
    // about 0.277 s, so it still plays; 60 ms more passes the end.
    EXPECT_TRUE(p->isPlaying);
    g.RunMs(60);
    EXPECT_FALSE(p->isPlaying);
    EXPECT_EQ(p->node->position(), (eng::Vec3{-5000, -5000, 0}));
    g.Frames(1);
    EXPECT_TRUE(Of(kChip).ActivateParteicles.empty());
}

TEST(Effects, LifetimeZeroStopsOnTheFirstStepAndAPreloadOnlyMakesTheInstance) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    Play(EffectType::KX_Effect_Money_001, {0, 0, 0}, 0, true, true);
    Effects& money = Of(EffectType::KX_Effect_Money_001);
    ASSERT_EQ(money.Parteicles.size(), 1u);
    EXPECT_FALSE(money.Parteicles[0]->isPlaying);
    EXPECT_TRUE(money.ActivateParteicles.empty());
    for (float seconds : {0.0f, -1.0f}) {
        Play(kChip, {25, 0, 5}, seconds);
        // Even with no lifetime the instance counts as playing until a frame steps it, which is
        // where the expiry is noticed.
        EXPECT_EQ(Playing(kChip), 1);
        g.Frames(1);
        EXPECT_EQ(Playing(kChip), 0) << seconds;
    }
}

TEST(Effects, AnUnknownTypeIsAnErrorLineAndPlaysNothing) {
    testing_support::Game g(Options());
    world_test::Boot(g);
    // Taken after Boot, so start-up messages are not counted among the two expected errors.
    const std::size_t mark = eng::Log::history().size();
    // The count is one past the last valid type and -1 is just below the first, so both ends of
    // the range check are covered.
    Play(static_cast<EffectType>(kEffectTypeCount), {0, 0, 0}, 1);
    Play(static_cast<EffectType>(-1), {0, 0, 0}, 1);
    EXPECT_TRUE(EffectMgr::Instance().allEffects.empty());
    const auto errors = ErrorsSince(mark);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "unknown effect type 18");
}
