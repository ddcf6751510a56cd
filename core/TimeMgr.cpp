#include "core/TimeMgr.h"

#include <cmath>

#include "engine/loop.h"

TimeMgr* TimeMgr::Instance = nullptr;
std::int64_t TimeMgr::MsTime = 0;

namespace {
// What a scheduler runs on until it is handed the host's clock.
const eng::FrameClock& UnhandedClock() {
    static const eng::FrameClock clock;
    return clock;
}
}  // namespace

const eng::FrameClock& TimeMgr::GameClock() { return Instance ? Instance->clock() : UnhandedClock(); }

// Without a scheduler, the frame clock's time now.
static double NowMs() { return TimeMgr::Instance ? TimeMgr::Instance->currentTime() : UnhandedClock().ms(); }

void TimeEvent::Recovery() {
    Interval = oldInterval;
    LastTime = NowMs();
}

void TimeEvent::Resetting(int inter) {
    Interval = oldInterval = inter;
    LastTime = NowMs();
}

TimeMgr::TimeMgr() : clock_(&UnhandedClock()) {
    Instance = this;
    SetTimesTamp(0);
    // The permanent InterTimer head: no callback, never due in practice, never unlinked.
    AddInterEvent(nullptr, 2147483647, 1);
    eng::FrameLoop::Get().scheduler = [this] { Tick(); };
}

TimeMgr::~TimeMgr() {
    if (Instance == this) Instance = nullptr;
}

void TimeMgr::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
        eng::FrameLoop::Get().scheduler = nullptr;
    }
}

TimeEvent* TimeMgr::NewEntry(TimeState type, CallBackIntFloat cb, int interval, int loop) {
    auto e = std::make_unique<TimeEvent>();
    e->Type = type;
    e->Back = std::move(cb);
    e->Interval = e->oldInterval = interval;
    e->loop = loop;
    e->LastTime = currentTime_;
    entries_.push_back(std::move(e));
    return entries_.back().get();
}

TimeEvent* TimeMgr::Append(TimeEvent* e) {
    for (TimeEvent* h : _mgr)
        if (h->Type == e->Type) {
            TimeEvent* last = h;
            while (last->Next) last = last->Next;
            last->Next = e;
            return e;
        }
    _mgr.push_back(e);
    return e;
}

void TimeMgr::AddEvent(TimeState inter, CallBackIntFloat callback) {
    Append(NewEntry(inter, std::move(callback), 0, -1));
}

TimeEvent* TimeMgr::AddInterEvent(CallBackIntFloat callback, int interTime, int loop) {
    if (!Instance) return nullptr;
    return Instance->Append(Instance->NewEntry(TimeState::InterTimer, std::move(callback), interTime, loop));
}

void TimeMgr::SetTimesTamp(double ts) {
    ms = static_cast<double>(std::llround(ts));
    startTime = ClockNow();
}

// Calls the head (when it has a callback) and every chained entry; the chain is re-read after
// each call so entries appended by a callback run in the same pass.
void TimeMgr::RunChain(TimeEvent* head, int t1, float t2) {
    if (head->Back) head->Back(t1, t2);
    Event = head->Next;
    while (Event) {
        TimeEvent* cur = Event;
        cur->Back(t1, t2);
        Event = cur->Next;
    }
}

void TimeMgr::Tick() {
    currentTime_ = ClockNow();
    MsTime = static_cast<std::int64_t>(currentTime_);
    msTimestamp_ = ms + (currentTime_ - startTime);
    sTimestamp_ = static_cast<int>(msTimestamp_ * 0.001);

    // Lanes first used during this frame are served from the next frame on.
    const std::size_t laneCount = _mgr.size();
    for (std::size_t i = 0; i < laneCount; ++i) {
        TimeEvent* h = _mgr[i];
        const float elapsed = static_cast<float>(currentTime_ - h->LastTime);
        switch (h->Type) {
            case TimeState::InterTimer: {
                PreEvent = h;
                Event = h->Next;
                while (Event) {
                    TimeEvent* e = Event;
                    if (currentTime_ - e->LastTime < e->Interval) {
                        PreEvent = e;
                        Event = e->Next;
                        continue;
                    }
                    // Not set to now: a timer that fell behind catches up over the next frames.
                    e->LastTime += e->Interval;
                    if (!e->Back) {
                        PreEvent = e;
                        Event = e->Next;
                        continue;
                    }
                    if (e->CanRun()) {
                        e->Back(0, static_cast<float>(currentTime_));
                        PreEvent = e;
                        Event = e->Next;
                    } else {
                        PreEvent->Next = e->Next;
                        Event = e->Next;
                    }
                }
                break;
            }
            case TimeState::Index: {
                const int steps = static_cast<int>(elapsed * 0.0625f);
                h->SumIndex += steps;
                h->LastTime += steps * Interval;
                for (TimeEvent* e = h; e; e = e->Next)
                    if (e->Back) e->Back(steps * Interval, 0.0f);
                break;
            }
            case TimeState::Float:
                h->LastTime = currentTime_;
                RunChain(h, 0, elapsed);
                break;
            case TimeState::Share: {
                const int steps = static_cast<int>(elapsed * 0.0625f);
                if (steps <= Number || steps > 300) {
                    h->LastTime = currentTime_;
                    RunChain(h, 0, elapsed);
                } else {
                    // A hitch is replayed in 80 ms slices, one per frame.
                    h->LastTime += 80.0;
                    RunChain(h, 0, 80.0f);
                }
                break;
            }
        }
    }
}
