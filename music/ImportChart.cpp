// What an imported song's chart is made of: aubio's onsets, beats and pitch, and the notes
// picked from them within the level's band.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "music/AubioLib.h"
#include "music/SongImport.h"

namespace SongImport {

namespace {

constexpr int kUnitsPerBeat = 32;
constexpr double kLeadIn = 2.0;  // s of rest before the first note
constexpr double kTail = 2.0;    // s without notes before the music ends
constexpr double kMinBpm = 70, kMaxBpm = 180;
constexpr double kNoTempoBpm = 120;  // the map's time base when no steady tempo is heard

template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

// Feeds the samples hop by hop to `step`, zero-padding the last hop.
template <class Step>
void Walk(const AubioLib& lib, const std::vector<float>& mono, uint_t hop, Step step) {
    Owned<fvec_t> in(lib.new_fvec(hop), lib.del_fvec);
    for (std::size_t at = 0; at < mono.size(); at += hop) {
        const std::size_t n = std::min<std::size_t>(hop, mono.size() - at);
        std::copy_n(mono.data() + at, n, in->data);
        std::fill(in->data + n, in->data + hop, 0.0f);
        step(in.get());
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The tempo the beats keep, or 0 when they keep none: most gaps near their median.
double SteadyTempo(const std::vector<double>& beats) {
    if (beats.size() < 16) return 0;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
    const double mid = Median(gaps);
    if (mid <= 0) return 0;
    // The mean of the steady gaps is finer than the median, which moves in whole hops.
    double sum = 0;
    std::size_t steady = 0;
    for (double g : gaps)
        if (std::fabs(g - mid) < 0.08 * mid) {
            sum += g;
            ++steady;
        }
    if (static_cast<double>(steady) < 0.6 * static_cast<double>(gaps.size())) return 0;
    double bpm = 60.0 * static_cast<double>(steady) / sum;
    while (bpm < kMinBpm) bpm *= 2;
    while (bpm > kMaxBpm) bpm /= 2;
    return bpm;
}

// Grid points between the beats: every quarter of a beat, with how strong a position it is
// (2 a downbeat, 1 a beat, 0.5 an eighth, 0.25 a sixteenth).
struct GridPoint {
    double time;
    double weight;
};

std::vector<GridPoint> Grid(const Analysis& a) {
    std::vector<GridPoint> g;
    for (std::size_t i = 0; i + 1 < a.beats.size(); ++i) {
        const double t0 = a.beats[i], step = (a.beats[i + 1] - t0) / 4;
        const bool down = static_cast<int>(i % 4) == a.downbeatPhase;
        g.push_back({t0, down ? 2.0 : 1.0});
        g.push_back({t0 + step, 0.25});
        g.push_back({t0 + 2 * step, 0.5});
        g.push_back({t0 + 3 * step, 0.25});
    }
    if (!a.beats.empty()) g.push_back({a.beats.back(), 1.0});
    return g;
}

// Mean energy of the frames around t (about 4 s), relative to the song's mean.
struct EnergyCurve {
    std::vector<double> smooth;
    double hop = 1;
    double At(double t) const {
        if (smooth.empty()) return 1;
        const auto i = static_cast<std::size_t>(std::clamp(t / hop, 0.0, static_cast<double>(smooth.size() - 1)));
        return smooth[i];
    }
};

EnergyCurve Energy(const Analysis& a) {
    EnergyCurve c;
    c.hop = a.energyHop > 0 ? a.energyHop : 1;
    const std::size_t n = a.energy.size();
    if (n == 0) return c;
    const auto half = static_cast<std::ptrdiff_t>(std::max(1.0, 2.0 / c.hop));
    std::vector<double> prefix(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + a.energy[i];
    c.smooth.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto lo = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(i) - half));
        const auto hi = std::min(n, i + static_cast<std::size_t>(half) + 1);
        c.smooth[i] = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
    }
    const double mean = prefix[n] / static_cast<double>(n);
    for (double& v : c.smooth) v = mean > 0 ? v / mean : 1;
    return c;
}

// Notes taken so far, kept apart by the level's gap and under its peak over any 5 s.
class Picks {
public:
    Picks(double minGap, double maxPeak) : minGap_(minGap), maxIn5_(static_cast<int>(std::floor(maxPeak * 5 + 1e-9))) {}
    bool Fits(double t) const {
        auto it = times_.lower_bound(t - minGap_ + 1e-6);
        if (it != times_.end() && *it < t + minGap_ - 1e-6) return false;
        // Every 5 s window holding t: count what lies in [t - 5, t + 5] with a sliding window.
        std::vector<double> near(times_.lower_bound(t - 5), times_.upper_bound(t + 5));
        near.insert(std::upper_bound(near.begin(), near.end(), t), t);
        for (std::size_t lo = 0, hi = 0; lo < near.size(); ++lo) {
            while (hi < near.size() && near[hi] < near[lo] + 5) ++hi;
            if (static_cast<int>(hi - lo) > maxIn5_) return false;
        }
        return true;
    }
    void Add(double t) { times_.insert(t); }
    void Remove(double t) { times_.erase(t); }
    std::size_t size() const { return times_.size(); }
    const std::set<double>& times() const { return times_; }
    double Mean() const {
        if (times_.size() < 2) return 0;
        return static_cast<double>(times_.size() - 1) / (*times_.rbegin() - *times_.begin());
    }

private:
    double minGap_;
    int maxIn5_;
    std::set<double> times_;
};

struct Candidate {
    double time;
    double score;
};

// How long a pitched sound starting at t holds the same note, in s.
double HeldFor(const Analysis& a, double t) {
    if (a.pitchHop <= 0 || a.pitch.empty()) return 0;
    // A little after the attack, where the pitch has settled.
    auto i = static_cast<std::size_t>((t + 0.06) / a.pitchHop);
    if (i >= a.pitch.size() || a.pitch[i] <= 0) return 0;
    const float note = a.pitch[i];
    std::size_t j = i;
    while (j + 1 < a.pitch.size() && a.pitch[j + 1] > 0 && std::fabs(a.pitch[j + 1] - note) < 0.6f) ++j;
    return static_cast<double>(j - i) * a.pitchHop + 0.06;
}

}  // namespace

bool ParseLevel(std::string_view text, Level* out) {
    if (text == "easy")
        *out = Level::Easy;
    else if (text == "normal")
        *out = Level::Normal;
    else if (text == "hard")
        *out = Level::Hard;
    else
        return false;
    return true;
}

Analysis Analyse(const std::vector<float>& mono, int rate) {
    Analysis a;
    a.seconds = static_cast<double>(mono.size()) / rate;
    const auto sr = static_cast<uint_t>(rate);
    std::string why;
    const AubioLib* lib = AubioLib::Get(&why);
    if (!lib) throw std::runtime_error("the song cannot be analysed: " + why);
    lib->log_set_level_function(
        AUBIO_LOG_WRN, [](int, const char_t*, void*) {}, nullptr);

    // Onsets: aubio's high-frequency-content function, which marks drum and note attacks
    // sharply; the strength is the function's value where it peaked. The threshold is low:
    // the chart takes the strong ones first and the weak ones only where the music is sparse.
    {
        constexpr uint_t kWin = 1024, kHop = 256;
        Owned<aubio_onset_t> onset(lib->new_onset("hfc", kWin, kHop, sr), lib->del_onset);
        lib->onset_set_threshold(onset.get(), 0.05f);
        lib->onset_set_minioi_ms(onset.get(), 60);
        lib->onset_set_silence(onset.get(), -55);
        Owned<fvec_t> out(lib->new_fvec(1), lib->del_fvec);
        double lastDescriptor = 0, peak = 0;
        Walk(*lib, mono, kHop, [&](fvec_t* in) {
            lib->onset_do(onset.get(), in, out.get());
            const double d = lib->onset_get_descriptor(onset.get());
            peak = std::max(peak, d);
            if (out->data[0] != 0)
                a.onsets.push_back({lib->onset_get_last_s(onset.get()), std::max(d, lastDescriptor)});
            lastDescriptor = d;
        });
        const double scale = peak > 0 ? 1.0 / peak : 1.0;
        for (Onset& o : a.onsets) o.strength *= scale;
    }
    // Beats and tempo.
    {
        constexpr uint_t kWin = 1024, kHop = 512;
        Owned<aubio_tempo_t> tempo(lib->new_tempo("default", kWin, kHop, sr), lib->del_tempo);
        lib->tempo_set_silence(tempo.get(), -55);
        Owned<fvec_t> out(lib->new_fvec(1), lib->del_fvec);
        Walk(*lib, mono, kHop, [&](fvec_t* in) {
            lib->tempo_do(tempo.get(), in, out.get());
            if (out->data[0] != 0) a.beats.push_back(lib->tempo_get_last_s(tempo.get()));
        });
        a.bpm = SteadyTempo(a.beats);
        a.tempoFound = a.bpm > 0;
        if (!a.tempoFound) a.bpm = kNoTempoBpm;
    }
    // Pitch, for the long notes (yinfast: its confidence tells a held note from a mix).
    {
        constexpr uint_t kWin = 2048, kHop = 512;
        Owned<aubio_pitch_t> pitch(lib->new_pitch("yinfast", kWin, kHop, sr), lib->del_pitch);
        lib->pitch_set_unit(pitch.get(), "midi");
        lib->pitch_set_silence(pitch.get(), -45);
        lib->pitch_set_tolerance(pitch.get(), 0.7f);
        Owned<fvec_t> out(lib->new_fvec(1), lib->del_fvec);
        a.pitchHop = static_cast<double>(kHop) / rate;
        Walk(*lib, mono, kHop, [&](fvec_t* in) {
            lib->pitch_do(pitch.get(), in, out.get());
            const float conf = lib->pitch_get_confidence(pitch.get());
            a.pitch.push_back(conf >= 0.85f ? out->data[0] : 0.0f);
        });
    }
    // Energy, 0.1 s frames.
    {
        const auto hop = static_cast<std::size_t>(rate / 10);
        a.energyHop = static_cast<double>(hop) / rate;
        for (std::size_t at = 0; at < mono.size(); at += hop) {
            const std::size_t n = std::min(hop, mono.size() - at);
            double sum = 0;
            for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(mono[at + i]) * mono[at + i];
            a.energy.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(n))));
        }
    }
    // Downbeats: the beat of four on which the onsets are strongest.
    if (a.tempoFound) {
        double best = -1;
        for (int phase = 0; phase < 4; ++phase) {
            double sum = 0;
            std::size_t k = 0;
            for (std::size_t i = static_cast<std::size_t>(phase); i < a.beats.size(); i += 4) {
                while (k < a.onsets.size() && a.onsets[k].time < a.beats[i] - 0.03) ++k;
                if (k < a.onsets.size() && a.onsets[k].time <= a.beats[i] + 0.03) sum += a.onsets[k].strength;
            }
            if (sum > best) {
                best = sum;
                a.downbeatPhase = phase;
            }
        }
    }
    return a;
}

