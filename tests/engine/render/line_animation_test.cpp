/*
 * Covers lines and everything that plays an AnimationClip: sampling a clip directly, through an
 * Animator, and through a PlayableDirector. Most animation tests share one two-second clip and a
 * small Rig whose node names match the clip's paths, so a pose at a given time can be worked out
 * from the keys. Step advances the world by hand with a chosen delta, while the last test runs
 * whole frames through FrameLoop to check the order of the phases.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/backend/headless/headless_host.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/render/animation.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/resources.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "tests/support/game_fixture.h"

namespace {

// Runs the world's updatables without FrameLoop, so no host is needed and the caller decides the
// exact delta of each step.
void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) eng::World::Get().RunUpdatables(dt);
}

// x goes 0 -> 10 over the first second, then y 0 -> 20 over the next; the child's picture
// fades out, "Flag" hides at 1 s, the mesh turns red and the rect slides.
const char* kClip = R"({"curves": [
  {"property": "localPosition", "keys": [[0, 0,0,0], [1, 10,0,0], [2, 10,20,0]]},
  {"path": "Img", "property": "alpha", "keys": [[0, 1], [2, 0]]},
  {"path": "Img", "property": "anchoredPosition", "keys": [[0, 0, 0], [2, 100, 50]]},
  {"path": "Flag", "property": "active", "keys": [[0, 1], [1, 0]]},
  {"path": "Flag", "property": "color", "keys": [[0, 1,1,1,1], [2, 1,0,0,1]]},
  {"path": "Missing/Child", "property": "localScale", "keys": [[0, 2,2,2]]}]})";

// The parsed clip is const, so it is copied to set the wrap mode. Each call parses anew, and a
// test can change its clip without touching another's.
std::shared_ptr<const eng::AnimationClip> Clip(eng::WrapMode mode) {
    std::string err;
    auto c = eng::AnimationClip::FromJson("Animations/Walk", nlohmann::json::parse(kClip), &err);
    EXPECT_NE(c, nullptr) << err;
    auto m = std::make_shared<eng::AnimationClip>(*c);
    m->wrapMode = mode;
    return m;
}

// Members are initialised in the order they are declared: root has to come before its children,
// and each child before the components added to it. The names "Img" and "Flag" are the paths used
// in kClip.
struct Rig {
    eng::Node* root = eng::Node::Create("Rig");
    eng::Node* img = eng::Node::Create("Img", root);
    eng::Node* flag = eng::Node::Create("Flag", root);
    eng::Image* image = img->AddComponent<eng::Image>();
    eng::RectTransform* rect = img->AddComponent<eng::RectTransform>();
    eng::MeshRenderer* mesh = flag->AddComponent<eng::MeshRenderer>();
};

}  // namespace

TEST(LineRenderer, PositionsCountAndSpaces) {
    eng::Log::SetEnabled(true);
    auto* l = eng::Node::Create("Line")->AddComponent<eng::LineRenderer>();
    EXPECT_EQ(l->positionCount(), 0);
    EXPECT_FALSE(l->visible());
    l->set_positionCount(3);
    l->SetPosition(1, {0, 1, 0});
    // Valid indices are 0 to 2 here. The call changes no point and leaves a log entry.
    l->SetPosition(3, {9, 9, 9});  // refused
    ASSERT_FALSE(eng::Log::history().empty());
    EXPECT_EQ(eng::Log::history().back().text, "LineRenderer: SetPosition index 3 out of bounds (positionCount 3)");
    EXPECT_EQ(l->GetPosition(1), (eng::Vec3{0, 1, 0}));
    // Points added by raising the count start at the origin.
    EXPECT_EQ(l->GetPosition(2), (eng::Vec3{}));
    l->set_positionCount(2);  // keeps the first points
    EXPECT_EQ(l->GetPosition(1), (eng::Vec3{0, 1, 0}));
    EXPECT_TRUE(l->visible());

    const std::vector<eng::Vec3> pts = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    l->SetPositions(pts);
    EXPECT_EQ(l->positionCount(), 4);
    l->node()->set_localPosition({0, 10, 0});
    EXPECT_EQ(l->WorldPosition(3), (eng::Vec3{4, 0, 0}));  // world space ignores the node
    l->useWorldSpace = false;
    EXPECT_EQ(l->WorldPosition(3), (eng::Vec3{4, 10, 0}));

    l->widthStart = 1;
    l->widthEnd = 0;
    l->colorEnd = {0, 0, 0, 0};
    // Linear from start to end: 1 + (0 - 1) * 0.25 = 0.75.
    EXPECT_FLOAT_EQ(l->WidthAt(0.25f), 0.75f);
    EXPECT_EQ(l->ColorAt(0.5f), (eng::Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(AnimationClip, SamplesAtTimesUnderEachWrapMode) {
    struct Case {
        eng::WrapMode mode;
        float t;
        float x, y;
    };
    // Time is mapped into the two-second clip first. Loop at -0.5 becomes 1.5, and at exactly 2 it
    // is back at 0, while Once holds the end there. PingPong runs backwards from 2 to 4, so 3
    // reads as 1 and 4.5 as 0.5.
    const Case cases[] = {
        {eng::WrapMode::Once, -1, 0, 0},       {eng::WrapMode::Once, 0.5f, 5, 0},
        {eng::WrapMode::Once, 1.5f, 10, 10},   {eng::WrapMode::Once, 2, 10, 20},
        {eng::WrapMode::Once, 5, 10, 20},      {eng::WrapMode::Loop, 2.5f, 5, 0},
        {eng::WrapMode::Loop, 2, 0, 0},        {eng::WrapMode::Loop, 4.25f, 2.5f, 0},
        {eng::WrapMode::Loop, -0.5f, 10, 10},  {eng::WrapMode::PingPong, 1.5f, 10, 10},
        {eng::WrapMode::PingPong, 2, 10, 20},  {eng::WrapMode::PingPong, 2.5f, 10, 10},
        {eng::WrapMode::PingPong, 3, 10, 0},   {eng::WrapMode::PingPong, 4, 0, 0},
        {eng::WrapMode::PingPong, 4.5f, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " at " << c.t);
        Rig rig;
        auto clip = Clip(c.mode);
        EXPECT_FLOAT_EQ(clip->length, 2);
        clip->Sample(rig.root, c.t);
        EXPECT_NEAR(rig.root->localPosition().x, c.x, 1e-4f);
        EXPECT_NEAR(rig.root->localPosition().y, c.y, 1e-4f);
        rig.root->Destroy();
    }
}

TEST(AnimationClip, DrivesAlphaColourActiveAndAnchoredPositionOfChildren) {
    Rig rig;
    auto clip = Clip(eng::WrapMode::Once);
    // Just before the key at 1 s the flag still has its earlier value. A blended value would be
    // close to 0 here, yet the node must stay active.
    clip->Sample(rig.root, 0.999f);
    EXPECT_TRUE(rig.flag->activeSelf());
    clip->Sample(rig.root, 1);
    EXPECT_NEAR(rig.image->color.a, 0.5f, 1e-5f);
    EXPECT_EQ(rig.rect->anchoredPosition(), (eng::Vec2{50, 25}));
    EXPECT_FALSE(rig.flag->activeSelf());  // held, not blended
    // Halfway from white to red: green and blue have dropped from 1 to 0.5.
    EXPECT_EQ(rig.mesh->color, (eng::Color{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(rig.root->Find("Missing"), nullptr);  // a missing path is skipped
}

TEST(Animator, PlaysItsClipWhileEnabledAndRestartsWhenEnabledAgain) {
    testing_support::TempDir root;
    eng::Resources::SetRoots(root.path());
    std::filesystem::create_directories(root.path() / "Resources/Animations");
    std::ofstream(root.path() / "Resources/Animations/Up.json")
        << R"({"curves": [{"property": "localPosition", "keys": [[0, 0,0,0], [1, 0,1,0]]}]})";

    Rig rig;
    auto* a = rig.root->AddComponent<eng::Animator>();
    EXPECT_FALSE(a->isPlaying());  // no clip yet
    a->clip = Clip(eng::WrapMode::Once);
    a->speed = 2;
    a->Play();
    // At speed 2 a step of 0.25 s moves the clip by 0.5 s, which is x = 5. Three more steps bring
    // it to 2 s, the clip's end.
    Step(0.25f);
    EXPECT_NEAR(rig.root->localPosition().x, 5, 1e-4f);
    Step(0.25f, 3);
    EXPECT_FALSE(a->isPlaying());  // a one-shot clip ends
    EXPECT_NEAR(rig.root->localPosition().y, 20, 1e-4f);

    a->set_enabled(false);
    a->set_enabled(true);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FLOAT_EQ(a->time(), 0);
    a->set_enabled(false);
    Step(0.25f);
    // The node stood at x = 10 before the component was switched off and on, and no step has moved
    // the clip since. Reading 0 shows that the restart itself applied the first pose.
    EXPECT_NEAR(rig.root->localPosition().x, 0, 1e-4f);  // disabled: not stepped

    a->set_enabled(true);
    // The short name finds Animations/Up under Resources. The speed of 2 stays in force across the
    // change, so 0.25 s gives y = 0.5.
    ASSERT_TRUE(a->Play("Up"));
    EXPECT_EQ(a->clip->name, "Up");
    Step(0.25f);
    EXPECT_NEAR(rig.root->localPosition().y, 0.5f, 1e-4f);
    a->Stop();
    Step(0.25f);
    EXPECT_NEAR(rig.root->localPosition().y, 0.5f, 1e-4f);
    EXPECT_FALSE(a->Play("Gone"));
    // A failed Play leaves the previous clip in place.
    EXPECT_EQ(a->clip->name, "Up");
}

TEST(PlayableDirector, PlayPauseResumeStopAndLoop) {
    Rig rig;
    auto* d = rig.root->AddComponent<eng::PlayableDirector>();
    d->clip = Clip(eng::WrapMode::Once);
    EXPECT_TRUE(d->isPlaying());  // playOnAwake
    Step(0.5f);
    EXPECT_NEAR(rig.root->localPosition().x, 5, 1e-4f);
    d->Pause();
    Step(0.5f);
    EXPECT_FLOAT_EQ(d->time(), 0.5f);
    EXPECT_EQ(d->state(), eng::PlayableDirector::State::Paused);
    d->Resume();
    Step(0.5f);
    EXPECT_FLOAT_EQ(d->time(), 1);
    // Overshoots on purpose: 1 + 2 = 3 s is past the end, so the time is held at 2 and the last
    // pose is applied.
    Step(2);
    EXPECT_EQ(d->state(), eng::PlayableDirector::State::Stopped);  // held the last frame, then stopped
    EXPECT_NEAR(rig.root->localPosition().y, 20, 1e-4f);
    EXPECT_FLOAT_EQ(d->time(), 2);

    d->loop = true;
    d->Play();  // from the start after stopping
    // Play poses the node at once. Without a step, y has gone from 20 back to 0.
    EXPECT_NEAR(rig.root->localPosition().y, 0, 1e-4f);
    // Five steps make 2.5 s, which wraps to 0.5 in a clip of 2 s.
    Step(0.5f, 5);
    EXPECT_NEAR(d->time(), 0.5f, 1e-4f);
    EXPECT_TRUE(d->isPlaying());
    d->Stop();
    EXPECT_FLOAT_EQ(d->time(), 0);
    d->set_enabled(false);
    d->set_enabled(true);  // playOnAwake only once
    EXPECT_FALSE(d->isPlaying());
}

TEST(WorldComponents, StepOnTheFramesDeltaBeforeTheTweens) {
    eng::HeadlessHost host(50);
    eng::FrameLoop::Get().SetHost(&host);
    Rig rig;
    auto* a = rig.root->AddComponent<eng::Animator>();
    a->clip = Clip(eng::WrapMode::Loop);
    a->Play();
    auto* d = rig.img->AddComponent<eng::PlayableDirector>();
    d->clip = a->clip;
    auto* ps = rig.flag->AddComponent<eng::ParticleSystem>();
    float seenByTweens = -1;
    eng::FrameLoop::Get().onPhase = [&](eng::FramePhase p) {
        // Overwritten every frame, so the last frame's reading remains. If the animator stepped
        // after the tweens, this would lag one frame behind: 0.18 instead of 0.2.
        if (p == eng::FramePhase::Tweens) seenByTweens = a->time();
    };
    for (int i = 0; i < 10; ++i) eng::FrameLoop::Get().Frame();
    // Ten frames of 1/50 s.
    EXPECT_NEAR(a->time(), 0.2f, 1e-5f);
    EXPECT_NEAR(seenByTweens, 0.2f, 1e-5f);
    EXPECT_NEAR(d->time(), 0.2f, 1e-5f);
    EXPECT_NEAR(ps->time(), 0.2f, 1e-5f);
    // The host is a local of this test, so the loop must let go of it before the test returns.
    eng::FrameLoop::Get().SetHost(nullptr);
}
