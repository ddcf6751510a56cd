/*
 * Runs a LineRebdererAni on a bare node and reads its points back from the node's LineRenderer.
 * The helper sets the fields and then runs the pending starts, so a test begins with a line
 * already laid out. Each later RunUpdatables call moves the points by one step, which the helper's
 * high speed makes a full one.
 */
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/time.h"
#include "engine/world.h"
#include "gameplay/LineRebdererAni.h"

namespace {
LineRebdererAni* Line(int points, eng::Vec3 span) {
    eng::Node* n = eng::Node::Create("Line1");
    n->set_position({25, 1, 3});
    n->AddComponent<eng::LineRenderer>();
    auto* a = n->AddComponent<LineRebdererAni>();
    // Set before the pending starts run, because the first layout already uses the count and the
    // span.
    a->lengthOfLineRenderer = points;
    a->DingDian = span;
    a->GenSuiSpeed = 1000;  // each point settles in one step
    eng::World::Get().RunPendingStarts();
    return a;
}
}  // namespace

TEST(LineAni, ALineOfOnePointIsThePointAtTheNode) {
    LineRebdererAni* a = Line(1, {0, 0, 5});
    ASSERT_EQ(a->lineR->positionCount(), 1);
    EXPECT_EQ(a->lineR->GetPosition(0), (eng::Vec3{25, 1, 3}));
    a->node()->set_position({24, 1, 3});
    eng::World::Get().RunUpdatables(1 / 60.0f);
    ASSERT_EQ(a->lineR->positionCount(), 1);
    EXPECT_EQ(a->lineR->GetPosition(0), (eng::Vec3{24, 1, 3}));
}

TEST(LineAni, PointsTrailAlongTheSpanOrTheFacingWhenFollowing) {
    struct Case {
        bool follow;
        eng::Vec3 expectedStep;
    };
    // Five points have four gaps. Without following, the span of 4 gives steps of 4 / 4 = 1 along
    // z; with following, the distance of 2 gives 2 / 4 = 0.5 along the facing.
    for (const Case c : {Case{false, {0, 0, 1}}, Case{true, {0.5f, 0, 0}}}) {
        SCOPED_TRACE(c.follow);
        LineRebdererAni* a = Line(5, {0, 0, 4});
        ASSERT_EQ(a->lineR->positionCount(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(a->lineR->GetPosition(i).z, 3 + static_cast<float>(i), 1e-4f);
        a->Follow = c.follow;
        a->DingDianJuli = 2;
        a->node()->set_eulerAngles({0, 90, 0});  // facing +x
        eng::World::Get().RunUpdatables(1 / 60.0f);
        for (int i = 0; i < 5; ++i) {
            const eng::Vec3 p = a->lineR->GetPosition(i),
                            want = eng::Vec3{25, 1, 3} + c.expectedStep * static_cast<float>(i);
            EXPECT_NEAR(p.x, want.x, 1e-3f) << i;
            EXPECT_NEAR(p.z, want.z, 1e-3f) << i;
        }
        // The world outlives the loop body, so the first case's line must go before the second is
        // built.
        eng::World::Get().Clear();
    }
}

TEST(LineAni, JitterStaysWithinItsAmplitude) {
    LineRebdererAni* a = Line(4, {0, 0, 3});
    a->SuiJi = {0.2f, 0.2f, 0.2f};
    for (int f = 0; f < 30; ++f) {
        eng::World::Get().RunUpdatables(1 / 60.0f);
        for (int i = 1; i < 4; ++i) {
            const eng::Vec3 p = a->lineR->GetPosition(i);
            // The allowed stray grows with the index: 0.6 for point 1, 1.8 for point 3.
            EXPECT_NEAR(p.x, 25, 0.2f * 3 * i + 1e-3f);
            EXPECT_NEAR(p.y, 1, 0.2f * 3 * i + 1e-3f);
        }
    }
}