Chart MakeChart(const Analysis& a, Level level) {
    const songgen::LevelRule& rule = songgen::levelRule(level);
    Chart chart;
    chart.bpm = static_cast<float>(a.bpm);
    const double unitsPerSecond = a.bpm * kUnitsPerBeat / 60.0;
    const double first = kLeadIn, last = a.seconds - kTail;
    const EnergyCurve energy = Energy(a);
    const std::vector<GridPoint> grid = a.tempoFound ? Grid(a) : std::vector<GridPoint>{};

    // Every onset is a candidate; one on the beat grid counts by its position in the bar,
    // the music's energy around it raises it, so that loud parts are charted densely.
    std::vector<Candidate> cands;
    std::size_t g = 0;
    for (const Onset& o : a.onsets) {
        if (o.time < first || o.time > last) continue;
        double position = 0.15;  // off the grid: taken only when the grid's notes run out
        if (!grid.empty()) {
            while (g + 1 < grid.size() && grid[g + 1].time <= o.time) ++g;
            for (std::size_t k = g; k < std::min(grid.size(), g + 2); ++k)
                if (std::fabs(grid[k].time - o.time) <= 0.035) position = std::max(position, grid[k].weight);
        } else {
            position = 1;
        }
        cands.push_back({o.time, (0.25 + o.strength) * position * std::pow(energy.At(o.time), 1.5)});
    }
    std::sort(cands.begin(), cands.end(), [](const Candidate& x, const Candidate& y) {
        return x.score != y.score ? x.score > y.score : x.time < y.time;
    });

    Picks picks(rule.minGapSeconds, rule.maxPeak);
    // A little into the band: dense music reaches it on its strong onsets alone.
    const double target = rule.minMean + 0.35 * (rule.maxMean - rule.minMean);
    const auto wanted = static_cast<std::size_t>(std::max(1.0, target * (last - first)));
    for (const Candidate& c : cands) {
        if (picks.size() >= wanted) break;
        if (picks.Fits(c.time)) picks.Add(c.time);
    }
    // Sparse music: the beats, then the eighths, then the sixteenths between them fill up to
    // the band (a slow song's hard chart needs some sixteenths).
    if (picks.Mean() < rule.minMean && a.tempoFound) {
        std::vector<Candidate> beats;
        for (const GridPoint& p : grid)
            if (p.time >= first && p.time <= last) beats.push_back({p.time, p.weight * 10 + energy.At(p.time)});
        std::stable_sort(beats.begin(), beats.end(),
                         [](const Candidate& x, const Candidate& y) { return x.score > y.score; });
        for (const Candidate& c : beats) {
            if (picks.Mean() >= rule.minMean + 0.2) break;
            if (picks.Fits(c.time)) picks.Add(c.time);
        }
    }
    // Too dense (a short span between few strong notes): the weakest go.
    if (picks.Mean() >= rule.maxMean) {
        for (auto it = cands.rbegin(); it != cands.rend() && picks.Mean() >= rule.maxMean - 0.05; ++it)
            if (picks.times().contains(it->time)) picks.Remove(it->time);
    }

    // Long notes: a pitched sound held for a beat or more takes over the one note that falls
    // in its hold, while the chart keeps its band and long notes stay a spice (one in eight).
    {
        const std::vector<double> times(picks.times().begin(), picks.times().end());
        const double beat = 60.0 / a.bpm;
        std::size_t longs = 0;
        for (std::size_t i = 0; i + 1 < times.size(); ++i) {
            if (!picks.times().contains(times[i]) || (longs + 1) * 8 > picks.size()) continue;
            const double held = HeldFor(a, times[i]);
            if (held < beat) continue;
            const double end = times[i] + std::min(held, 4 * beat) + rule.minGapSeconds;
            std::vector<double> inside;
            for (std::size_t j = i + 1; j < times.size() && times[j] < end; ++j)
                if (picks.times().contains(times[j])) inside.push_back(times[j]);
            if (inside.size() > 1) continue;
            if (inside.size() == 1) {
                picks.Remove(inside[0]);
                if (picks.Mean() < rule.minMean + 0.1) {
                    picks.Add(inside[0]);
                    continue;
                }
            }
            ++longs;
        }
    }

    // Onto the map's grid of 1/32 beats; rounding each time on its own keeps the error
    // under half a unit all the way through.
    std::vector<int> units;
    for (double t : picks.times()) {
        const int u = static_cast<int>(std::lround(t * unitsPerSecond));
        if (units.empty() || u > units.back()) units.push_back(u);
    }
    chart.totalUnits = static_cast<int>(std::floor(a.seconds * unitsPerSecond));
    const int minGapUnits = static_cast<int>(std::ceil(rule.minGapSeconds * unitsPerSecond));
    const int lastUnit = static_cast<int>(std::floor(last * unitsPerSecond));
    int longNotes = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const int room = (i + 1 < units.size() ? units[i + 1] : lastUnit) - units[i];
        int length = std::min(room, 16);
        // A held pitch makes a long note, when the next note leaves it room and long notes
        // stay a spice (one in eight at most).
        if (longNotes * 8 < static_cast<int>(i + 1)) {
            const double held = HeldFor(a, static_cast<double>(units[i]) / unitsPerSecond);
            const int heldUnits = static_cast<int>(held * unitsPerSecond) / 8 * 8;
            const int hold = std::min({heldUnits, 4 * kUnitsPerBeat, room - minGapUnits});
            if (hold >= kUnitsPerBeat) {
                length = hold;
                ++longNotes;
            }
        }
        chart.notes.push_back({units[i], std::max(1, length)});
    }

    std::string& s = chart.entries;
    auto entry = [&s](const char* head, int n) {
        if (n <= 0) return;
        static const std::pair<char, int> letters[] = {{'Q', 512}, {'G', 256}, {'H', 128}, {'I', 64}, {'J', 32},
                                                       {'K', 16},  {'L', 8},   {'M', 4},   {'N', 2},  {'O', 1}};
        if (!s.empty()) s += ',';
        s += head;
        s += '[';
        for (const auto& [ch, v] : letters)
            for (; n >= v; n -= v) s += ch;
        s += ']';
    };
    // Lanes are the track's to choose; the heads only say "a note".
    static const char* heads[5] = {"a1", "g1", "f1", "e1", "d1"};
    int cursor = 0;
    for (std::size_t i = 0; i < chart.notes.size(); ++i) {
        const Note& n = chart.notes[i];
        entry("empty", n.unit - cursor);
        entry(heads[i % 5], n.length);
        cursor = n.unit + n.length;
    }
    entry("empty", std::max(cursor, chart.totalUnits - kUnitsPerBeat) - cursor);
    entry("C-99", kUnitsPerBeat);
    return chart;
}

std::string BeatMapJson(const Chart& chart, int id, const std::string& title, const std::string& artist) {
    nlohmann::ordered_json period = {{"main", chart.entries}, {"second", ""}};
    nlohmann::ordered_json chapter = {{"bpm", chart.bpm},
                                      {"beats", "4/4"},
                                      {"baseBeats", "1/32"},
                                      {"periods", nlohmann::ordered_json::array({period})}};
    nlohmann::ordered_json root = {
        {"id", id}, {"name", title}, {"author", artist}, {"chapters", nlohmann::ordered_json::array({chapter})}};
    return root.dump() + "\n";
}

}  // namespace SongImport
