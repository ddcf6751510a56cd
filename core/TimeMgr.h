#pragma once
// The game's only per-frame entry: measures elapsed time on a millisecond clock and calls the
// callbacks registered on its lanes. Entries of the Float, Share and Index lanes are never
// removed; InterTimer entries leave through their loop count.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/clock.h"
#include "engine/node.h"

enum class TimeState : std::uint8_t { InterTimer = 1, Index = 16, Float = 32, Share = 64 };

// (t1, t2): what each carries depends on the lane.
using CallBackIntFloat = std::function<void(int, float)>;

class TimeEvent;

class TimeEventBase {
public:
    TimeState Type = TimeState::Float;
    CallBackIntFloat Back;
    TimeEvent* Next = nullptr;
};

class TimeEvent : public TimeEventBase {
public:
    // ms on the scheduler clock. Double: a float clock loses the frame's fraction of a
    // millisecond as the game clock grows, so a frame's elapsed time would depend on when
    // in the session it falls.
    double LastTime = 0;
    int Interval = 0;
    int oldInterval = 0;
    int loop = -1;
    int curLoop = 0;
    int SumIndex = 0;

    void Stop() { Interval = 2147483647; }
    void Recovery();
    void Resetting(int inter);
    void Destroy() { loop = curLoop = 0; }
    // The loop test: true while the entry may still fire; counts the attempt.
    bool CanRun() { return loop == -1 || curLoop++ < loop; }
    float GetUptime(double curTime) const { return static_cast<float>(curTime - LastTime); }
};

class TimeMgr : public eng::Component {
public:
    static TimeMgr* Instance;
    // Whole milliseconds of the frame clock; 64 bits, so it never overflows (an int would after
    // 24.8 days of game time).
    static std::int64_t MsTime;
    static constexpr int Interval = 16;
    static constexpr int Number = 5;

    TimeMgr();
    ~TimeMgr() override;
    void OnDestroy() override;

    // The frame clock the scheduler measures: the host's, handed by the start-up. (Before that,
    // a clock of its own that reads the same frame time: frame clocks are views of the host's.)
    void RunOn(const eng::FrameClock& clock) { clock_ = &clock; }
    const eng::FrameClock& clock() const { return *clock_; }
    // The frame clock the game's code runs on: the one the scheduler was handed. Lanes,
    // routines, components and tweens take their time from here, not from the engine's loop.
    static const eng::FrameClock& GameClock();

    void AddEvent(TimeState inter, CallBackIntFloat callback);
    static TimeEvent* AddInterEvent(CallBackIntFloat callback, int interTime, int loop);
    void SetTimesTamp() { SetTimesTamp(0); }
    void SetTimesTamp(double ts);

    int sTimestamp() const { return sTimestamp_; }
    double msTimestamp() const { return msTimestamp_; }
    double currentTime() const { return currentTime_; }

    // Once per frame, from the frame loop.
    void Tick();

    // Lane heads in the order the lanes were first used (the InterTimer sentinel first).
    const std::vector<TimeEvent*>& heads() const { return _mgr; }

private:
    TimeEvent* NewEntry(TimeState type, CallBackIntFloat cb, int interval, int loop);
    TimeEvent* Append(TimeEvent* e);
    void RunChain(TimeEvent* head, int t1, float t2);

    double ClockNow() const { return clock_->ms(); }

    const eng::FrameClock* clock_;
    std::vector<TimeEvent*> _mgr;
    // Every entry ever made; callers of AddInterEvent keep pointers to theirs.
    std::vector<std::unique_ptr<TimeEvent>> entries_;
    double currentTime_ = 0;
    double startTime = 0;
    double ms = 0;
    double msTimestamp_ = 0;
    int sTimestamp_ = 0;
    TimeEvent* PreEvent = nullptr;
    TimeEvent* Event = nullptr;
};
