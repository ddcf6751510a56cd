/*
 * Checks eng::ScriptRunner, which reads a JSON list of steps and plays it as a task against a
 * frame clock. Loading refuses bad steps and bad files with a message; running yields a status, 0
 * for success and 1 for a failed step, with the reason in failure(). The tests advance time by
 * hand at 60 frames a second, so the results do not depend on real time.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input.h"
#include "engine/script.h"
#include "tests/support/game_fixture.h"

using nlohmann::json;
using testing_support::TempDir;

namespace {

// Conditions {"flag": true|false}: checked at load like a game subsystem would, held once the
// frame counter reaches `holdsAt`.
struct Runner {
    eng::ScriptRunner runner;
    eng::ScriptHooks hooks;
    eng::FrameClock clock;
    int frames = 0;
    int frameCap = 1000;
    // Far beyond frameCap, so by default the condition does not hold before the game ends.
    int holdsAt = 1 << 30;

    Runner() {
        runner.SetConditionCheck([](const json& c, std::string* why) {
            if (c.contains("flag") && c["flag"].is_boolean()) return true;
            *why = "wait_for: \"flag\" takes true or false";
            return false;
        });
        // The lambda captures this, so a Runner must not be copied or moved once it is built.
        hooks.condition = [this](const json&, std::string*) -> std::optional<bool> { return frames >= holdsAt; };
    }
    int Run() {
        clock.Reset();
        auto run = runner.Run(hooks, clock);
        // Returning false from the callback stands for the game ending. Otherwise it moves the
        // clock on by a sixtieth of a second, so frame 3 begins at 50 ms.
        return eng::DriveTask(run, [this] {
            if (frames >= frameCap) return false;
            ++frames;
            clock.BeginFrame(frames / 60.0, 1.0 / 60);
            return true;
        });
    }
};

}  // namespace

// Every step is checked when the script loads; the message names the step, never at length.
TEST(Script, BadStepsAreRefusedAtLoadNamingTheStep) {
    // A megabyte of text, to prove that a message quoting bad input is cut short.
    const std::string huge(1 << 20, 'x');
    struct Case {
        // In nlohmann's brace syntax a list of pairs that start with strings becomes an object,
        // while {1e300, 0} stays an array.
        json step;
        const char* why;
    } cases[] = {
        {{{"wait_for", {{"flag", true}}}, {"timeout_ms", "x"}}, "timeout_ms takes milliseconds"},
        {{{"wait_for", {{"flag", "yes"}}}}, "\"flag\" takes true or false"},
        {{{"wait_ms", -5}}, "wait_ms takes milliseconds"},
        {{{"touch_down", {1e300, 0}}}, "touch_down takes [x, y]"},
        {{{"touch_move", {1, "2"}}}, "touch_move takes [x, y]"},
        {{{"tap", 7}}, "tap takes a node path"},
        {{{"focus", "no"}}, "focus takes true or false"},
        {{{"quit", false}}, "quit takes true"},
        {{{"dump", ""}}, "dump takes a file name"},
        {{{"wait_ms", 5}, {"tap", "A:b"}}, "one action"},
        {{{"wait_ms", 5}, {"timeout_ms", 9}}, "timeout_ms belongs to a wait_for step"},
        {{{"wait_ms", 5}, {"at_ms", 9}}, "at_ms belongs to a touch_down, touch_move, touch_up or tap step"},
        {{{"touch_up", true}, {"at_ms", -1}}, "at_ms takes milliseconds"},
        {{{"tap", 1}, {"note", huge}}, "unknown action \"note\""},
        {{{huge, 1}}, "unknown action"},
        {{{"dump", json::array({huge})}}, "dump takes a file name"},
        {json::object(), "no action"},
    };
    for (const auto& c : cases) {
        Runner r;
        std::string err;
        // A good step goes first, so the bad one is number 2 and a count from zero would be
        // noticed.
        const json script = json::array({{{"wait_ms", 1}}, c.step});
        EXPECT_FALSE(r.runner.LoadFromJson(script, &err)) << c.step.dump().substr(0, 80);
        // rfind with position 0 matches only at the start, so the message has to begin with the
        // step.
        EXPECT_EQ(err.rfind("step 2 ", 0), 0u) << err.substr(0, 300);
        EXPECT_NE(err.find(c.why), std::string::npos) << err.substr(0, 300);
        EXPECT_LT(err.size(), 320u);
        EXPECT_EQ(err.find('\n'), std::string::npos);
    }
}

TEST(Script, FileErrorsNameTheFileAndPosition) {
    TempDir t;
    const auto f = t.path() / "s.json";
    Runner r;
    std::string err;
    // A file that cannot be opened is told apart from one with bad contents.
    EXPECT_EQ(r.runner.Load(t.path() / "absent.json", &err), eng::ScriptRunner::LoadResult::Unreadable);
    // A number too large for a double, a trailing comma and unclosed arrays: the JSON parser stops
    // at these, so the message gives a byte position. The text after the loop parses, and its
    // error names the step instead.
    for (const char* text : {R"([{"wait_ms": 1e400}])", R"([{"wait_ms": 5},])", "[[[[[[[[[[[[[[[["}) {
        std::ofstream(f) << text;
        err.clear();
        EXPECT_EQ(r.runner.Load(f, &err), eng::ScriptRunner::LoadResult::Invalid) << text;
        EXPECT_NE(err.find(f.string()), std::string::npos) << err;
        EXPECT_NE(err.find("at byte"), std::string::npos) << err;
    }
    std::ofstream(f) << R"([{"wait_ms": 5}, {"wait_ms": "soon"}])";
    EXPECT_EQ(r.runner.Load(f, &err), eng::ScriptRunner::LoadResult::Invalid);
    EXPECT_NE(err.find("step 2"), std::string::npos) << err;
}

// A wait that did not hold fails, whether its time ran out or the game ended first.
TEST(Script, WaitForThatDidNotHoldFails) {
    // At 60 frames a second the first row holds on frame 3, at 50 ms, within the 100 ms allowed.
    // In the second the time runs out long before frame 1000. In the third the game ends after 4
    // frames, about 67 ms, before the timeout. An empty why matches whatever failure() returns, so
    // that row rests on its status.
    struct Case {
        int frameCap, holdsAt, status;
        const char* why;
    } cases[] = {
        {1000, 3, 0, ""},
        {1000, 1 << 30, 1, "condition not met within 100 ms"},
        {4, 1 << 30, 1, "the game ended before the condition held"},
    };
    for (const auto& c : cases) {
        Runner r;
        r.frameCap = c.frameCap;
        r.holdsAt = c.holdsAt;
        std::string err;
        ASSERT_TRUE(r.runner.LoadFromJson(json::parse(R"([{"wait_for": {"flag": true}, "timeout_ms": 100}])"), &err))
            << err;
        EXPECT_EQ(r.Run(), c.status) << c.why;
        EXPECT_NE(r.runner.failure().find(c.why), std::string::npos) << r.runner.failure();
    }
    // A plain wait cut short by the game's end is no failure.
    Runner r;
    // Two frames are about 33 ms, well short of the first 1000 ms wait.
    r.frameCap = 2;
    std::string err;
    ASSERT_TRUE(r.runner.LoadFromJson(json::parse(R"([{"wait_ms": 1000}, {"wait_ms": 1000}])"), &err));
    EXPECT_EQ(r.Run(), 0);
}

// A touch given at_ms happens that long after the last wait_for held: it reaches the first frame
// whose time has passed it, carrying its own time; one already past is a failed step.
TEST(Script, TimedTouchesCarryTheirOwnTimes) {
    Runner r;
    r.holdsAt = 3;  // the wait holds at 50 ms
    struct Seen {
        double frameMs, atMs;
    };
    std::vector<Seen> downs, ups;
    std::string err;
    ASSERT_TRUE(r.runner.LoadFromJson(json::parse(R"([{"wait_for": {"flag": true}},
        {"touch_down": [10, 20], "at_ms": 105}, {"touch_up": true, "at_ms": 131.5}, {"touch_down": [1, 1]}])"),
                                      &err))
        << err;
    eng::Input::Reset();
    auto run = r.runner.Run(r.hooks, r.clock);
    // Driven by hand instead of through Runner::Run, because input has to be handled each frame
    // too. The clock moves first, then Input begins its frame at that time and applies the queued
    // touches, and only then are the touch flags read.
    const int status = eng::DriveTask(run, [&] {
        ++r.frames;
        r.clock.BeginFrame(r.frames / 60.0, 1.0 / 60);
        eng::Input::BeginFrame(r.clock.ms());
        eng::HostEvents ev;
        eng::Input::ApplyQueued(ev);
        if (eng::Input::touchDown()) downs.push_back({r.clock.ms(), eng::Input::touchDownTimeMs()});
        if (eng::Input::touchUp()) ups.push_back({r.clock.ms(), eng::Input::touchUpTimeMs()});
        return r.frames < 100;
    });
    EXPECT_EQ(status, 0) << r.runner.failure();
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 1u);
    // at_ms counts from the moment the wait held: 50 + 105 = 155.
    EXPECT_NEAR(downs[0].atMs, 155, 1e-9);
    // Frame 9 begins at 150 ms, too early, so the touch arrives on frame 10, at about 166.7 ms.
    EXPECT_NEAR(downs[0].frameMs, 1000.0 * 10 / 60, 1e-6);  // the first frame at or after 155 ms
    EXPECT_NEAR(ups[0].atMs, 181.5, 1e-9);
    // 50 + 131.5 = 181.5 ms, which frame 11, at about 183.3 ms, is the first to pass.
    EXPECT_NEAR(ups[0].frameMs, 1000.0 * 11 / 60, 1e-6);
    EXPECT_EQ(downs[1].atMs, downs[1].frameMs) << "an untimed touch happens at its frame";

    Runner late;
    ASSERT_TRUE(
        late.runner.LoadFromJson(json::parse(R"([{"wait_ms": 100}, {"touch_down": [1, 1], "at_ms": 50}])"), &err));
    // The plain wait uses up 100 ms without moving the point at_ms counts from, so 50 is already
    // behind.
    EXPECT_EQ(late.Run(), 1);
    EXPECT_NE(late.runner.failure().find("at_ms 50 is already past"), std::string::npos) << late.runner.failure();
    eng::Input::Reset();
}
