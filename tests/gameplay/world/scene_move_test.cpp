#include <gtest/gtest.h>

#include <cmath>

#include "engine/world.h"
#include "gameplay/SceneMove.h"

namespace {
SceneMove* Corridor(int segments, float width, bool isNew = false) {
    eng::Node* root = eng::Node::Create("ScriptMove");
    for (int i = 0; i < segments; ++i)
        eng::Node::Create("Bridge" + std::to_string(i), root)
            ->set_localPosition({25, 1, width * static_cast<float>(i)});
    auto* m = root->AddComponent<SceneMove>();
    m->Width = width;
    m->ISNewScene = isNew;
    eng::World::Get().RunPendingStarts();
    return m;
}
}  // namespace

TEST(SceneMove, TheCorridorLoopsWithSegmentsAWidthApart) {
    SceneMove* m = Corridor(3, 10);
    ASSERT_EQ(m->bridgeCount, 3);
    eng::Node* first = m->bridgeS[0];
    int loops = 0;
    for (int step = 1; step <= 200; ++step) {
        eng::Node* front = m->bridgeS[0];
        eng::World::Get().RunUpdatables(0.1f);  // 2 units a step at speed 20
        if (m->bridgeS[0] != front) {
            ++loops;
            // The segment that reached -10 - Width went to the back.
            EXPECT_EQ(m->bridgeS.back(), front);
        }
        const float f = m->bridgeS[0]->localPosition().z;
        EXPECT_GT(f, -20.0f);
        for (int k = 0; k < 3; ++k) {
            const eng::Vec3 p = m->bridgeS[k]->localPosition();
            EXPECT_NEAR(p.z, f + 10.0f * static_cast<float>(k), 1e-3f);
            EXPECT_EQ(p.x, 25);
            EXPECT_EQ(p.y, 1);
        }
    }
    // The first loop after 10 steps (0 to -20); then every 6, as the comb holds still for the
    // step in which its front goes to the back (from -8 to -20).
    EXPECT_EQ(loops, 1 + (200 - 10) / 6);
    EXPECT_NE(std::find(m->bridgeS.begin(), m->bridgeS.end(), first), m->bridgeS.end());
}

TEST(SceneMove, NewScenesUseTheNarrowSegmentsAndSpeedsCanChange) {
    SceneMove* m = Corridor(2, 100, true);
    EXPECT_EQ(m->Width, 40);
    EXPECT_EQ(m->moveSpeed, 20);
    m->ChangeSpeed(25);
    eng::World::Get().RunUpdatables(0.2f);
    EXPECT_NEAR(m->bridgeS[0]->localPosition().z, -5, 1e-4f);
    EXPECT_NEAR(m->bridgeS[1]->localPosition().z, 35, 1e-4f);
    m->ResetSpeed();
    EXPECT_EQ(m->moveSpeed, 20);
}
