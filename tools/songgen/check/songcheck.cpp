// laneshot-songcheck: measures every generated song as a listener and a
// player would meet it (the decoded MP3 and the beat map), prints one row a
// song and the figures of the set, and fails when a rule is broken:
// loudness, true peak, fades and endings, the notes' gaps and onsets, the
// level's density band, the tutorial being the gentlest, and variety.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis.hpp"
#include "beatmap_read.hpp"
#include "loudness.hpp"
#include "master.hpp"
#include "tables.hpp"

namespace {

using songgen::Level;
using songgen::LevelRule;

// Rules beyond the level table.
constexpr double kLufsTolerance = 1.0;
// Measured against the song itself, not against the target, so a song at one edge of its own
// tolerance takes its preview with it.
constexpr double kPreviewTolerance = 0.5;
constexpr double kMaxStartDb = -30.0;  // first 50 ms: a fade-in, never a full-level start
constexpr double kMaxEndDb = -60.0;    // last 50 ms: the ending has decayed
constexpr double kMaxOnsetMs = 30.0;
constexpr double kMinDropOverVerse = 4.0;
constexpr double kMinDropOverBreak = 6.0;
// Drops chart denser than verses, not only louder: the set's songs with
// both hold 1.37 to 2.3; a verse charted like a drop came out near 1.0-1.3.
constexpr double kMinDropOverVerseDensity = 1.3;
constexpr int kMinForms = 5;
// Lower limit for the Spearman rank correlation, where 1 would mean that the order by tempo and
// the order by density agree completely.
constexpr double kMinTempoDensityRank = 0.6;
// Two songs count as near-identical when both their chroma and their
// average spectrum agree this closely.
constexpr double kSameChroma = 0.95;     // correlation of the chroma profiles
constexpr double kSameSpectrumDb = 1.0;  // RMS difference of the third-octave profile

// Everything known about one song. The setup is filled in by main, the figures by measure and the
// list of broken rules by judge; main reads the rest only after the worker threads have been
// joined. A non-empty error means that measuring stopped part way, so the other fields must not be
// used.
struct Figures {
    songgen::SongSetup setup;
    std::string form, error;
    double bpm = 0, felt = 0;
    std::size_t notes = 0, longNotes = 0, longHeld = 0, farNotes = 0, earlyNotes = 0;
    double mean = 0, peak = 0, minGap = 0, steady = 0;
    int sixteenths = 0;
    songgen::Loudness song, preview;
    double startDb = 0, endDb = 0;
    // NAN stands for "the form has no such section". Every comparison with NAN is false, so judge
    // passes the rule by, and fixed prints a dash.
    double dropOverVerse = NAN, dropOverBreak = NAN;
    double dropOverVerseDensity = NAN;  // notes/s in drops over notes/s in verses
    double onsetMedian = 0, onsetMax = 0;
    std::vector<double> distances, control;
    std::array<double, 12> chroma{};
    std::vector<double> spectrum;
    std::vector<std::string> broken;
};

// RMS level of the samples from..to, averaging the power of both channels. The end is cut to the
// length of the audio, and the added 1e-20 turns silence into -200 dB instead of the logarithm of
// zero.
double rmsDb(const songgen::Bus& b, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, b.size());
    for (std::size_t i = from; i < to; ++i) sum += 0.5 * (b.l[i] * b.l[i] + b.r[i] * b.r[i]);
    return 10 * std::log10(sum / static_cast<double>(std::max<std::size_t>(1, to - from)) + 1e-20);
}

// Power mean of section loudnesses (LUFS), so that one long section counts like several short ones.
double meanLoudness(const std::vector<double>& v) {
    // With no section of the kind the result is NAN, which carries through the subtractions in
    // measure.
    if (v.empty()) return NAN;
    double p = 0;
    for (double x : v) p += std::pow(10.0, x / 10);
    // Averaging is done on power, so the loud sections weigh more: -10 and -20 LUFS give (0.1 +
    // 0.01) / 2 = 0.055, about -12.6 and not -15.
    return 10 * std::log10(p / static_cast<double>(v.size()));
}

