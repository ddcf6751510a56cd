/*
 * Brings a stereo mix to a target loudness under a true-peak ceiling, first in memory and then
 * once more on the encoded MP3. limitTruePeak() is the shared core: master() and writeMastered()
 * both apply a plain gain, limit, and measure again, because limiting can lower the loudness the
 * gain has just set. master() starts each pass from an untouched copy of its input, while
 * writeMastered() keeps correcting one buffer and judges the decoded file. The fades and excerpt()
 * only scale samples and measure nothing.
 */
#include "master.hpp"

#include <deque>
#include <stdexcept>

#include "audio_io.hpp"
#include "loudness.hpp"

namespace songgen {

namespace {

// Windowed-sinc interpolator for the three points between two samples
// (4x oversampling), 12 taps a phase as in BS.1770's true-peak meter.
struct Oversampler {
    static constexpr int kTaps = 12;
    float coef[3][kTaps];
    Oversampler() {
        for (int ph = 0; ph < 3; ++ph) {
            const double frac = (ph + 1) / 4.0;
            double sum = 0;
            for (int k = 0; k < kTaps; ++k) {
                // For the halfway phase (frac 0.5), taps 5 and 6 lie at x = -0.5 and 0.5, so the
                // two neighbouring samples weigh the most. The farthest tap of any phase is at
                // 5.75, inside the 6.5 where the cosine window reaches zero.
                const double x = (k - kTaps / 2 + 1) - frac;  // tap k sits at sample n + (k - 5)
                const double sinc = std::fabs(x) < 1e-9 ? 1.0 : std::sin(kPi * x) / (kPi * x);
                const double w = 0.5 + 0.5 * std::cos(kPi * x / (kTaps / 2 + 0.5));
                coef[ph][k] = static_cast<float>(sinc * w);
                sum += sinc * w;
            }
            // Scaled to a sum of 1, so a constant signal keeps its level in each phase.
            for (int k = 0; k < kTaps; ++k) coef[ph][k] = static_cast<float>(coef[ph][k] / sum);
        }
    }
    // Largest magnitude at sample n and the points up to n + 1.
    float peak(const std::vector<float>& x, std::size_t n) const {
        float best = std::fabs(x[n]);
        // The taps span n - 5 to n + 6, so the first five and last six samples have no full set
        // and report only their own magnitude.
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(n) - (kTaps / 2 - 1);
        if (first < 0 || first + kTaps > static_cast<std::ptrdiff_t>(x.size())) return best;
        const float* p = x.data() + first;
        for (int ph = 0; ph < 3; ++ph) {
            float acc = 0;
            for (int k = 0; k < kTaps; ++k) acc += coef[ph][k] * p[k];
            best = std::max(best, std::fabs(acc));
        }
        return best;
    }
};

}  // namespace

void limitTruePeak(Bus& audio, double ceilingDb) {
    const std::size_t n = audio.size();
    if (n == 0) return;
    // Built on the first call and shared by later ones.
    static const Oversampler os;
    const float ceiling = static_cast<float>(gainOf(ceilingDb));
    // Gain each sample needs on its own.
    std::vector<float> need(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float p = std::max(os.peak(audio.l, i), os.peak(audio.r, i));
        need[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    // Running minimum over the look-ahead window, a slow recovery, then a
    // box average as long as the window: the averaged gain is never above
    // what any sample in its window needs, and it moves smoothly.
    const auto look = static_cast<std::size_t>(0.0025 * kRate);
    const float release = static_cast<float>(1.0 - std::exp(-1.0 / (0.12 * kRate)));
    std::vector<float> held(n);
    // Holds indices whose needed gain rises from front to back, so the front is the minimum. Each
    // index enters and leaves once, which keeps the pass linear.
    std::deque<std::size_t> window;
    float last = 1.0f;
    for (std::size_t j = 0; j < n; ++j) {
        while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
        window.push_back(j);
        // Keeps the window to the `look` samples ending at j; j moves by one, so at most one index
        // expires.
        if (window.front() + look <= j) window.pop_front();
        const float m = need[window.front()];
        // Falls to the minimum at once, but climbs back towards 1 with a time constant of 0.12 s.
        last = std::min(m, last + release * (1.0f - last));
        held[j] = last;
    }
    // Each of the `look` held values from p onwards had sample p in its window, so none is above
    // need[p], and neither is their mean. Near the end fewer values remain, and the divisor
    // shrinks with them.
    double sum = 0;
    for (std::size_t j = 0; j < std::min(look, n); ++j) sum += held[j];
    for (std::size_t p = 0; p < n; ++p) {
        // gain[p] = mean of held[p .. p + look - 1]
        const float g = static_cast<float>(sum / static_cast<double>(std::min(look, n - p)));
        audio.l[p] *= g;
        audio.r[p] *= g;
        sum -= held[p];
        if (p + look < n) sum += held[p + look];
    }
}

MasterResult master(Bus& audio, double targetLufs, double ceilingDb) {
    MasterResult r;
    const Bus raw = audio;
    double gainDb = targetLufs - measureLoudness(raw, false, false).integrated;
    // At most four passes; if none lands within 0.1, the audio and the result are those of the
    // fourth.
    for (int pass = 0; pass < 4; ++pass) {
        const float g = static_cast<float>(gainOf(gainDb));
        for (std::size_t i = 0; i < audio.size(); ++i) {
            audio.l[i] = raw.l[i] * g;
            audio.r[i] = raw.r[i] * g;
        }
        limitTruePeak(audio, ceilingDb);
        const double got = measureLoudness(audio, false, false).integrated;
        r.gainDb = gainDb;
        r.lufs = got;
        if (std::fabs(got - targetLufs) <= 0.1) break;
        // With a target of -14 and -14.5 measured, the next pass uses 0.5 dB more, applied to
        // `raw`, so gains do not pile up.
        gainDb += targetLufs - got;
    }
    return r;
}

void fadeIn(Bus& audio, double seconds) {
    const auto n = std::min(audio.size(), static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        // Runs from 0 at i = 0 through 0.5 halfway; the first sample after the loop is already at
        // full gain.
        const float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(n)));
        audio.l[i] *= g;
        audio.r[i] *= g;
    }
}

void fadeOut(Bus& audio, double seconds) {
    const std::size_t size = audio.size();
    const auto n = std::min(size, static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(n)));
        // Counts back from the end, so the very last sample gets gain 0.
        audio.l[size - 1 - i] *= g;
        audio.r[size - 1 - i] *= g;
    }
}

