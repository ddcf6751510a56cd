/*
 * Exercises the node tree through the World singleton: lookup by path, sibling order, local and
 * world transforms, component lifecycle and destruction. Probe components append "name.Event"
 * strings to one shared log, so the lifecycle tests compare both which callbacks ran and their
 * order. Starts, updates and the final freeing of nodes happen only when a test calls the matching
 * World method, which lets it look at the state in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/world.h"

namespace {

// Lives for the whole process, so a test clears it before the steps it wants to observe.
std::vector<std::string> g_events;

class Probe : public eng::Component {
public:
    explicit Probe(std::string n) : name(std::move(n)) {}
    void Awake() override { g_events.push_back(name + ".Awake"); }
    void Start() override { g_events.push_back(name + ".Start"); }
    void OnEnable() override { g_events.push_back(name + ".OnEnable"); }
    void OnDisable() override { g_events.push_back(name + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(name + ".OnDestroy"); }
    std::string name;
};

void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
}

}  // namespace

TEST(SceneGraph, PathsAndLookup) {
    eng::Node* root = eng::Node::Create("MainScript");
    eng::Node* cam = eng::Node::Create("MainCamera", eng::Node::Create("CameraParent", root));
    eng::Node* audio = eng::Node::Create("Audio Source", cam);
    EXPECT_EQ(eng::World::Get().Find("MainScript/CameraParent/MainCamera/Audio Source"), audio);
    EXPECT_EQ(root->Find("CameraParent/MainCamera"), cam);
    EXPECT_EQ(root->Find("CameraParent/Nope"), nullptr);
    EXPECT_EQ(eng::World::Get().FindAnywhere("MainCamera"), cam);
    EXPECT_EQ(audio->Path(), "MainScript/CameraParent/MainCamera/Audio Source");
}

TEST(SceneGraph, SiblingOrder) {
    eng::Node* p = eng::Node::Create("p");
    eng::Node* a = eng::Node::Create("a", p);
    eng::Node* b = eng::Node::Create("b", p);
    eng::Node* c = eng::Node::Create("c", p);
    // The children go from a, b, c to b, c, a. Moving c to index 0 below then gives c, b, a, which
    // puts b at index 1.
    a->SetAsLastSibling();
    EXPECT_EQ(p->child(0), b);
    EXPECT_EQ(p->child(2), a);
    c->SetSiblingIndex(0);
    EXPECT_EQ(c->GetSiblingIndex(), 0);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
}

TEST(SceneGraph, WorldTransformsAndReparenting) {
    eng::Node* p = eng::Node::Create("p");
    p->set_localPosition({10, 0, 0});
    p->set_localEulerAngles({0, 90, 0});
    p->set_localScale({2, 2, 2});
    eng::Node* c = eng::Node::Create("c", p);
    c->set_localPosition({0, 0, 1});
    // Rotating +z by 90 degrees about y gives +x; scale 2.
    ExpectNear(c->position(), {12, 0, 0});
    // The world offset from the parent is (0, 5, 0). Undoing the turn about y leaves it unchanged,
    // and dividing by the scale of 2 gives a local y of 2.5.
    c->set_position({10, 5, 0});
    ExpectNear(c->localPosition(), {0, 2.5f, 0});
    // Keeping the world pose while moving to the root.
    c->SetParent(nullptr, true);
    ExpectNear(c->position(), {10, 5, 0});
    // With no parent left to supply the scale of 2, the node's own local scale has to take it
    // over.
    ExpectNear(c->localScale(), {2, 2, 2});
    // Not keeping it: the local values stay.
    c->SetParent(p, false);
    ExpectNear(c->localPosition(), {10, 5, 0});
}

TEST(SceneGraph, EulerRoundTrip) {
    const eng::Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 270}, {10, 20, 30}, {350, 180, 5}};
    for (auto e : cases) {
        const eng::Quat q = eng::Quat::Euler(e);
        // ToEuler may return other angles than those put in, so the test builds a second
        // quaternion from them and compares rotations instead of angles.
        const eng::Quat r = eng::Quat::Euler(q.ToEuler());
        // Same rotation (q and -q are equal rotations).
        const float dot = q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w;
        // The dot product of two unit quaternions is 1 or -1 when they are the same rotation,
        // hence the absolute value.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(SceneGraph, ComponentLifecycleAndActivation) {
    g_events.clear();
    eng::Node* p = eng::Node::Create("p");
    eng::Node* c = eng::Node::Create("c", p);
    c->AddComponent<Probe>("x");
    // Awake and OnEnable run inside AddComponent. Start waits for RunPendingStarts.
    EXPECT_EQ(g_events, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
    eng::World::Get().RunPendingStarts();
    EXPECT_EQ(g_events.back(), "x.Start");
    g_events.clear();
    p->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    c->SetActive(false);  // already inactive in the hierarchy: no second notice
    p->SetActive(true);
    // Since c is now inactive itself, turning p back on does not enable x. The log still holds
    // just the one OnDisable from when p was turned off.
    EXPECT_EQ(g_events, (std::vector<std::string>{"x.OnDisable"}));
    c->SetActive(true);
    EXPECT_EQ(g_events.back(), "x.OnEnable");
}

TEST(SceneGraph, DestructionIsDeferredToTheEndOfTheFrame) {
    g_events.clear();
    eng::Node* p = eng::Node::Create("p");
    eng::Node* c = eng::Node::Create("c", p);
    c->AddComponent<Probe>("x");
    // Drops the Awake and OnEnable entries so that the log shows what Destroy alone causes.
    g_events.clear();
    c->Destroy();
    // Out of the hierarchy at once, still readable until the flush.
    EXPECT_EQ(p->childCount(), 0u);
    EXPECT_TRUE(c->destroyed());
    EXPECT_EQ(c->name(), "c");
    EXPECT_EQ(g_events, (std::vector<std::string>{"x.OnDisable", "x.OnDestroy"}));
    eng::World::Get().FlushDestroyed();
    // A component destroyed before its first frame never starts.
    eng::Node* d = eng::Node::Create("d");
    d->AddComponent<Probe>("y");
    d->Destroy();
    // Cleared after Destroy, so anything logged from here on could come only from the start that
    // was pending for y.
    g_events.clear();
    eng::World::Get().RunPendingStarts();
    EXPECT_TRUE(g_events.empty());
}

TEST(SceneGraph, UpdatablesMayRemoveThemselvesWhileStepped) {
    struct U : eng::Updatable {
        int n = 0;
        void EngineUpdate(float) override {
            ++n;
            // Changes the list while RunUpdatables is walking it. Removing a must not make the
            // walk skip b, and the second run must reach neither, so both counters end at 1. It
            // also takes these stack objects off the list before they go out of scope.
            eng::World::Get().RemoveUpdatable(this);
        }
    } a, b;
    eng::World::Get().AddUpdatable(&a);
    eng::World::Get().AddUpdatable(&b);
    eng::World::Get().RunUpdatables(0.016f);
    eng::World::Get().RunUpdatables(0.016f);
    EXPECT_EQ(a.n, 1);
    EXPECT_EQ(b.n, 1);
}