// Fills in the figures from three sources: the beat map, the decoded audio and the section plan.
// The note times come first because the onset distances and the section densities are counted from
// them. A missing or unusable file throws, and the worker in main records the message for this
// song alone.
void measure(Figures& f, const std::string& out, double bias) {
    const std::string sid = std::to_string(f.setup.id);
    const auto map = songcheck::readBeatMap(out + "/assets/Resources/Json/song/" + sid + "_all.json");
    f.bpm = map.bpm;
    std::vector<double> times;
    for (const auto& e : map.entries)
        if (e.kind == songcheck::Entry::Note) {
            times.push_back(e.start);
            // More than 16 units, half a beat, makes a long note. The composer caps ordinary notes
            // at exactly 16, so the comparison has to be strict.
            if (e.units > 16) ++f.longNotes;
        }
    if (times.empty()) throw std::runtime_error("beat map has no note");
    f.notes = times.size();
    const double beat = 60.0 / map.bpm;

    // The chart as a player meets it.
    if (times.size() > 1) f.mean = static_cast<double>(times.size() - 1) / (times.back() - times.front());
    // A song with a single note keeps this huge value and so passes the gap rule.
    f.minGap = 1e9;
    std::map<long, int> gapCounts;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Counts the notes in the five seconds that begin at this note, leaving out one exactly
        // five seconds later. Starting a window at each note is enough to find the busiest
        // stretch; 20 notes in it give a peak of 4.0 per second.
        const auto j = std::lower_bound(times.begin(), times.end(), times[i] + 5.0) - times.begin();
        f.peak = std::max(f.peak, static_cast<double>(j - static_cast<std::ptrdiff_t>(i)) / 5.0);
        if (i + 1 < times.size()) {
            const double gap = times[i + 1] - times[i];
            f.minGap = std::min(f.minGap, gap);
            // Shorter than a dotted sixteenth: a sixteenth pair (a swung eighth is longer).
            if (gap < 0.4 * beat) ++f.sixteenths;
            // Rounding puts gaps that differ only by float error into the same bin in nearly every
            // case: 0.5 s goes to bin 100, and so does 0.501 s.
            ++gapCounts[std::lround(gap * 200)];  // 5 ms bins
        }
        if (times[i] < songgen::kTutorialSeconds) ++f.earlyNotes;
    }
    int common = 0;
    for (const auto& [bin, count] : gapCounts) common = std::max(common, count);
    // Share of gaps that fall into the most common bin, so 1.0 means an even pulse throughout. A
    // lone note has no gap and counts as perfectly steady.
    f.steady = times.size() > 1 ? static_cast<double>(common) / static_cast<double>(times.size() - 1) : 1.0;

    // The music as a player hears it.
    const std::string mp3 = out + (f.setup.packed ? "/assets/StreamingAssets/mp3/" : "/songserver/mp3/") + sid + ".mp3";
    long rate = 0;
    const songgen::Bus audio = songgen::decodeMp3(mp3, &rate);
    // Checked before anything is measured, since the code below turns seconds into sample
    // positions with this rate.
    if (rate != songgen::kRate) throw std::runtime_error(mp3 + ": sample rate " + std::to_string(rate));
    f.song = songgen::measureLoudness(audio);
    f.preview =
        songgen::measureLoudness(songgen::decodeMp3(out + "/songserver/mp3/reviewList/" + sid + "r.mp3"), false);
    const auto ms50 = static_cast<std::size_t>(0.05 * rate);
    f.startDb = rmsDb(audio, 0, ms50);
    // The inner min keeps the start from wrapping below zero when the audio is shorter than 50 ms.
    f.endDb = rmsDb(audio, audio.size() - std::min(audio.size(), ms50), audio.size());

    std::vector<float> mono(audio.size());
    for (std::size_t i = 0; i < audio.size(); ++i) mono[i] = 0.5f * (audio.l[i] + audio.r[i]);
    const auto spectra = songcheck::analyse(mono, rate);
    auto found = songcheck::onsets(spectra);
    // Takes out the delay that main measured on the reference signal. The same shift for every
    // onset leaves their order as it was, which the binary search below depends on.
    for (auto& t : found) t -= bias;
    // Distance in milliseconds from a time to the closest onset. Only the first onset at or after
    // it and the one just before can be closest: with onsets at 1.00 and 1.50 s, a note at 1.48 s
    // is 20 ms away. With no onsets at all the distance stays enormous, so every note counts as
    // far.
    auto nearest = [&](double t) {
        const auto it = std::lower_bound(found.begin(), found.end(), t);
        double best = 1e9;
        if (it != found.end()) best = std::min(best, std::fabs(*it - t));
        if (it != found.begin()) best = std::min(best, std::fabs(*(it - 1) - t));
        return best * 1000.0;
    };
    // Control: the same notes moved by a third of a beat, to show that the
    // detector does not find an onset everywhere.
    for (double t : times) {
        f.distances.push_back(nearest(t));
        f.control.push_back(nearest(t + beat / 3));
        if (f.distances.back() > kMaxOnsetMs) ++f.farNotes;
    }
    f.onsetMedian = songcheck::percentile(f.distances, 0.5);
    f.onsetMax = songcheck::percentile(f.distances, 1.0);
    f.felt = songcheck::feltTempo(spectra, map.bpm);
    // Only long notes are tested for a held pitch, over their whole length in seconds; judge then
    // wants as many held as there are long notes.
    for (const auto& e : map.entries)
        if (e.kind == songcheck::Entry::Note && e.units > 16)
            f.longHeld += songcheck::heldPitch(spectra, e.start, e.start + e.units * beat / 32.0);
    double total = 0;
    for (const auto& c : spectra.chroma)
        for (std::size_t i = 0; i < 12; ++i) f.chroma[i] += c[i], total += c[i];
    // Scaled to a sum of 1, so that songs of different length and level can be compared; the floor
    // avoids a division by zero when there is no chroma energy.
    for (auto& c : f.chroma) c /= std::max(total, 1e-12);
    f.spectrum = spectra.spectrum;
    const double avg =
        std::accumulate(f.spectrum.begin(), f.spectrum.end(), 0.0) / static_cast<double>(f.spectrum.size());
    // Taking off the average leaves only the shape of the spectrum, so two songs do not look
    // different merely because one is louder.
    for (auto& v : f.spectrum) v -= avg;

    // Sections, where the generator says they lie, measured in the audio.
    std::ifstream planFile(out + "/songset/" + sid + "_plan.json");
    if (!planFile) throw std::runtime_error("songset/" + sid + "_plan.json is missing");
    const auto plan = nlohmann::json::parse(planFile);
    f.form = plan.at("form").get<std::string>();
    std::map<std::string, std::vector<double>> byKind;
    std::map<std::string, double> noteCount, seconds;
    // Sections of the same kind are pooled: loudness values are collected to be averaged later,
    // while notes and seconds are summed.
    for (const auto& s : plan.at("sections")) {
        const double start = s.at("start").get<double>(), end = s.at("end").get<double>();
        const auto from = static_cast<std::size_t>(start * rate);
        const auto to = static_cast<std::size_t>(end * rate);
        const auto kind = s.at("kind").get<std::string>();
        byKind[kind].push_back(songgen::integratedLoudness(audio, from, to));
        // Both ends use lower_bound, so a note exactly on a boundary belongs to the later section
        // and is counted once.
        noteCount[kind] += static_cast<double>(std::lower_bound(times.begin(), times.end(), end) -
                                               std::lower_bound(times.begin(), times.end(), start));
        seconds[kind] += end - start;
    }
    // Looking up a kind that the form lacks creates an empty list, which meanLoudness answers with
    // NAN.
    const double drops = meanLoudness(byKind["drop"]);
    f.dropOverVerse = drops - meanLoudness(byKind["verse"]);
    f.dropOverBreak = drops - meanLoudness(byKind["break"]);
    // Skipped, leaving NAN, when either kind is absent or the verses hold no note to divide by. As
    // an example, 30 notes in 10 s of drops against 20 in 10 s of verses gives 1.5.
    if (seconds["drop"] > 0 && seconds["verse"] > 0 && noteCount["verse"] > 0)
        f.dropOverVerseDensity = (noteCount["drop"] / seconds["drop"]) / (noteCount["verse"] / seconds["verse"]);
}

