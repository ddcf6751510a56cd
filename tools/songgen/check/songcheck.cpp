// laneshot-songcheck: decodes every generated song, finds its onsets with a
// spectral-flux detector that knows nothing of the generator, and measures
// how far each beat-map note lies from the nearest onset.
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../src/tables.hpp"
#include "beatmap_read.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Decoded {
    std::vector<float> mono;
    long rate = 0;
    float peak = 0;
    std::size_t clipped = 0;
};

Decoded decode(const std::string& path) {
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) throw std::runtime_error("mpg123: " + std::string(mpg123_plain_strerror(err)));
    // Gapless decoding is what a player of the file hears: the encoder's
    // delay and padding are dropped using the file's info frame.
    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    for (long rate : {44100L, 48000L, 32000L, 22050L})
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        const std::string msg = mpg123_strerror(mh);
        mpg123_delete(mh);
        throw std::runtime_error(path + ": " + msg);
    }
    long rate = 0;
    int channels = 0, enc = 0;
    mpg123_getformat(mh, &rate, &channels, &enc);
    Decoded d;
    d.rate = rate;
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh, buf.data(), buf.size(), &done);
        const auto* f = reinterpret_cast<const float*>(buf.data());
        const std::size_t n = done / sizeof(float);
        for (std::size_t i = 0; i + static_cast<std::size_t>(channels) <= n; i += static_cast<std::size_t>(channels)) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                const float x = f[i + static_cast<std::size_t>(c)];
                d.peak = std::max(d.peak, std::fabs(x));
                if (std::fabs(x) >= 0.999f) ++d.clipped;
                sum += x;
            }
            d.mono.push_back(sum / static_cast<float>(channels));
        }
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            const std::string msg = mpg123_strerror(mh);
            mpg123_close(mh);
            mpg123_delete(mh);
            throw std::runtime_error(path + ": " + msg);
        }
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return d;
}

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * kPi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Onset times in seconds: peaks of the log-compressed spectral flux above
// a moving median (the usual adaptive threshold), refined by a parabola.
std::vector<double> onsets(const std::vector<float>& x, long rate) {
    constexpr std::size_t kWin = 1024, kHop = 128;
    std::vector<double> window(kWin);
    for (std::size_t i = 0; i < kWin; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kWin);
    std::vector<double> flux;
    std::vector<float> prev(kWin / 2 + 1, 0.0f);
    std::vector<std::complex<double>> buf(kWin);
    const std::size_t frames = x.size() > kWin ? (x.size() - kWin) / kHop + 1 : 0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < kWin; ++i) buf[i] = x[f * kHop + i] * window[i];
        fft(buf);
        double sum = 0;
        for (std::size_t k = 1; k <= kWin / 2; ++k) {
            const float mag = std::log1p(100.0f * static_cast<float>(std::abs(buf[k])));
            sum += std::max(0.0f, mag - prev[k]);
            prev[k] = mag;
        }
        flux.push_back(sum);
    }
    const double hopSec = static_cast<double>(kHop) / static_cast<double>(rate);
    const auto around = static_cast<std::ptrdiff_t>(std::lround(0.03 / hopSec));
    const auto medianSpan = static_cast<std::ptrdiff_t>(std::lround(0.1 / hopSec));
    double globalMean = 0;
    for (double v : flux) globalMean += v;
    globalMean /= static_cast<double>(std::max<std::size_t>(1, flux.size()));
    std::vector<double> times;
    std::vector<double> local;
    const auto n = static_cast<std::ptrdiff_t>(flux.size());
    auto at = [&](std::ptrdiff_t i) { return flux[static_cast<std::size_t>(i)]; };
    for (std::ptrdiff_t i = 1; i + 1 < n; ++i) {
        bool isMax = true;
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
        if (at(i) < median + 0.25 * globalMean) continue;
        const double a = at(i - 1), b = at(i), c = at(i + 1);
        const double denom = a - 2 * b + c;
        const double shift = denom != 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0;
        // The frame time is the centre of its window.
        times.push_back(((static_cast<double>(i) + shift) * kHop + kWin / 2.0) / static_cast<double>(rate));
    }
    return times;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const auto hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

// Detector latency, measured on a reference signal of plucked tones and
// noise hits at known times, so that the figure below is about the songs.
double detectorBias() {
    constexpr long rate = 44100;
    std::vector<float> x(static_cast<std::size_t>(rate * 12), 0.0f);
    std::vector<double> truth;
    unsigned seed = 12345;
    for (int k = 0; k < 40; ++k) {
        const double t0 = 0.5 + k * 0.27;
        truth.push_back(t0);
        const auto s0 = static_cast<std::size_t>(t0 * rate);
        const double hz = 110.0 * std::pow(2.0, (k * 7 % 24) / 12.0);
        for (std::size_t j = 0; j < static_cast<std::size_t>(0.25 * rate); ++j) {
            const double t = static_cast<double>(j) / rate;
            seed = seed * 1664525u + 1013904223u;
            const double nz = (static_cast<double>(seed >> 8) / 16777216.0 * 2 - 1) * (k % 2 ? 0.6 : 0.1);
            x[s0 + j] += static_cast<float>((std::sin(2 * kPi * hz * t) * 0.5 + nz) * std::exp(-t / 0.08));
        }
    }
    const auto found = onsets(x, rate);
    std::vector<double> diffs;
    for (double t : truth) {
        const auto it = std::lower_bound(found.begin(), found.end(), t - 0.05);
        if (it != found.end() && std::fabs(*it - t) < 0.05) diffs.push_back(*it - t);
    }
    return percentile(diffs, 0.5);
}

