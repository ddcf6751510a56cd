#pragma once
// Turns a jittery estimate of the heard song position into one that moves with the frame
// clock: between audio callbacks the position advances by the time that passed, and each
// reading pulls it towards the estimate by at most kMaxCorrectionMs, never backwards. Kept
// apart from any audio library so its rules can be tested on their own.
namespace eng {

class PositionClock {
public:
    static constexpr double kMaxCorrectionMs = 2.0;

    // Sets the position outright (start, seek); the next reading only anchors the clock.
    void Reset(double ms);
    // Re-anchors the clock at t without advancing (a pause or a resume was asked for).
    void Mark(double tSec) { lastT_ = tSec; }
    // tSec: a steady clock in seconds; estimateMs: the heard position as measured now;
    // advancing: the device is playing this song now (the estimate is expected to move);
    // ceilingMs: a position the clock must not pass (it holds there rather than go back).
    double Update(double tSec, double estimateMs, bool advancing, double ceilingMs = 1e300);
    double value() const { return ms_; }

private:
    double ms_ = 0;
    double lastT_ = -1;
};

}  // namespace eng
