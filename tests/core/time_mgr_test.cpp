#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/TimeMgr.h"
#include "engine/node.h"
#include "engine/reset.h"

namespace {

// A scheduler on its own node, on a frame clock of its own moved by hand.
struct Scheduler {
    TimeMgr* mgr;
    eng::FrameClock clock;
    Scheduler() {
        mgr = eng::Node::Create("root")->AddComponent<TimeMgr>();
        mgr->RunOn(clock);
    }
    void At(double ms) {
        clock.BeginFrame(ms / 1000.0, 0);
        mgr->Tick();
    }
};

struct Calls {
    std::vector<float> t2;
    std::vector<int> t1;
    CallBackIntFloat cb() {
        return [this](int a, float b) {
            t1.push_back(a);
            t2.push_back(b);
        };
    }
};

}  // namespace

TEST(TimeMgr, SentinelIsFirstHeadAndLanesKeepFirstUseOrder) {
    Scheduler s;
    s.mgr->AddEvent(TimeState::Share, [](int, float) {});
    s.mgr->AddEvent(TimeState::Float, [](int, float) {});
    s.mgr->AddEvent(TimeState::Share, [](int, float) {});
    ASSERT_EQ(s.mgr->heads().size(), 3u);
    EXPECT_EQ(s.mgr->heads()[0]->Type, TimeState::InterTimer);
    EXPECT_FALSE(s.mgr->heads()[0]->Back);
    EXPECT_EQ(s.mgr->heads()[1]->Type, TimeState::Share);
    EXPECT_EQ(s.mgr->heads()[2]->Type, TimeState::Float);
    ASSERT_NE(s.mgr->heads()[1]->Next, nullptr);
}

TEST(TimeMgr, ShareLaneReplaysHitchInEightyMsSlices) {
    Scheduler s;
    Calls c;
    s.mgr->AddEvent(TimeState::Share, c.cb());
    s.At(50);    // first dispatch measures from clock 0
    s.At(1050);  // a 1 s hitch
    double t = 1050;
    for (int i = 0; i < 20; ++i) s.At(t += 16);
    ASSERT_GE(c.t2.size(), 3u);
    EXPECT_FLOAT_EQ(c.t2[0], 50.0f);
    // The backlog drains 80 ms per frame until it is under 96 ms, then true elapsed time.
    std::size_t i = 1;
    float lag = 1000;
    while (lag >= 96) {
        ASSERT_LT(i, c.t2.size());
        EXPECT_FLOAT_EQ(c.t2[i], 80.0f) << "frame " << i;
        lag = lag - 80 + 16;
        ++i;
    }
    ASSERT_LT(i, c.t2.size());
    EXPECT_NEAR(c.t2[i], lag, 0.01);
    EXPECT_NEAR(c.t2[i + 1], 16.0f, 0.01);
    for (int v : c.t1) EXPECT_EQ(v, 0);
}

TEST(TimeMgr, ShareLaneHandsOverLongAbsenceInOnePiece) {
    Scheduler s;
    Calls c;
    s.mgr->AddEvent(TimeState::Share, c.cb());
    s.At(16);
    s.At(16 + 10000);
    s.At(16 + 10016);
    ASSERT_EQ(c.t2.size(), 3u);
    EXPECT_NEAR(c.t2[1], 10000.0f, 0.01);
    EXPECT_NEAR(c.t2[2], 16.0f, 0.01);
}

TEST(TimeMgr, FloatLanePassesExactElapsed) {
    Scheduler s;
    Calls c;
    s.mgr->AddEvent(TimeState::Float, c.cb());
    s.At(17);
    s.At(1017);
    ASSERT_EQ(c.t2.size(), 2u);
    EXPECT_NEAR(c.t2[0], 17.0f, 0.01);
    EXPECT_NEAR(c.t2[1], 1000.0f, 0.01);
}

TEST(TimeMgr, IndexLaneHandsWholeStepsAndKeepsRemainder) {
    struct Case {
        double elapsed;
        int handed;
    } cases[] = {{40, 32}, {10, 0}, {16, 16}};
    for (const auto& k : cases) {
        Scheduler s;
        Calls c;
        s.mgr->AddEvent(TimeState::Index, c.cb());
        s.At(k.elapsed);
        ASSERT_EQ(c.t1.size(), 1u) << k.elapsed;  // called also when no whole step passed
        EXPECT_EQ(c.t1[0], k.handed) << k.elapsed;
        EXPECT_EQ(c.t2[0], 0.0f);
        EXPECT_FLOAT_EQ(s.mgr->heads()[1]->LastTime, static_cast<float>(k.handed));
        EXPECT_EQ(s.mgr->heads()[1]->SumIndex, k.handed / 16);
    }
    // The 8 ms kept from 40 ms make the next 24 ms worth two steps.
    Scheduler s;
    Calls c;
    s.mgr->AddEvent(TimeState::Index, c.cb());
    s.At(40);
    s.At(64);
    EXPECT_EQ(c.t1[1], 32);
}

