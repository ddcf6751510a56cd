// Loudness as streaming services measure it (EBU R128 / ITU-R BS.1770, by
// libebur128) and decoding of the finished MP3 files (libmpg123).
#pragma once
#include <string>

#include "dsp.hpp"

namespace songgen {

struct Loudness {
    double integrated = -70;   // LUFS, gated
    double range = 0;          // LU (loudness range)
    double truePeak = -120;    // dBTP, 4x oversampled
    double samplePeak = -120;  // dBFS
};

// `range` costs a second pass over short-term blocks; skip it when not needed.
Loudness measureLoudness(const Bus& audio, bool withRange = true, bool withTruePeak = true);
// Gated integrated loudness of [from, to) samples.
double integratedLoudness(const Bus& audio, std::size_t from, std::size_t to);

// Decodes an MP3 the way a gapless player does (encoder delay and padding
// dropped using the file's info frame). Throws on a missing or bad file.
Bus decodeMp3(const std::string& path, long* rate = nullptr);

inline double dbOf(double linear) { return 20.0 * std::log10(std::max(linear, 1e-12)); }
inline double gainOf(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace songgen
