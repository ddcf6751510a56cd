/*
 * Turns single-channel samples into two sets of spectral frames and draws musical facts from them:
 * onset times, the tempo a listener would feel, and whether a pitch is held. analyse runs first
 * and its Spectra feeds the rest: fine hops of 128 samples serve onsets and feltTempo, coarse hops
 * of 2048 serve heldPitch. Frame times mean window centres, so half a window is added or taken off
 * where frames and seconds meet. detectorBias runs the same chain on a synthetic signal with known
 * onsets to measure how far the reported times lie off.
 */
#include "analysis.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>

#include <fftw3.h>

namespace songcheck {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Magnitudes of windowed real frames through FFTW. Plans are made once per
// analysis with FFTW_ESTIMATE (the same plan on every run, so the same
// figures) under a lock, since only executing a plan is thread-safe.
class Spectrum {
public:
    // The spectrum of real input is mirrored, so n / 2 + 1 bins hold all of it: 513 for 1024
    // samples.
    explicit Spectrum(std::size_t n) : n_(n) {
        in_ = fftw_alloc_real(n);
        out_ = fftw_alloc_complex(n / 2 + 1);
        std::lock_guard lock(planMutex());
        plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_, out_, FFTW_ESTIMATE);
    }
    ~Spectrum() {
        {
            // Destroying a plan touches FFTW's shared planner state just as making one does, hence
            // the same lock.
            std::lock_guard lock(planMutex());
            fftw_destroy_plan(plan_);
        }
        fftw_free(in_);
        fftw_free(out_);
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // |X[k]| for k = 0 .. n/2 of x[0 .. n) times the window.
    void operator()(const float* x, const std::vector<double>& window, std::vector<double>& mag) {
        for (std::size_t i = 0; i < n_; ++i) in_[i] = x[i] * window[i];
        fftw_execute(plan_);
        for (std::size_t k = 0; k <= n_ / 2; ++k) mag[k] = std::sqrt(out_[k][0] * out_[k][0] + out_[k][1] * out_[k][1]);
    }

private:
    static std::mutex& planMutex() {
        static std::mutex m;
        return m;
    }
    std::size_t n_;
    double* in_;
    fftw_complex* out_;
    fftw_plan plan_;
};

// Dividing by n, not n - 1, gives the periodic form: 0 at i = 0, 1 at n / 2 and no second zero at
// the end.
std::vector<double> hann(std::size_t n) {
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i)
        w[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n));
    return w;
}

}  // namespace