TEST(TimeMgr, InterTimerWithLoopTwoFiresTwiceThenUnlinks) {
    Scheduler s;
    Calls c;
    TimeEvent* e = TimeMgr::AddInterEvent(c.cb(), 100, 2);
    ASSERT_NE(e, nullptr);
    s.At(50);
    EXPECT_TRUE(c.t2.empty());
    s.At(100);
    s.At(200);
    EXPECT_EQ(c.t2.size(), 2u);
    EXPECT_EQ(s.mgr->heads()[0]->Next, e);
    s.At(300);  // third due time: unlinked without firing
    EXPECT_EQ(c.t2.size(), 2u);
    EXPECT_EQ(s.mgr->heads()[0]->Next, nullptr);
    EXPECT_EQ(e->curLoop, 3);
    EXPECT_FLOAT_EQ(c.t2[0], 100.0f);  // t2 carries the clock
}

TEST(TimeMgr, InterTimerCatchesUpOneIntervalPerFrame) {
    Scheduler s;
    Calls c;
    TimeMgr::AddInterEvent(c.cb(), 100, -1);
    s.At(350);  // three intervals behind
    s.At(351);
    s.At(352);
    s.At(353);
    EXPECT_EQ(c.t2.size(), 3u);
}

TEST(TimeMgr, TimeEventOperations) {
    Scheduler s;
    Calls c;
    TimeEvent* e = TimeMgr::AddInterEvent(c.cb(), 100, -1);
    e->Stop();
    s.At(1000);
    EXPECT_TRUE(c.t2.empty());
    e->Recovery();
    EXPECT_FLOAT_EQ(e->LastTime, 1000.0f);
    s.At(1100);
    EXPECT_EQ(c.t2.size(), 1u);
    e->Resetting(50);
    EXPECT_EQ(e->oldInterval, 50);
    EXPECT_FLOAT_EQ(e->GetUptime(1130), 30.0f);
    e->Destroy();
    s.At(1150);
    EXPECT_EQ(c.t2.size(), 1u);
    EXPECT_EQ(s.mgr->heads()[0]->Next, nullptr);
}

TEST(TimeMgr, RegisteringFromACallbackRunsInTheSamePass) {
    Scheduler s;
    int added = 0, first = 0;
    s.mgr->AddEvent(TimeState::Share, [&](int, float) {
        if (first++ == 0) s.mgr->AddEvent(TimeState::Share, [&](int, float) { ++added; });
    });
    s.At(16);
    EXPECT_EQ(added, 1);
    // A lane first used during a frame is served from the next frame on.
    int fresh = 0;
    bool once = false;
    s.mgr->AddEvent(TimeState::Float, [&](int, float) {
        if (!std::exchange(once, true)) s.mgr->AddEvent(TimeState::Index, [&](int, float) { ++fresh; });
    });
    s.At(32);
    EXPECT_EQ(fresh, 0);
    s.At(48);
    EXPECT_EQ(fresh, 1);
}

// The chain is re-read after every call, not only after the head's: an entry further down
// that registers on its own lane during its callback has the new entry run in the same pass.
TEST(TimeMgr, ChainedEntryRegisteringOnItsLaneRunsItInTheSamePass) {
    for (TimeState lane : {TimeState::Float, TimeState::Share, TimeState::Index}) {
        Scheduler s;
        std::vector<std::string> calls;
        bool once = false;
        s.mgr->AddEvent(lane, [&](int, float) { calls.push_back("head"); });
        s.mgr->AddEvent(lane, [&](int, float) {
            calls.push_back("second");
            if (!std::exchange(once, true)) s.mgr->AddEvent(lane, [&](int, float) { calls.push_back("added"); });
        });
        s.At(16);
        EXPECT_EQ(calls, (std::vector<std::string>{"head", "second", "added"})) << static_cast<int>(lane);
        eng::ResetAll();
    }
}

TEST(TimeMgr, AlignedTimestamp) {
    Scheduler s;
    s.clock.BeginFrame(2.0, 0);
    s.mgr->SetTimesTamp(1700000000000.4);
    s.At(3500);
    EXPECT_DOUBLE_EQ(s.mgr->msTimestamp(), 1700000001500.0);
    EXPECT_EQ(s.mgr->sTimestamp(), static_cast<int>(1700000001500.0 * 0.001));
    EXPECT_EQ(TimeMgr::MsTime, 3500);
}

// The millisecond clock keeps counting past 24.8 days of game time, where an int would wrap,
// and the lanes still run on it.
TEST(TimeMgr, TheMillisecondClockOutlastsAMonth) {
    Scheduler s;
    int floats = 0;
    s.mgr->AddEvent(TimeState::Float, [&](int, float) { ++floats; });
    for (double day : {1.0, 24.0, 25.0, 400.0}) {
        const double ms = day * 24 * 3600 * 1000;
        s.At(ms);
        EXPECT_EQ(TimeMgr::MsTime, static_cast<std::int64_t>(ms)) << day;
    }
    EXPECT_EQ(floats, 4);
}
