/*
 * Moves the position by elapsed time, then nudges it towards the estimate.
 */
#include "engine/audio/position_clock.h"

#include <algorithm>

namespace eng {

void PositionClock::Reset(double ms) {
    ms_ = ms;
    lastT_ = -1;
}

double PositionClock::Update(double tSec, double estimateMs, bool advancing, double ceilingMs) {
    const double dtMs = lastT_ < 0 ? 0 : std::max(0.0, tSec - lastT_) * 1000.0;
    lastT_ = tSec;
    const double predicted = ms_ + (advancing ? dtMs : 0);
    // From 1000 with 16 ms passed, an estimate of 1030 gives 1018 and one of 990 gives 1014.
    const double corrected = std::clamp(estimateMs, predicted - kMaxCorrectionMs, predicted + kMaxCorrectionMs);
    ms_ = std::max(ms_, std::min(corrected, ceilingMs));
    return ms_;
}

}  // namespace eng
