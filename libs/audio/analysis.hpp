// What a listener hears in a song, measured knowing nothing of how it was
// made: onsets (spectral flux), the backbeat (for the tempo a listener
// feels), chroma and the average spectrum. laneshot-songcheck measures the
// decoded files with it; the generator charts only the notes it hears.
#pragma once
#include <array>
#include <vector>

namespace songcheck {

struct Spectra {
    double hopSeconds = 0;
    // Per frame of the fine analysis (1024-sample window, 128-sample hop).
    std::vector<double> flux;       // log-magnitude flux over all bins
    std::vector<double> snareFlux;  // the same in 1.5 to 5 kHz
    // Per frame of the coarse analysis (4096-sample window, 2048 hop).
    double chromaHopSeconds = 0;
    std::vector<std::array<float, 12>> chroma;      // magnitude per pitch class
    std::vector<std::array<float, 12>> chromaRise;  // its increase since the last frame
    std::vector<double> spectrum;                   // mean level per third-octave band, dB
};

Spectra analyse(const std::vector<float>& mono, long rate);

// Onset times (s): peaks of the flux above a moving median plus a share of
// the local mean flux, parabola-refined. A larger share hears only clearer onsets.
inline constexpr double kOnsetThreshold = 0.25;
std::vector<double> onsets(const Spectra& s, double thresholdShare = kOnsetThreshold);

// Detector latency on a reference signal of known onsets.
double detectorBias();

// The tempo a listener taps to: the map's tempo, half or double of it,
// whichever puts the snare-band accents on the off-beats of its pulse
// (the backbeat of "two and four").
double feltTempo(const Spectra& s, double bpm);

// Whether a held note from `start` to `end` sits on a pitched sound that
// holds: the pitch class that rose at the onset stays among the strongest.
bool heldPitch(const Spectra& s, double start, double end);

double percentile(std::vector<double> v, double p);

}  // namespace songcheck