struct Options {
    std::string songList, out;
    double maxMedianMs = 25.0;
    std::set<int> only;
    bool verbose = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "laneshot-songcheck: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--song-list") o.songList = next();
        else if (a == "--out") o.out = next();
        else if (a == "--max-median-ms") o.maxMedianMs = std::stod(next());
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--only") {
            std::stringstream ss(next());
            for (std::string id; std::getline(ss, id, ',');) o.only.insert(std::stoi(id));
        } else {
            std::fprintf(stderr,
                         "usage: laneshot-songcheck --song-list FILE --out DIR [--max-median-ms MS] [--only IDS] "
                         "[--verbose]\n");
            return 2;
        }
    }
    if (o.songList.empty() || o.out.empty()) {
        std::fprintf(stderr, "laneshot-songcheck: --song-list and --out are required\n");
        return 2;
    }
    mpg123_init();
    const double bias = detectorBias();
    std::printf("detector latency on the reference signal: %+.2f ms (subtracted)\n", bias * 1000);

    std::vector<int> ids;
    for (const auto& row : songgen::readCsv(o.songList, nullptr)) {
        const int id = std::stoi(row.at(0));
        if (o.only.empty() || o.only.count(id)) ids.push_back(id);
    }
    struct Result {
        std::string line, error;
        std::vector<double> d, control;
    };
    std::vector<Result> results(ids.size());
    auto check = [&](std::size_t k) {
        const int id = ids[k];
        const std::string sid = std::to_string(id);
        const std::string mp3 = o.out + (songgen::isPackedSong(id) ? "/assets/StreamingAssets/mp3/" : "/songserver/mp3/") +
                                sid + ".mp3";
        Result& r = results[k];
        try {
            const auto map = songcheck::readBeatMap(o.out + "/assets/Resources/Json/song/" + sid + "_all.json");
            const auto notes = map.noteTimes();
            if (notes.empty()) throw std::runtime_error("beat map has no note");
            const auto audio = decode(mp3);
            auto found = onsets(audio.mono, audio.rate);
            for (auto& t : found) t -= bias;
            auto nearest = [&](double t) {
                const auto it = std::lower_bound(found.begin(), found.end(), t);
                double best = 1e9;
                if (it != found.end()) best = std::min(best, std::fabs(*it - t));
                if (it != found.begin()) best = std::min(best, std::fabs(*(it - 1) - t));
                return best * 1000.0;
            };
            // Control: the same notes moved by a third of a beat, to show
            // that the detector does not find an onset everywhere.
            const double third = 60.0 / map.bpm / 3.0;
            for (float nt : notes) {
                r.d.push_back(nearest(nt));
                r.control.push_back(nearest(nt + third));
            }
            const double seconds = static_cast<double>(audio.mono.size()) / static_cast<double>(audio.rate);
            char line[300];
            std::snprintf(line, sizeof line,
                          "%5d  %6.1f s  peak %5.2f dBFS  clipped %zu  notes %4zu  onsets %5zu  median %5.1f ms  p95 %5.1f ms  max %6.1f ms",
                          id, seconds, 20 * std::log10(std::max(1e-9f, audio.peak)), audio.clipped, notes.size(),
                          found.size(), percentile(r.d, 0.5), percentile(r.d, 0.95), percentile(r.d, 1.0));
            r.line = line;
            if (o.verbose)
                for (std::size_t i = 0; i < notes.size(); ++i)
                    if (r.d[i] > 25) {
                        std::snprintf(line, sizeof line, "\n        note at %.3f s is %.1f ms from an onset", notes[i], r.d[i]);
                        r.line += line;
                    }
        } catch (const std::exception& e) {
            r.error = e.what();
        }
    };
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t k; (k = next++) < ids.size();) check(k);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();

    std::vector<double> all, control;
    bool failed = false;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (!results[k].error.empty()) {
            std::printf("%5d  FAILED: %s\n", ids[k], results[k].error.c_str());
            failed = true;
            continue;
        }
        std::printf("%s\n", results[k].line.c_str());
        all.insert(all.end(), results[k].d.begin(), results[k].d.end());
        control.insert(control.end(), results[k].control.begin(), results[k].control.end());
    }
    std::printf("control, notes moved by a third of a beat: median %.1f ms\n", percentile(control, 0.5));
    const double median = percentile(all, 0.5), p95 = percentile(all, 0.95);
    std::printf("all songs: %zu notes, median %.1f ms, 95th percentile %.1f ms (goal: 10 / 25 ms; fails above a median of %.0f ms)\n",
                all.size(), median, p95, o.maxMedianMs);
    mpg123_exit();
    if (failed || all.empty() || median > o.maxMedianMs) return 1;
    return 0;
}
