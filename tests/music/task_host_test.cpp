/*
 * Exercises IEnumeratorMgr, which runs coroutines, delayed calls, queued events and scene loads
 * from the game's frame loop. Each test builds its own Game, starts work through the shared
 * Instance and then steps frames to see exactly when the work happens. Delays are given in seconds
 * of game time, while the tests advance in frames or milliseconds.
 */
#include <gtest/gtest.h>

#include "music/IEnumeratorMgr.h"
#include "tests/support/game_fixture.h"

namespace {

Routine Counter(int& steps) {
    for (;;) {
        ++steps;
        co_await NextFrame{};
    }
}

TEST(TaskHost, RoutinesRunAtOnceThenOncePerFrame) {
    testing_support::Game game;
    int steps = 0;
    IEnumeratorMgr::Instance->StartCoroutine(Counter(steps));
    // The body runs up to its first co_await inside StartCoroutine: one step now, then one for
    // each of three frames makes 4.
    EXPECT_EQ(steps, 1);
    game.Frames(3);
    EXPECT_EQ(steps, 4);
}

TEST(TaskHost, DelayedCallWaitsForGameTime) {
    testing_support::Game game;
    game.Frames(1);
    int calls = 0;
    IEnumeratorMgr::Instance->InvokeCall(2.0, [&] { ++calls; });
    game.RunMs(1900);
    EXPECT_EQ(calls, 0);
    game.RunMs(200);
    EXPECT_EQ(calls, 1);
    game.RunMs(3000);
    EXPECT_EQ(calls, 1);
}

// However long the session has run, a wait of a whole number of frames lasts exactly that
// many: the summed frame clock's rounding noise must not add one.
TEST(TaskHost, ADelayedCallLastsItsFramesLateInTheSessionToo) {
    for (const double sessionMs : {0.0, 1234500.0, 7200250.0, 86400000.0}) {
        SCOPED_TRACE(sessionMs);
        testing_support::Game game;
        game.Frames(1);
        if (sessionMs > 0) game.frameHost().InjectLongFrame(sessionMs);
        game.Frames(1);
        int calls = 0, frames = 0;
        IEnumeratorMgr::Instance->InvokeCall(1.0, [&] { ++calls; });
        // The limit turns a call that never comes into a failed check instead of an endless loop.
        // At 60 frames a second, 1.0 s is 60 frames.
        while (calls == 0 && frames < 120) {
            game.Frames(1);
            ++frames;
        }
        EXPECT_EQ(frames, 60);
    }
}

TEST(TaskHost, HeldBackEventsAreReplayedOnePerFrameInOrder) {
    testing_support::Game game;
    game.Frames(1);
    std::vector<std::string> sent;
    auto send = [&](const std::string& n) { sent.push_back(n); };
    IEnumeratorMgr::Instance->CacheLog({"a", "b"}, send);
    IEnumeratorMgr::Instance->CacheLog({"c"}, send);
    // The first event goes out inside CacheLog itself. The second call joins the queue behind "b"
    // instead of sending at once.
    EXPECT_EQ(sent, std::vector<std::string>{"a"});
    game.Frames(1);
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "b"}));
    game.Frames(5);
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "b", "c"}));
}

class FakeSceneLoad : public SceneLoadOperation {
public:
    bool isDone() const override { return done; }
    float progress() const override { return 0.4f; }
    bool done = false;
};

TEST(TaskHost, SceneLoadReportsProgressAndCallsBack) {
    testing_support::Game game;
    game.Frames(5);  // start-up, and the menu's own scene load, are done first
    auto op = std::make_shared<FakeSceneLoad>();
    std::string asked;
    IEnumeratorMgr::sceneLoader = [&](const std::string& name) {
        asked = name;
        return op;
    };
    IEnumeratorMgr& host = *IEnumeratorMgr::Instance;
    EXPECT_EQ(host.GetSceneAndMusicProgress(1), 0.0f);
    int ready = 0;
    host.LoadSceneAsyc("Scene1", [&] { ++ready; });
    EXPECT_EQ(asked, "Scene1");
    game.Frames(2);
    EXPECT_FLOAT_EQ(host.GetSceneAndMusicProgress(1), 0.4f);
    EXPECT_EQ(ready, 0);
    op->done = true;
    // One frame after the operation is done, the callback runs and the host lets go of the
    // operation.
    game.Frames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(host.asyncOperation, nullptr);
}

}  // namespace
