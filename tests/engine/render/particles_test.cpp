/*
 * Drives particle systems with fixed steps and compares the number, age, position and colour of
 * their particles with values worked out by hand. MakeSystem creates a silent system, so each test
 * sees only the emission it asks for, either over time through Play and Step or at once through
 * Emit. The last two tests guard side effects: particles must not draw from the game's random
 * sequence, and a warmed-up system must not allocate.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/random.h"
#include "engine/render/particles.h"
#include "engine/render/renderables.h"
#include "engine/world.h"
#include "tests/support/heap_count.h"

namespace {

// Turns off the automatic start and the steady rate, and gives particles one second of life and no
// speed. Clearing playOnAwake after AddComponent is early enough, because the automatic start
// waits for the first step.
eng::ParticleSystem* MakeSystem(const char* name = "Fx", eng::Node* parent = nullptr) {
    auto* ps = eng::Node::Create(name, parent)->AddComponent<eng::ParticleSystem>();
    ps->playOnAwake = false;
    ps->rate = 0;
    ps->startLifetime = 1;
    ps->startSpeed = 0;
    return ps;
}

void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) eng::World::Get().RunUpdatables(dt);
}

}  // namespace

TEST(Particles, PlayOnAwakeStartsOnTheFirstStepUnlessToldOtherwise) {
    auto* a = eng::Node::Create("A")->AddComponent<eng::ParticleSystem>();
    auto* b = eng::Node::Create("B")->AddComponent<eng::ParticleSystem>();
    // An explicit Stop before the first step cancels the automatic start.
    b->Stop();
    Step(0.1f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->particleCount(), 1);  // 10 per second
    EXPECT_TRUE(b->isStopped());
    EXPECT_EQ(b->particleCount(), 0);
}

TEST(Particles, RateAndBurstsOverLoopingAndOneShotCycles) {
    struct Case {
        const char* what;
        bool loop;
        float rate;
        std::vector<eng::ParticleBurst> bursts;
        float lifetime;
        int frames;  // of 0.1 s
        // Compared with the number of live particles. A lifetime of 10 s outlasts the run, so in
        // those rows live equals emitted; in the last row all have died.
        int emitted;
        bool playingAfter;
    };
    // A burst is time, count, cycles, interval. {0.2, 2, 3, 0.2} fires 2 particles at 0.2, 0.4 and
    // 0.6 s, 6 in all. The loop of 1 s runs for 2.5 s, so its burst fires at 0, 1 and 2 s: 15. A
    // one-shot system still counts as playing after its duration while particles live.
    const Case cases[] = {
        {"rate only", true, 20, {}, 10, 5, 10, true},
        {"burst at the start", false, 0, {{0, 30, 1, 0}}, 10, 1, 30, true},
        {"burst repeats by cycles", false, 0, {{0.2f, 2, 3, 0.2f}}, 10, 10, 6, true},
        {"burst at the very end still fires", false, 0, {{1, 4, 1, 0}}, 10, 12, 4, true},
        {"loop fires bursts again each cycle", true, 0, {{0, 5, 1, 0}}, 10, 25, 15, true},
        {"one shot stops once the last particle dies", false, 0, {{0, 5, 1, 0}}, 0.5f, 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* ps = MakeSystem();
        ps->duration = 1;
        ps->loop = c.loop;
        ps->rate = c.rate;
        ps->bursts = c.bursts;
        ps->startLifetime = c.lifetime;
        ps->Play();
        Step(0.1f, c.frames);
        EXPECT_EQ(ps->particleCount(), c.emitted);
        EXPECT_EQ(ps->isPlaying(), c.playingAfter);
        ps->node()->Destroy();
        // Takes the system out of the world now, so that the next case steps only its own.
        eng::World::Get().FlushDestroyed();
    }
}

TEST(Particles, StopClearPauseAndEmit) {
    auto* ps = MakeSystem();
    ps->rate = 10;
    ps->startLifetime = 0.35f;
    ps->Play();
    Step(0.1f, 3);
    // One particle per step, born at 0.1, 0.2 and 0.3 s.
    EXPECT_EQ(ps->particleCount(), 3);

    ps->Pause();
    Step(0.1f, 5);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_EQ(ps->particleCount(), 3);  // frozen

    ps->Play();  // resumes
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop();  // emission ends, the live ones fade out
    EXPECT_TRUE(ps->isStopped());
    EXPECT_TRUE(ps->IsAlive());
    Step(0.1f, 2);
    // Now at 0.5 s of running time, as the pause did not count. The oldest particle would be 0.4 s
    // old, beyond its 0.35 s, and the other two are 0.3 and 0.2.
    EXPECT_EQ(ps->particleCount(), 2);
    Step(0.1f, 2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Emit(4);  // needs no playing system
    EXPECT_EQ(ps->particleCount(), 4);
    // The second argument removes the live particles too, where the plain Stop above let them
    // fade.
    ps->Stop(true, true);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Emit(2);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(Particles, WithChildrenReachesTheSystemsBelowUnlessAskedNot) {
    auto* parent = MakeSystem("Parent");
    auto* child = MakeSystem("Child", parent->node());
    // The node between has no particle system, so the walk must pass through it to reach the
    // grandchild.
    auto* grandchild = MakeSystem("Grandchild", eng::Node::Create("Plain", child->node()));
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_TRUE(child->isStopped());
    parent->Play();
    EXPECT_TRUE(child->isPlaying() && grandchild->isPlaying());
    child->Emit(3);
    grandchild->Emit(3);
    parent->Clear();
    EXPECT_EQ(child->particleCount() + grandchild->particleCount(), 0);
    parent->Stop();
    EXPECT_TRUE(child->isStopped() && grandchild->isStopped());
}

TEST(Particles, CapacityLifetimeAndOverLifetimeFade) {
    auto* ps = MakeSystem();
    ps->maxParticles = 5;
    // A pair is a range, and each particle draws its own lifetime from it.
    ps->startLifetime = {1.0f, 2.0f};
    ps->startSize = 2;
    ps->startColor = eng::Color{1, 0.5f, 0, 1};
    ps->endSize = 0;
    ps->endColor = {1, 1, 1, 0};
    ps->Emit(50);
    // Emission beyond maxParticles is dropped: 5 of the 50 remain.
    EXPECT_EQ(ps->particleCount(), 5);
    for (int i = 0; i < ps->particleCount(); ++i) {
        EXPECT_GE(ps->particles()[i].lifetime, 1.0f);
        EXPECT_LE(ps->particles()[i].lifetime, 2.0f);
    }
    Step(0.5f);
    for (int i = 0; i < ps->particleCount(); ++i) {
        const eng::Particle& p = ps->particles()[i];
        const float t = p.age / p.lifetime;
        EXPECT_NEAR(p.size, 2 * (1 - t), 1e-5f);
        EXPECT_NEAR(p.color.a, 1 - t, 1e-5f);
        // The colour over lifetime multiplies the start colour. Green stays at 0.5 * 1, where a
        // blend towards endColor would have raised it to 1.
        EXPECT_FLOAT_EQ(p.color.g, 0.5f);
    }
    // Brings the total to 2 s, the longest lifetime that can be drawn.
    Step(0.5f, 3);
    EXPECT_EQ(ps->particleCount(), 0);  // all lifetimes are at most 2 s
}

TEST(Particles, SpacesShapesAndGravity) {
    auto* local = MakeSystem("Local");
    local->node()->set_localPosition({10, 0, 0});
    local->shape.type = eng::ParticleShape::Box;
    local->shape.box = {2, 2, 2};
    local->startSpeed = 1;
    local->Emit(20);
    for (int i = 0; i < local->particleCount(); ++i) {
        const eng::Vec3 p = local->particles()[i].position;  // local: around the node's origin
        // A box of size 2 reaches 1 to each side of the origin.
        EXPECT_LE(std::abs(p.x), 1.0f);
        EXPECT_NEAR(local->WorldPosition(i).x, 10 + p.x, 1e-4f);
        EXPECT_EQ(local->particles()[i].velocity, (eng::Vec3{0, 0, 1}));  // boxes emit along +z
    }

    auto* world = MakeSystem("World");
    world->node()->set_localPosition({0, 5, 0});
    world->simulationSpace = eng::SimulationSpace::World;
    world->shape.type = eng::ParticleShape::Sphere;
    world->shape.radius = 1;
    world->gravity = 1;
    world->Emit(20);
    world->node()->set_localPosition({100, 100, 100});  // world particles stay behind
    Step(0.5f);
    for (int i = 0; i < world->particleCount(); ++i) {
        const eng::Particle& p = world->particles()[i];
        // Velocity changes before position: v = -9.81 * 0.5, then the move is v * 0.5 = -0.25 *
        // 9.81, about -2.45. The start speed is 0, so the radius of 1 around the shifted centre is
        // all the spread there is.
        EXPECT_LE(eng::Distance(p.position, {0, 5 - 0.25f * 9.81f, 0}),
                  1.0f + 1e-3f);  // one step: v += g dt, p += v dt
        EXPECT_NEAR(p.velocity.y, -0.5f * 9.81f, 1e-3f);
        EXPECT_EQ(world->WorldPosition(i), p.position);
    }

    auto* cone = MakeSystem("Cone");
    cone->shape.angle = 30;
    cone->shape.radius = 1;
    cone->startSpeed = 1;
    cone->Emit(50);
    for (int i = 0; i < cone->particleCount(); ++i) {
        const eng::Vec3 v = cone->particles()[i].velocity;
        EXPECT_NEAR(v.Length(), 1, 1e-4f);
        // Within 30 degrees of the z axis, a unit velocity has z of at least cos 30, about 0.866.
        EXPECT_GE(v.z, std::cos(30 * eng::kDeg2Rad) - 1e-4f);
    }
}

TEST(Particles, OwnGeneratorLeavesTheGamesSequenceAlone) {
    eng::Random::Seed(7);
    // Notes the two values that follow seed 7. After reseeding, the first is drawn, the particles
    // make their draws, and the second must still be next.
    const float first = eng::Random::value(), second = eng::Random::value();
    eng::Random::Seed(7);
    EXPECT_EQ(eng::Random::value(), first);
    auto* ps = MakeSystem();
    ps->startLifetime = {1, 3};
    ps->startSpeed = {1, 3};
    ps->shape.type = eng::ParticleShape::Sphere;
    ps->Emit(100);
    Step(0.1f);
    EXPECT_EQ(eng::Random::value(), second);
    // Draws vary between particles.
    EXPECT_NE(ps->particles()[0].lifetime, ps->particles()[1].lifetime);
}

TEST(Particles, SteppingAndCollectingAllocateNothingOnceWarmed) {
    auto* ps = MakeSystem();
    ps->maxParticles = 2000;
    ps->rate = 4000;
    ps->startLifetime = {0.2f, 0.6f};
    ps->startSpeed = {1, 4};
    ps->gravity = 0.5f;
    ps->bursts = {{0, 100, 5, 0.1f}};
    auto* child = MakeSystem("Child", ps->node());
    child->rate = 100;
    ps->Play();
    eng::Renderables list;
    // Warm-up of one second, longer than the longest lifetime of 0.6 s, so that particle storage
    // and the list have reached their working size before counting starts.
    for (int i = 0; i < 60; ++i) {
        Step(1.0f / 60);
        list.clear();
        eng::CollectWorldRenderables(list);
    }
    const long long before = testing_support::HeapAllocations();
    for (int i = 0; i < 600; ++i) {
        Step(1.0f / 60);
        list.clear();
        eng::CollectWorldRenderables(list);
        // Calling Play again during the run, which also reaches the child, must not allocate
        // either.
        if (i % 100 == 0) ps->Play();
    }
    EXPECT_EQ(testing_support::HeapAllocations() - before, 0);
    EXPECT_GT(ps->particleCount(), 1000);
    EXPECT_LE(ps->particleCount(), 2000);
    // One entry for each system, parent and child, however many particles they hold.
    EXPECT_EQ(list.particles.size(), 2u);
}
