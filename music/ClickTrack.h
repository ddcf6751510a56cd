#pragma once
// The calibration's click track: 120 bpm, the first click a second in (after a moment of
// silence, so no click is lost while playback starts), a bar of count-in, the 16 clicks to tap
// along with, then clicks on for watching blocks cross the line. Made here from code (a short
// decaying tone, higher on each bar's first beat), encoded like the packed songs, and kept in
// private storage.
#include <string>
#include <vector>

#include "music/OffsetCalibration.h"

namespace ClickTrack {

constexpr double kFirstClickMs = 1000;
constexpr int kClicks = 96;                                   // 48 s: tapping takes 20 clicks, watching the rest
constexpr const char* kFile = "calibration/click120-v1.mp3";  // under private storage

// Where click n (0 is the first of the count-in) is heard in the track, ms.
constexpr double ClickMs(int n) { return kFirstClickMs + n * OffsetCalibration::kBeatMs; }
constexpr double LengthMs() { return ClickMs(kClicks) + 500; }

// The track as mono samples.
std::vector<float> Samples();
// Writes the file when it is not there yet; false with the reason.
bool Ensure(std::string* error);

}  // namespace ClickTrack