// Each block below walks the signal with its own window and hop, so flux and chroma differ in
// frame count and go with hopSeconds and chromaHopSeconds respectively.
Spectra analyse(const std::vector<float>& x, long rate) {
    Spectra out;
    {
        constexpr std::size_t kWin = 1024, kHop = 128;
        out.hopSeconds = static_cast<double>(kHop) / static_cast<double>(rate);
        const auto window = hann(kWin);
        std::vector<float> prev(kWin / 2 + 1, 0.0f);
        const double binHz = static_cast<double>(rate) / kWin;
        // At 44100 Hz a bin is about 43.07 Hz wide, so the band runs from bin 34 to bin 116.
        const auto snareLo = static_cast<std::size_t>(1500 / binHz), snareHi = static_cast<std::size_t>(5000 / binHz);
        // The size test comes first because the unsigned subtraction would wrap on short input.
        // One second at 44100 Hz gives (44100 - 1024) / 128 + 1 = 337 frames.
        const std::size_t frames = x.size() > kWin ? (x.size() - kWin) / kHop + 1 : 0;
        Spectrum spectrum(kWin);
        std::vector<double> mags(kWin / 2 + 1);
        out.flux.reserve(frames);
        out.snareFlux.reserve(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            spectrum(x.data() + f * kHop, window, mags);
            double sum = 0, snare = 0;
            for (std::size_t k = 1; k <= kWin / 2; ++k) {
                // The logarithm makes a rise follow the ratio, not the level: once 100 * mag is
                // far above 1, a doubling adds about 0.69 in soft and loud passages alike.
                const float mag = std::log1p(100.0f * static_cast<float>(mags[k]));
                // Falls count as zero, so a decaying note cannot cancel the attack of another.
                const float rise = std::max(0.0f, mag - prev[k]);
                sum += rise;
                if (k >= snareLo && k <= snareHi) snare += rise;
                prev[k] = mag;
            }
            out.flux.push_back(sum);
            out.snareFlux.push_back(snare);
        }
    }
    {
        constexpr std::size_t kWin = 4096, kHop = 2048;
        out.chromaHopSeconds = static_cast<double>(kHop) / static_cast<double>(rate);
        const auto window = hann(kWin);
        const double binHz = static_cast<double>(rate) / kWin;
        std::vector<int> pc(kWin / 2 + 1, -1);
        for (std::size_t k = 1; k <= kWin / 2; ++k) {
            const double hz = static_cast<double>(k) * binHz;
            if (hz >= 200 && hz <= 2500) {
                // Nearest semitone, with 440 Hz as 69: 261.6 Hz gives 60, which is pitch class 0,
                // and 440 Hz gives class 9.
                const long midi = std::lround(69 + 12 * std::log2(hz / 440.0));
                pc[k] = static_cast<int>(((midi % 12) + 12) % 12);
            }
        }
        // Third-octave bands from 40 Hz to 16 kHz.
        std::vector<double> edges;
        // Each edge is the cube root of 2 times the last (40, 50.4, 63.5 and so on), which makes
        // 26 edges and 25 bands; the last edge lies near 12.9 kHz.
        for (double f = 40; f < 16000; f *= std::pow(2.0, 1.0 / 3.0)) edges.push_back(f);
        std::vector<double> bandPower(edges.size() - 1, 0.0);
        const std::size_t frames = x.size() > kWin ? (x.size() - kWin) / kHop + 1 : 0;
        std::array<float, 12> last{};
        Spectrum spectrum(kWin);
        std::vector<double> mags(kWin / 2 + 1);
        for (std::size_t f = 0; f < frames; ++f) {
            spectrum(x.data() + f * kHop, window, mags);
            std::array<float, 12> c{};
            std::size_t band = 0;
            for (std::size_t k = 1; k <= kWin / 2; ++k) {
                const double mag = mags[k];
                // Only tonal peaks count towards the chroma: a local maximum
                // well above its neighbourhood, which noise rarely makes.
                if (pc[k] >= 0 && k >= 12 && k + 12 <= kWin / 2 && mag > mags[k - 1] && mag >= mags[k + 1]) {
                    // The bounds on k keep these 25 bins inside mags. The sum includes the peak
                    // itself, so with the other 24 bins at 1 a peak has to exceed about 4.6.
                    double around = 0;
                    for (std::size_t j = k - 12; j <= k + 12; ++j) around += mags[j];
                    if (mag > 4.0 * around / 25.0) c[static_cast<std::size_t>(pc[k])] += static_cast<float>(mag);
                }
                const double hz = static_cast<double>(k) * binHz;
                while (band + 1 < edges.size() && hz >= edges[band + 1]) ++band;
                if (band + 1 < edges.size() && hz >= edges[band]) bandPower[band] += mag * mag;
            }
            std::array<float, 12> rise{};
            for (int i = 0; i < 12; ++i)
                rise[static_cast<std::size_t>(i)] =
                    std::max(0.0f, c[static_cast<std::size_t>(i)] - last[static_cast<std::size_t>(i)]);
            // Only after the rises are taken, or they would all be zero.
            last = c;
            out.chroma.push_back(c);
            out.chromaRise.push_back(rise);
        }
        // Mean power per frame in decibels; the 1e-20 puts silence at -200 dB instead of minus
        // infinity.
        for (double p : bandPower)
            out.spectrum.push_back(10 * std::log10(p / std::max<std::size_t>(1, frames) + 1e-20));
    }
    return out;
}