// Compares the finished figures with the level's rule and the constants above. Each broken rule
// adds its own line and the tests go on, so one run lists everything wrong with a song. Call it
// only after measure has returned normally.
void judge(Figures& f) {
    const LevelRule& rule = songgen::levelRule(f.setup.level);
    const auto& row = f.setup.difficulty;
    auto fail = [&](const std::string& what) { f.broken.push_back(what); };
    char buf[200];
    if (std::fabs(f.song.integrated - songgen::kTargetLufs) > kLufsTolerance) {
        std::snprintf(buf, sizeof buf, "loudness %.1f LUFS, not %.0f +-%.0f", f.song.integrated, songgen::kTargetLufs,
                      kLufsTolerance);
        fail(buf);
    }
    // Tested in both directions; the sign in the message tells whether the preview is louder or
    // quieter.
    if (std::fabs(f.preview.integrated - f.song.integrated) > kPreviewTolerance) {
        std::snprintf(buf, sizeof buf, "preview %+.1f LU from its song", f.preview.integrated - f.song.integrated);
        fail(buf);
    }
    if (f.song.truePeak > songgen::kMaxFileDbtp || f.preview.truePeak > songgen::kMaxFileDbtp) {
        std::snprintf(buf, sizeof buf, "true peak %.2f / preview %.2f dBTP", f.song.truePeak, f.preview.truePeak);
        fail(buf);
    }
    if (f.startDb > kMaxStartDb) fail("starts at full level");
    if (f.endDb > kMaxEndDb) fail("ends mid-ring");
    if (f.farNotes > 0) fail(std::to_string(f.farNotes) + " notes on no onset");
    // The counts are unsigned, and the test guarantees that the subtraction cannot wrap.
    if (f.longHeld < f.longNotes) fail(std::to_string(f.longNotes - f.longHeld) + " long notes on no held pitch");
    // The tutorial's limit is one whole beat at its own tempo, 600 ms at 100 BPM, instead of the
    // value from the table. The millisecond of slack below covers the rounding of the summed float
    // times.
    const double minGap = f.setup.level == Level::Tutorial ? 60.0 / f.bpm : rule.minGapSeconds;
    if (f.minGap < minGap - 0.001) {
        std::snprintf(buf, sizeof buf, "gap of %.0f ms", f.minGap * 1000);
        fail(buf);
    }
    if (f.sixteenths > 0 && (f.setup.level == Level::Easy || f.setup.level == Level::Tutorial))
        fail(std::to_string(f.sixteenths) + " sixteenth pairs");
    // The band includes its lower end but not its upper one. The tutorial has no band to meet
    // here; its peak is still limited below.
    if (f.setup.level != Level::Tutorial && (f.mean < rule.minMean || f.mean >= rule.maxMean)) {
        std::snprintf(buf, sizeof buf, "mean %.2f notes/s outside %s's %.1f-%.1f", f.mean,
                      songgen::levelName(f.setup.level), rule.minMean, rule.maxMean);
        fail(buf);
    }
    if (f.peak > rule.maxPeak + 1e-9) {
        std::snprintf(buf, sizeof buf, "peak %.1f notes/s above %.1f", f.peak, rule.maxPeak);
        fail(buf);
    }
    // The limits are inclusive. The float field gets a little slack for rounding, while the
    // interval has to match exactly.
    if (row.bomb < rule.bombMin || row.bomb > rule.bombMax || row.hardMode < rule.hardModeMin ||
        row.hardMode > rule.hardModeMax || row.hmTime < rule.hmTimeMin - 1e-4f || row.hmTime > rule.hmTimeMax + 1e-4f ||
        row.interval != rule.interval)
        fail("difficulty row off its level's curve");
    if (std::fabs(f.felt - f.bpm) > 0.5) {
        std::snprintf(buf, sizeof buf, "feels like %.0f BPM, not %.0f", f.felt, f.bpm);
        fail(buf);
    }
    // A form without verses or without drops gives NAN here, the test is false and nothing is
    // reported; the same holds for the density and break rules below.
    if (f.dropOverVerse < kMinDropOverVerse) {
        std::snprintf(buf, sizeof buf, "drops only %.1f dB above verses", f.dropOverVerse);
        fail(buf);
    }
    // The tutorial keeps one steady pulse through all its sections.
    if (!f.setup.tutorial && f.dropOverVerseDensity < kMinDropOverVerseDensity) {
        std::snprintf(buf, sizeof buf, "drops only %.2fx as dense as verses", f.dropOverVerseDensity);
        fail(buf);
    }
    if (f.dropOverBreak < kMinDropOverBreak) {
        std::snprintf(buf, sizeof buf, "breaks only %.1f dB below drops", f.dropOverBreak);
        fail(buf);
    }
    // Counts notes that start before the tutorial's time limit, since later ones cannot help the
    // player reach the required number.
    if (f.setup.tutorial && f.earlyNotes < static_cast<std::size_t>(songgen::kTutorialBlocks))
        fail("only " + std::to_string(f.earlyNotes) + " notes before the tutorial run ends");
}

