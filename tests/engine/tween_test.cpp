/*
 * Drives the tween engine by hand: tests start tweens on nodes and widgets, pass seconds to
 * Update, and compare positions, callback order and counts with values worked out from the curves.
 * No frame loop runs, so time moves only by the steps given. Tweens live behind the static
 * functions of eng::Tweens, and a Tween or Sequence is a handle to one of them. PlayingCount
 * therefore looks at the whole engine, not at a single test, and a test that left a tween running
 * could disturb a later one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/widgets.h"
#include "tests/support/heap_count.h"

using eng::Ease;
using eng::Tweens::Update;

TEST(Tween, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Relies on the enumerators running from 0 to kEaseCount - 1 without gaps. The name round trip
    // also catches two eases sharing a name.
    for (int i = 0; i < eng::kEaseCount; ++i) {
        const auto e = static_cast<Ease>(i);
        EXPECT_FLOAT_EQ(eng::Evaluate(e, 0), 0) << eng::EaseName(e);
        EXPECT_FLOAT_EQ(eng::Evaluate(e, 1), 1) << eng::EaseName(e);
        EXPECT_EQ(eng::EaseFromName(eng::EaseName(e)), e);
    }
    EXPECT_FLOAT_EQ(eng::Evaluate(Ease::Linear, 0.25f), 0.25f);
    // At 0.5, InQuad is 0.5 squared, 0.25, and OutQuad is its mirror, 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(eng::Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(eng::Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FALSE(eng::EaseFromName("Wobbly"));
}

// The curves the game moves things with, at interior points where a wrong exponent or phase
// shows (the gun's entrance is OutQuint, tweens default to OutQuad).
TEST(Tween, TheCurvesTheGameUsesMatchTheirKnownValues) {
    // The Out power curves are 1 - (1 - t)^n: for OutQuint at 0.25 that is 1 - 0.75^5 =
    // 0.7626953125. OutSine is sin(t * pi / 2), so 0.25 gives the sine of 22.5 degrees,
    // 0.38268343.
    const struct {
        Ease ease;
        float at25, at50, at75;
    } cases[] = {
        {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
        {Ease::OutQuint, 0.7626953125f, 0.96875f, 0.9990234375f},
        {Ease::OutSine, 0.38268343f, 0.70710678f, 0.92387953f},
        {Ease::OutQuart, 0.68359375f, 0.9375f, 0.99609375f},
        {Ease::Linear, 0.25f, 0.5f, 0.75f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(eng::Evaluate(c.ease, 0.25f), c.at25, 1e-6f) << eng::EaseName(c.ease);
        EXPECT_NEAR(eng::Evaluate(c.ease, 0.5f), c.at50, 1e-6f) << eng::EaseName(c.ease);
        EXPECT_NEAR(eng::Evaluate(c.ease, 0.75f), c.at75, 1e-6f) << eng::EaseName(c.ease);
    }
}

TEST(Tween, MovesAfterItsDelayFromWhereTheValueIsThen) {
    eng::Node* n = eng::Node::Create("n");
    std::vector<std::string> log;
    eng::Tweens::LocalMoveX(n, 100, 1.0f)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear)
        .OnStart([&] { log.push_back("start"); })
        .OnComplete([&] { log.push_back("done"); });
    Update(0.25f);
    n->set_localPosition({50, 0, 0});  // moved before the tween starts: it starts from here
    Update(0.25f);
    // The clock is now exactly at the end of the delay, so OnStart may or may not have run; both
    // are accepted, but "done" is not.
    EXPECT_TRUE(log.empty() || log == std::vector<std::string>{"start"});
    // Half of the one-second move from 50 to 100 gives 75. A start value taken at creation would
    // give 50.
    Update(0.5f);
    EXPECT_FLOAT_EQ(n->localPosition().x, 75);
    // Oversteps the end by 0.1 s; the value must stop at 100 and OnComplete must run once.
    Update(0.6f);
    EXPECT_FLOAT_EQ(n->localPosition().x, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "done"}));
    EXPECT_EQ(eng::Tweens::PlayingCount(), 0);
}

TEST(Tween, KillAndCompleteByTarget) {
    eng::Node* a = eng::Node::Create("a");
    auto* rt = a->AddComponent<eng::RectTransform>();
    eng::Node* b = eng::Node::Create("b");
    auto* img = b->AddComponent<eng::Image>();
    int doneA = 0, doneB = 0, doneC = 0;
    eng::Tweens::AnchorPosX(rt, 300, 1).OnComplete([&] { ++doneA; });
    eng::Tweens::Scale(a, 2.0f, 1).OnComplete([&] { ++doneB; });
    eng::Tweens::Fade(img, 0, 1).OnComplete([&] { ++doneC; });
    Update(0.1f);
    // A rect transform answers for its node.
    EXPECT_EQ(eng::Tweens::Complete(rt), 2);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 300);
    EXPECT_FLOAT_EQ(a->localScale().x, 2);
    EXPECT_EQ(doneA + doneB, 2);
    // Kill, unlike Complete, leaves the value where it was and skips OnComplete. The full second
    // that follows would otherwise finish the fade to 0.
    EXPECT_EQ(eng::Tweens::Kill(img), 1);
    Update(1);
    EXPECT_EQ(doneC, 0);
    EXPECT_GT(img->color.a, 0);
    EXPECT_EQ(eng::Tweens::Kill(img), 0);
}

TEST(Tween, SequenceRunsInOrderWithJoinsIntervalsAndCallbacks) {
    std::vector<std::string> log;
    eng::Node* n = eng::Node::Create("n");
    // Timeline in seconds: x runs 0 to 1 with y joined from 0 to 0.5, the interval lasts until
    // 1.5, the callback fires there, and the value runs from 1.5 to 2.
    eng::Sequence s = eng::Tweens::NewSequence();
    s.Append(eng::Tweens::LocalMoveX(n, 10, 1).SetEase(Ease::Linear).OnComplete([&] { log.push_back("x"); }));
    s.Join(eng::Tweens::LocalMoveY(n, 20, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("y"); }));
    s.AppendInterval(0.5f);
    s.AppendCallback([&] { log.push_back("cb"); });
    // The exact comparison works only because the last call passes precisely 1; "value" appearing
    // once in the log shows that it is passed once.
    s.Append(eng::Tweens::Value(0, 1, 0.5f, [&](float v) {
        if (v == 1) log.push_back("value");
    }));
    s.OnComplete([&] { log.push_back("seq"); });
    Update(0.5f);
    EXPECT_FLOAT_EQ(n->localPosition().x, 5);
    EXPECT_FLOAT_EQ(n->localPosition().y, 20);
    Update(0.75f);  // 1.25 s: x done, in the interval
    EXPECT_EQ(log, (std::vector<std::string>{"y", "x"}));
    // One step from 1.25 to 2.25 s crosses the end of the interval, the callback, the whole value
    // tween and the end of the sequence, and must still report them in order.
    Update(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"y", "x", "cb", "value", "seq"}));
    EXPECT_FALSE(s.IsActive());
}

TEST(Tween, DestroyedNodeEndsItsTweensAndYoyoLoopsBack) {
    eng::Node* n = eng::Node::Create("n");
    int done = 0;
    eng::Tweens::LocalMoveX(n, 100, 1).OnComplete([&] { ++done; });
    // Destroying the target ends the tween without completing it, so the 2 s update must not count
    // in done.
    n->Destroy();
    Update(2);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(eng::Tweens::PlayingCount(), 0);

    eng::Node* m = eng::Node::Create("m");
    eng::Tweens::LocalMoveX(m, 10, 1).SetEase(Ease::Linear).SetLoops(2, eng::LoopType::Yoyo);
    // The second loop runs backwards: 1.5 s is halfway back from 10, so x is 5, and past 2 s it
    // rests at the start value 0.
    Update(1.5f);
    EXPECT_FLOAT_EQ(m->localPosition().x, 5);
    Update(1);
    EXPECT_FLOAT_EQ(m->localPosition().x, 0);
}

// Finished tweens are reused: a handle kept from an earlier tween never reaches the one that
// took its place.
TEST(Tween, AStaleHandleLeavesTheTweenThatReusedItsSlotAlone) {
    eng::Node* n = eng::Node::Create("n");
    eng::Tween old = eng::Tweens::LocalMoveX(n, 10, 0.5f);
    Update(1);
    EXPECT_FALSE(old.IsActive());
    int done = 0;
    eng::Tween now = eng::Tweens::LocalMoveX(n, 20, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    // Any of these three calls reaching the new tween would show at 0.5 s: killed or delayed it
    // would still be at 10, completed it would be at 20, instead of 15 on the way from 10 to 20.
    old.Kill();
    old.Complete();
    old.SetDelay(5);
    EXPECT_TRUE(now.IsActive());
    Update(0.5f);
    EXPECT_FLOAT_EQ(n->localPosition().x, 15);
    Update(0.5f);
    EXPECT_EQ(done, 1);
}

// The recoil on every hit: a killed tween and a new one each time, with a callback that
// holds two pointers. Once the tweens of one round exist, a round allocates nothing.
TEST(Tween, StartingAndFinishingTweensAllocatesNothingOnceWarmed) {
    eng::Node* tip = eng::Node::Create("tip");
    auto* rt = eng::Node::Create("ui")->AddComponent<eng::RectTransform>();
    auto* img = rt->node()->AddComponent<eng::Image>();
    int settled = 0;
    auto round = [&] {
        eng::Tweens::Kill(tip);
        eng::Tweens::LocalMove(tip, {0.1f, 0.2f, -0.7f}, 0.1f).OnComplete([tip, &settled] {
            // Starts a tween from inside another's completion callback, so the engine has to
            // accept new tweens while it is updating.
            eng::Tweens::LocalMove(tip, {0, 0, 0}, 0.2f).OnComplete([&settled] { ++settled; });
        });
        eng::Tweens::Rotate(tip, {0, 90, 0}, 0.2f);
        eng::Tweens::AnchorPosX(rt, 30, 0.2f).SetDelay(0.05f).SetEase(Ease::OutBack);
        eng::Tweens::Fade(img, 0.5f, 0.2f);
        // The value stays between 0 and 1, so this adds nothing to settled; the capture just gives
        // the setter some state to hold.
        eng::Tweens::Value(0, 1, 0.2f, [&settled](float v) { settled += v > 2 ? 1 : 0; });
        // Forty steps of 0.05 s make 2 s, well past the longest chain of 0.1 + 0.2 s, so a round
        // leaves nothing running for the next.
        for (int i = 0; i < 40; ++i) Update(0.05f);
    };
    // The warm-up round may allocate; counting starts after it. The 20 measured rounds then bring
    // settled from 1 to 21.
    round();
    ASSERT_EQ(settled, 1);
    const long long before = testing_support::HeapAllocations();
    for (int i = 0; i < 20; ++i) round();
    EXPECT_EQ(testing_support::HeapAllocations() - before, 0);
    EXPECT_EQ(settled, 21);
    EXPECT_FLOAT_EQ(tip->localPosition().z, 0);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 30);
}