// Picks local peaks of the flux, keeps those that reach a local threshold and refines each between
// frames. The times come out ascending, which the binary search in detectorBias needs.
std::vector<double> onsets(const Spectra& s, double thresholdShare) {
    const auto& flux = s.flux;
    const double hop = s.hopSeconds;
    // At a hop of 2.9 ms this is 10 frames each way, so kept peaks are at least 11 frames apart.
    const auto around = static_cast<std::ptrdiff_t>(std::lround(0.03 / hop));
    const auto medianSpan = static_cast<std::ptrdiff_t>(std::lround(0.1 / hop));
    // The threshold follows the music's level: a moving median for the
    // peaks' neighbourhood plus a share of the mean flux of the surrounding
    // 3 s, so that the quiet sections of a dynamic song are heard too.
    std::vector<double> prefix(flux.size() + 1, 0.0);
    for (std::size_t i = 0; i < flux.size(); ++i) prefix[i + 1] = prefix[i] + flux[i];
    const auto meanSpan = static_cast<std::ptrdiff_t>(std::lround(1.5 / hop));
    std::vector<double> times;
    std::vector<double> local;
    const auto n = static_cast<std::ptrdiff_t>(flux.size());
    auto at = [&](std::ptrdiff_t i) { return flux[static_cast<std::size_t>(i)]; };
    for (std::ptrdiff_t i = 1; i + 1 < n; ++i) {
        bool isMax = true;
        // Of equal values the earliest wins, so a plateau gives at most one onset and silence
        // gives none.
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - around); j <= std::min(n - 1, i + around); ++j)
            if (at(j) > at(i) || (at(j) == at(i) && j < i)) {
                isMax = false;
                break;
            }
        if (!isMax) continue;
        local.clear();
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - medianSpan); j <= std::min(n - 1, i + medianSpan); ++j)
            local.push_back(at(j));
        std::nth_element(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(local.size() / 2), local.end());
        const double median = local[local.size() / 2];
        const auto lo = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, i - meanSpan));
        const auto hi = static_cast<std::size_t>(std::min(n, i + meanSpan + 1));
        const double localMean = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
        // With a median of 2, a local mean of 4 and a share of 0.5, a peak has to reach 4.
        if (at(i) < median + thresholdShare * localMean) continue;
        // A parabola through the peak and its neighbours places the top between frames: 2, 5, 4
        // gives 0.5 * (2 - 4) / -4 = 0.25 of a hop later.
        const double a = at(i - 1), b = at(i), c = at(i + 1);
        const double denom = a - 2 * b + c;
        const double shift = denom != 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0;
        // The frame time is the centre of its 1024-sample window.
        times.push_back((static_cast<double>(i) + shift) * hop + 512 * hop / 128.0);
    }
    return times;
}

// Interpolates between the two nearest ranks: 0.5 of the list 10, 20 gives 15. p has to lie in 0
// to 1. Sorting works on a copy, so the caller's order stays.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const auto hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

// Returns the median of found minus true time, so a positive result means that onsets are reported
// late; with no match it is 0.
double detectorBias() {
    constexpr long rate = 44100;
    std::vector<float> x(static_cast<std::size_t>(rate * 12), 0.0f);
    std::vector<double> truth;
    unsigned seed = 12345;
    // The last note starts at 11.03 s and lasts 0.25 s, so the writes stay inside the 12 s buffer,
    // and starts 0.27 s apart keep the notes from overlapping.
    for (int k = 0; k < 40; ++k) {
        const double t0 = 0.5 + k * 0.27;
        truth.push_back(t0);
        const auto s0 = static_cast<std::size_t>(t0 * rate);
        // Note 1 lies 7 semitones above 110 Hz, at about 164.8 Hz; the modulo keeps the notes
        // within two octaves.
        const double hz = 110.0 * std::pow(2.0, (k * 7 % 24) / 12.0);
        for (std::size_t j = 0; j < static_cast<std::size_t>(0.25 * rate); ++j) {
            const double t = static_cast<double>(j) / rate;
            // The fixed seed and wrapping unsigned arithmetic repeat the same noise on every run.
            // Odd notes get six times the noise of even ones, so both drum-like and tonal attacks
            // are measured.
            seed = seed * 1664525u + 1013904223u;
            const double nz = (static_cast<double>(seed >> 8) / 16777216.0 * 2 - 1) * (k % 2 ? 0.6 : 0.1);
            x[s0 + j] += static_cast<float>((std::sin(2 * kPi * hz * t) * 0.5 + nz) * std::exp(-t / 0.08));
        }
    }
    const auto found = onsets(analyse(x, rate));
    std::vector<double> diffs;
    for (double t : truth) {
        const auto it = std::lower_bound(found.begin(), found.end(), t - 0.05);
        if (it != found.end() && std::fabs(*it - t) < 0.05) diffs.push_back(*it - t);
    }
    return percentile(diffs, 0.5);
}

