// Mastering: set a mix to a target integrated loudness under a true-peak
// ceiling, the way a streaming service would play it back.
#pragma once
#include <string>

#include "dsp.hpp"

namespace songgen {

inline constexpr double kTargetLufs = -14.0;
// Where the limiter holds inter-sample peaks before encoding; the encoder
// adds overshoot, so the files are checked again after encoding.
inline constexpr double kCeilingDbtp = -1.8;
inline constexpr double kMaxFileDbtp = -1.0;
// What the encoder's low-pass takes off the loudness, made up before encoding.
inline constexpr double kEncoderLossLu = 0.45;

struct MasterResult {
    double gainDb = 0;
    double lufs = -70;
};

// Look-ahead limiter on 4x-oversampled peaks: no sample, nor any point
// between samples, exceeds the ceiling afterwards.
void limitTruePeak(Bus& audio, double ceilingDb);

// Gain to `targetLufs`, then the limiter; repeated while the limiter's gain
// loss moves the loudness off target by more than 0.1 LU.
MasterResult master(Bus& audio, double targetLufs, double ceilingDb);

// Fades: a raised-cosine gain from 0 over [0, seconds), and to 0 over the
// last `seconds`.
void fadeIn(Bus& audio, double seconds);
void fadeOut(Bus& audio, double seconds);

// A copy of [start, start + seconds) with short fades at both ends.
Bus excerpt(const Bus& mix, std::size_t start, double seconds, double fadeIn, double fadeOut);

// Encodes to `path` at `kbps` and decodes it back as a player would; while the
// file's true peak is above kMaxFileDbtp - 0.1 (the encoder adds overshoot) or
// its loudness is more than 0.3 LU off `lufs`, corrects the gain and the
// limiter's ceiling and encodes again. Returns the file as a player decodes it;
// throws when five attempts do not get there.
Bus writeMastered(const std::string& path, Bus audio, int kbps, double ceiling, double lufs);

}  // namespace songgen