// Spearman's rank correlation: both lists are replaced by ranks and the ordinary correlation of
// those is returned, so only the order of the values matters. The two lists must be of equal
// length, with the same index meaning the same song.
double spearman(const std::vector<double>& a, const std::vector<double>& b) {
    auto ranks = [](const std::vector<double>& v) {
        std::vector<std::size_t> idx(v.size());
        std::iota(idx.begin(), idx.end(), 0);
        std::sort(idx.begin(), idx.end(), [&](std::size_t x, std::size_t y) { return v[x] < v[y]; });
        std::vector<double> r(v.size());
        for (std::size_t i = 0; i < idx.size();) {
            std::size_t j = i;
            while (j < idx.size() && v[idx[j]] == v[idx[i]]) ++j;
            // Equal values share the mean of the positions they cover. For 3, 5, 5, 8 the two
            // fives span i = 1 to j = 3 and both get (1 + 3 - 1) / 2 = 1.5, so the ranks are 0,
            // 1.5, 1.5, 3.
            for (std::size_t k = i; k < j; ++k) r[idx[k]] = (static_cast<double>(i + j) - 1) / 2.0;
            i = j;
        }
        return r;
    };
    const auto ra = ranks(a), rb = ranks(b);
    const double n = static_cast<double>(a.size());
    const double ma = std::accumulate(ra.begin(), ra.end(), 0.0) / n,
                 mb = std::accumulate(rb.begin(), rb.end(), 0.0) / n;
    double num = 0, da = 0, db = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        num += (ra[i] - ma) * (rb[i] - mb);
        da += (ra[i] - ma) * (ra[i] - ma);
        db += (rb[i] - mb) * (rb[i] - mb);
    }
    // With no spread in one of the lists, or with empty lists, there is nothing to correlate and
    // the result is 0, not a division by zero.
    return da > 0 && db > 0 ? num / std::sqrt(da * db) : 0;
}