// Chooses among half, the given and double tempo the one whose odd pulses outweigh the even ones
// most in the snare band. Pulses count from time 0, so the beat has to start there, and bpm must
// be above zero.
double feltTempo(const Spectra& s, double bpm) {
    const auto& e = s.snareFlux;
    const double hop = s.hopSeconds;
    // Strongest snare-band flux within 15 ms of a time (frame centres).
    auto accent = [&](double t) {
        const auto c = static_cast<std::ptrdiff_t>(std::lround((t - 512 * hop / 128.0) / hop));
        const auto w = static_cast<std::ptrdiff_t>(std::lround(0.015 / hop));
        double best = 0;
        for (std::ptrdiff_t i = c - w; i <= c + w; ++i)
            if (i >= 0 && i < static_cast<std::ptrdiff_t>(e.size()))
                best = std::max(best, e[static_cast<std::size_t>(i)]);
        return best;
    };
    const double seconds = static_cast<double>(e.size()) * hop;
    double bestScore = -1e300, felt = bpm;
    for (double m : {0.5, 1.0, 2.0}) {
        const double pulse = 60.0 / (bpm * m);
        double on = 0, off = 0;
        std::size_t nOn = 0, nOff = 0;
        for (int k = 0; k * pulse < seconds; ++k) {
            // Snares at 0.5 and 1.5 s fall on pulses 1 and 3 at 120 bpm and count for it. At 240
            // they fall on pulses 2 and 6 and count against it, and at 60 they fall between
            // pulses.
            if (k % 2)
                on += accent(k * pulse), ++nOn;
            else
                off += accent(k * pulse), ++nOff;
        }
        const double score = on / static_cast<double>(std::max<std::size_t>(1, nOn)) -
                             off / static_cast<double>(std::max<std::size_t>(1, nOff));
        // A tie keeps the slower tempo, which was tried first.
        if (score > bestScore) bestScore = score, felt = bpm * m;
    }
    return felt;
}

bool heldPitch(const Spectra& s, double start, double end) {
    const double hop = s.chromaHopSeconds;
    // 2048 / 44100 is half the 4096-sample window in seconds at 44.1 kHz, so this gives the last
    // frame centred at or before t.
    const auto frameAt = [&](double t) { return static_cast<std::ptrdiff_t>(std::floor((t - 2048 / 44100.0) / hop)); };
    const auto n = static_cast<std::ptrdiff_t>(s.chroma.size());
    // The pitch class that rose most in the frames just after the onset.
    std::array<float, 12> rise{};
    for (std::ptrdiff_t f = frameAt(start); f <= frameAt(start) + 2; ++f)
        if (f >= 0 && f < n)
            for (std::size_t i = 0; i < 12; ++i) rise[i] += s.chromaRise[static_cast<std::size_t>(f)][i];
    // The two pitch classes that rose most; a held note needs one of them to stay.
    std::array<std::size_t, 12> order{};
    for (std::size_t i = 0; i < 12; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rise[a] > rise[b]; });
    int frames = 0, holding[2] = {0, 0};
    // The first frame tested is centred more than 60 ms after start, so its half window of 46 ms
    // no longer reaches back over the onset.
    for (std::ptrdiff_t f = frameAt(start + 0.06) + 1; f <= frameAt(end - 0.03); ++f) {
        if (f < 0 || f >= n) continue;
        const auto& c = s.chroma[static_cast<std::size_t>(f)];
        const float top = *std::max_element(c.begin(), c.end());
        ++frames;
        for (int k = 0; k < 2; ++k)
            if (top > 0 && c[order[static_cast<std::size_t>(k)]] >= 0.5f * top) ++holding[k];
    }
    // One class has to hold by itself in 70% of the frames, such as 4 of 5; the two are not added
    // up. A note too short to have a frame here, such as one under 90 ms, counts as held.
    return frames == 0 || std::max(holding[0], holding[1]) >= 0.7 * frames;
}

}  // namespace songcheck
