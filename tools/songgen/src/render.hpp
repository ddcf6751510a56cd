// Turns a composed song into stereo samples.
#pragma once
#include "compose.hpp"
#include "dsp.hpp"

namespace songgen {

// Sample index of a unit on the song's grid; the beat map uses the same grid.
std::size_t unitSample(const SongPlan& plan, int unit);

inline constexpr double kFadeInSeconds = 0.25;
inline constexpr double kFadeOutSeconds = 2.5;

// The whole mix before mastering, with the sections' dynamics, a short
// fade-in and the fade at the end of the ring-out tail.
Bus render(const SongPlan& plan);

// Start sample of the most energetic stretch of `seconds`, on a bar line.
std::size_t loudestStretch(const SongPlan& plan, const Bus& mix, double seconds);

}  // namespace songgen