// The format must hold exactly one conversion for a double. The column in the table is a string so
// that a dash can take the place of a figure the form does not have.
std::string fixed(double v, const char* fmt) {
    if (std::isnan(v)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Goes to stderr after a wrong call and to stdout when help was asked for.
void usage(FILE* to = stderr) {
    std::fprintf(to,
                 "usage: laneshot-songcheck --song-list FILE --difficulty FILE --out DIR [--only IDS] [--verbose]\n"
                 "Measures the songs, previews and beat maps under DIR (the generator's --out) and\n"
                 "exits 1 when a rule is broken.\n");
}

}  // namespace

// Loads the setups, measures and judges the songs in parallel, then prints the rows and checks the
// set as a whole on one thread. The exit code is 0 when every rule holds, 1 when one is broken or
// the tables cannot be loaded, and 2 for a wrong command line.
int main(int argc, char** argv) {
    std::string songList, difficulty, out;
    std::set<int> only;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read the value as an option too.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "laneshot-songcheck: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--song-list")
            songList = next();
        else if (a == "--difficulty")
            difficulty = next();
        else if (a == "--out")
            out = next();
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--only") {
            // A comma-separated list of song ids; an empty set means all songs.
            std::stringstream ss(next());
            for (std::string id; std::getline(ss, id, ',');) only.insert(std::stoi(id));
        } else {
            usage();
            return 2;
        }
    }
    if (songList.empty() || difficulty.empty() || out.empty()) {
        usage();
        return 2;
    }
    std::vector<Figures> all;
    try {
        for (const auto& s : songgen::loadSongs(songList, difficulty))
            if (only.empty() || only.count(s.id)) {
                Figures f;
                f.setup = s;
                all.push_back(std::move(f));
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "laneshot-songcheck: %s\n", e.what());
        return 1;
    }
    // Found once before the threads start; the workers only read it.
    const double bias = songcheck::detectorBias();
    // Hands out song indices. Each fetch-and-increment gives an index to one worker only, and the
    // vector is not resized while they run, so the songs can be written without a lock.
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t k; (k = next++) < all.size();) {
            try {
                measure(all[k], out, bias);
                judge(all[k]);
            } catch (const std::exception& e) {
                all[k].error = e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    // The main thread works as well, so one thread fewer is started. The library may report 0
    // cores when it does not know, and the max turns that into a run on the main thread alone.
    for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();

    std::printf("detector latency on the reference signal: %+.2f ms (subtracted)\n", bias * 1000);
    std::printf(
        "   id  level     form           bpm  felt  notes  mean  peak   gap 16th steady   LUFS  LRA   dBTP  prev  "
        "start    end  drop-verse  dense drop-break  onset med/max  long held\n");
    std::printf(
        "                                                   n/s   n/s    ms          %%                     LU    dBFS "
        "  dBFS       dB      x         dB          ms\n");
    bool failed = false;
    std::vector<std::string> problems;
    std::vector<double> dist, control, tempo, density;
    for (auto& f : all) {
        // A song that could not be measured is a problem in itself and adds nothing to the pooled
        // distances, so its unfinished figures cannot distort them.
        if (!f.error.empty()) {
            std::printf("%5d  FAILED: %s\n", f.setup.id, f.error.c_str());
            problems.push_back(std::to_string(f.setup.id) + ": " + f.error);
            continue;
        }
        std::printf(
            "%5d  %-8s  %-13s %4.0f  %4.0f  %5zu  %4.2f  %4.1f  %4.0f  %3d   %4.0f  %6.1f %4.1f  %5.2f %+5.1f  %5.0f  "
            "%5.0f  %10s  %5s %10s  %5.1f / %5.1f  %4zu %4zu\n",
            f.setup.id, songgen::levelName(f.setup.level), f.form.c_str(), f.bpm, f.felt, f.notes, f.mean, f.peak,
            f.minGap * 1000, f.sixteenths, f.steady * 100, f.song.integrated, f.song.range,
            std::max(f.song.truePeak, f.preview.truePeak), f.preview.integrated - f.song.integrated, f.startDb,
            std::max(f.endDb, -99.0), fixed(f.dropOverVerse, "%+.1f").c_str(),
            fixed(f.dropOverVerseDensity, "%.2f").c_str(), fixed(f.dropOverBreak, "%+.1f").c_str(), f.onsetMedian,
            f.onsetMax, f.longNotes, f.longHeld);
        for (const auto& b : f.broken) problems.push_back(std::to_string(f.setup.id) + ": " + b);
        if (verbose) {
            for (std::size_t i = 0; i < f.distances.size(); ++i)
                if (f.distances[i] > kMaxOnsetMs)
                    std::printf("        note %zu is %.1f ms from an onset\n", i, f.distances[i]);
        }
        dist.insert(dist.end(), f.distances.begin(), f.distances.end());
        control.insert(control.end(), f.control.begin(), f.control.end());
        // Both lists grow together, so index i is the same song in each for the rank correlation.
        // The tutorial stays out because it follows a different density rule.
        if (!f.setup.tutorial) {
            tempo.push_back(f.bpm);
            density.push_back(f.mean);
        }
    }

    // The set.
    std::map<Level, int> levels;
    std::set<std::string> forms;
    const Figures* tutorial = nullptr;
    for (const auto& f : all) {
        if (!f.error.empty()) continue;
        ++levels[f.setup.level];
        forms.insert(f.form);
        if (f.setup.tutorial) tutorial = &f;
    }
    // Everything except the measured tutorial, including songs that failed. The shares below are
    // tested by multiplying: with 10 songs, 4 easy ones satisfy 3 * 4 >= 10 and 3 hard ones 4 * 3
    // >= 10, without rounding.
    const int rest = static_cast<int>(all.size()) - levels[Level::Tutorial];
    std::printf(
        "\nlevels: %d tutorial, %d easy, %d normal, %d hard (of %d beyond the tutorial: at least a third, a third, a "
        "quarter)\n",
        levels[Level::Tutorial], levels[Level::Easy], levels[Level::Normal], levels[Level::Hard], rest);
    // Rules about the mix of levels and forms only make sense for the full set, so a run limited
    // with --only skips them.
    if (only.empty()) {
        if (3 * levels[Level::Easy] < rest || 3 * levels[Level::Normal] < rest || 4 * levels[Level::Hard] < rest)
            problems.push_back("set: the levels do not make the curve");
        if (static_cast<int>(forms.size()) < kMinForms)
            problems.push_back("set: only " + std::to_string(forms.size()) + " song forms");
    }
    std::printf("forms: %zu (", forms.size());
    for (const auto& fm : forms) std::printf(" %s", fm.c_str());
    std::printf(" )\n");
    const double rho = spearman(tempo, density);
    std::printf("rank correlation of tempo and mean density: %.2f\n", rho);
    if (only.empty() && rho < kMinTempoDensityRank)
        problems.push_back("set: harder songs are not among the faster tempos");
    if (tutorial) {
        // Each pointer ends up on the last song that breaks its rule, so at most one song is named
        // for the peak and one for the steadiness.
        const Figures* gentler = nullptr;
        const Figures* steadier = nullptr;
        for (const auto& f : all) {
            if (&f == tutorial || !f.error.empty()) continue;
            if (f.peak <= tutorial->peak) gentler = &f;
            if (f.steady >= tutorial->steady) steadier = &f;
        }
        std::printf(
            "tutorial: peak %.1f notes/s, smallest gap %.2f beats, steadiness %.0f %%, %zu notes before %.1f s\n",
            tutorial->peak, tutorial->minGap * tutorial->bpm / 60.0, tutorial->steady * 100, tutorial->earlyNotes,
            songgen::kTutorialSeconds);
        if (gentler)
            problems.push_back("set: " + std::to_string(gentler->setup.id) + " peaks no higher than the tutorial");
        if (steadier)
            problems.push_back("set: " + std::to_string(steadier->setup.id) + " is as steady as the tutorial");
    }
    // Closest pairs by chroma (correlation of the centred 12-bin profile,
    // so that the key and the chords count, not the noise every song has)
    // and by the average spectrum (RMS difference of the third-octave profile).
    struct Pair {
        double d, corr, spectrumDb;
        int a, b;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const auto &a = all[i], &b = all[j];
            if (!a.error.empty() || !b.error.empty()) continue;
            // Centring removes the level that all twelve bins share, so the correlation reflects
            // which pitch classes stand out.
            double ma = 0, mb = 0;
            for (std::size_t k = 0; k < 12; ++k) ma += a.chroma[k] / 12, mb += b.chroma[k] / 12;
            double dot = 0, na = 0, nb = 0, spectrumDb = 0;
            for (std::size_t k = 0; k < 12; ++k) {
                dot += (a.chroma[k] - ma) * (b.chroma[k] - mb);
                na += (a.chroma[k] - ma) * (a.chroma[k] - ma);
                nb += (b.chroma[k] - mb) * (b.chroma[k] - mb);
            }
            for (std::size_t k = 0; k < a.spectrum.size(); ++k)
                spectrumDb += std::pow(a.spectrum[k] - b.spectrum[k], 2);
            const double corr = dot / std::sqrt(na * nb);
            spectrumDb = std::sqrt(spectrumDb / static_cast<double>(a.spectrum.size()));
            // Distance from the near-identical box; below 1 is inside it.
            const double d = std::max((1 - corr) / (1 - kSameChroma), spectrumDb / kSameSpectrumDb);
            // The larger of the two ratios decides, so a pair is near-identical only when both
            // measures are close: a correlation of 0.97 with 0.8 dB gives max(0.6, 0.8) = 0.8, but
            // with 2 dB it gives 2.
            pairs.push_back({d, corr, spectrumDb, a.setup.id, b.setup.id});
        }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.d < y.d; });
    // After the sort the first three pairs are the closest ones, and only they are printed and
    // tested. A further pair inside the limit goes unnamed, but the run has failed by then, as the
    // three before it are at least as close.
    for (std::size_t k = 0; k < std::min<std::size_t>(3, pairs.size()); ++k) {
        const Pair& p = pairs[k];
        std::printf(
            "%s %d and %d: chroma correlation %.3f, spectra %.2f dB apart (near-identical: >= %.2f and <= %.1f dB)\n",
            k == 0 ? "closest pair:" : "next:        ", p.a, p.b, p.corr, p.spectrumDb, kSameChroma, kSameSpectrumDb);
        if (p.d < 1)
            problems.push_back("set: " + std::to_string(p.a) + " and " + std::to_string(p.b) + " are near-identical");
    }
    // For comparison with the line below: if the moved notes came out about as close to an onset
    // as the real ones, the onset test would prove little.
    std::printf("control, notes moved by a third of a beat: median %.1f ms\n", songcheck::percentile(control, 0.5));
    std::printf(
        "all songs: %zu notes, onset distance median %.1f ms, 95th percentile %.1f ms, max %.1f ms (limit %.0f ms)\n",
        dist.size(), songcheck::percentile(dist, 0.5), songcheck::percentile(dist, 0.95),
        songcheck::percentile(dist, 1.0), kMaxOnsetMs);
    for (const auto& p : problems) std::printf("BROKEN %s\n", p.c_str());
    // A run that measured no note fails as well, for example when --only names no song in the
    // list.
    failed = !problems.empty() || dist.empty();
    std::printf("%s\n", failed ? "songcheck: rules broken" : "songcheck: every rule holds");
    return failed ? 1 : 0;
}