Bus excerpt(const Bus& mix, std::size_t start, double seconds, double fadeIn, double fadeOut) {
    // A start past the end gives an empty result, and a length running over the end is cut.
    const std::size_t n = std::min(static_cast<std::size_t>(seconds * kRate), mix.size() - std::min(start, mix.size()));
    Bus out(n);
    const double in = fadeIn * kRate, outLen = fadeOut * kRate;
    for (std::size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < in) g = i / in;
        // Where the fades overlap, the lower gain wins. A zero fade length never enters its
        // branch, so nothing divides by zero.
        if (static_cast<double>(n - i) < outLen) g = std::min(g, (n - i) / outLen);
        out.l[i] = static_cast<float>(mix.l[start + i] * g);
        out.r[i] = static_cast<float>(mix.r[start + i] * g);
    }
    return out;
}

Bus writeMastered(const std::string& path, Bus audio, int kbps, double ceiling, double lufs) {
    constexpr double kGoal = kMaxFileDbtp - 0.1;
    for (int attempt = 0;; ++attempt) {
        writeFile(path, encodeMp3(audio, kbps));
        Bus decoded = decodeMp3(path);
        const Loudness got = measureLoudness(decoded, false, true);
        const double off = lufs - got.integrated;
        if (got.truePeak <= kGoal && std::fabs(off) <= 0.3) return decoded;
        // The fifth encode is the last, and its file is still at `path` when this throws.
        if (attempt == 4)
            throw std::runtime_error(path + ": " + std::to_string(got.integrated) + " LUFS, true peak " +
                                     std::to_string(got.truePeak) + " dBTP after encoding");
        // A decoded peak of -0.7 against the goal of -1.1 lowers the ceiling by 0.4 + 0.2 = 0.6
        // dB. The ceiling never goes back up.
        if (got.truePeak > kGoal) ceiling -= got.truePeak - kGoal + 0.2;
        const auto g = static_cast<float>(gainOf(off));
        for (std::size_t i = 0; i < audio.size(); ++i) {
            audio.l[i] *= g;
            audio.r[i] *= g;
        }
        // Has to follow the gain, which may have lifted peaks over the ceiling again.
        limitTruePeak(audio, ceiling);
    }
}

}  // namespace songgen
