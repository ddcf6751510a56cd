// laneshot-importcheck: how well the import charts music it did not make. Imports each file
// at every level into a scratch data directory, then measures what a player meets:
//   - the distance from each note to the nearest onset heard by the checker's own detector
//     (spectral flux over FFTW spectra, its latency subtracted), not aubio's, which the
//     import uses;
//   - the tempo found against a second estimate (the checker's flux autocorrelation);
//   - notes per second per level, against the level's band;
//   - the perfect bot's run of each level (stars and misses), through the real game.
// Prints one markdown table row per file and level, and a summary.
//   laneshot-importcheck --game PATH [--label L] FILE...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis.hpp"
#include "beatmap_read.hpp"
#include "loudness.hpp"
#include "music/SongImport.h"

namespace fs = std::filesystem;
using songgen::Level;

namespace {

// The tempo whose beat period best repeats the checker's onset function: its
// autocorrelation over lags of 70 to 180 BPM.
double FluxTempo(const songcheck::Spectra& s) {
    const std::vector<double>& f = s.flux;
    double best = 0, bestBpm = 0;
    for (double bpm = 70; bpm <= 180; bpm += 0.25) {
        const double lag = 60.0 / bpm / s.hopSeconds;
        const auto l0 = static_cast<std::size_t>(lag);
        const double frac = lag - static_cast<double>(l0);
        double sum = 0;
        for (std::size_t i = 0; i + l0 + 1 < f.size(); ++i)
            sum += f[i] * ((1 - frac) * f[i + l0] + frac * f[i + l0 + 1]);
        sum /= static_cast<double>(f.size() - std::min(f.size(), l0 + 1));
        if (sum > best) {
            best = sum;
            bestBpm = bpm;
        }
    }
    return bestBpm;
}

// Agreement of two tempi allowing for the octave a listener may tap at.
bool SameTempo(double a, double b) {
    for (double k : {0.5, 1.0, 2.0, 2.0 / 3, 1.5})
        if (std::fabs(a * k - b) <= 0.04 * b) return true;
    return false;
}

struct Row {
    std::string name, level;
    double seconds = 0, bpm = 0, bpm2 = 0, notesPerS = 0, median = 0, p95 = 0;
    bool tempoFound = false, inBand = false;
    int notes = 0, longNotes = 0, stars = -1, misses = -1;
    double importSeconds = 0;
};

int RunBot(const std::string& game, const fs::path& data, int song, int* misses) {
    const fs::path report = data / "report.json";
    const std::string cmd = "'" + game + "' --headless --data-dir '" + data.string() + "' --autoplay " +
                            std::to_string(song) + " --mode long --report '" + report.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream in(report);
    const auto r = nlohmann::json::parse(in, nullptr, false);
    if (r.is_discarded()) return -1;
    *misses = r.value("misses", -1);
    return r.value("stars", -1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string game, label;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--game" && i + 1 < argc)
            game = argv[++i];
        else if (a == "--label" && i + 1 < argc)
            label = argv[++i];
        else
            files.emplace_back(a);
    }
    if (game.empty() || files.empty()) {
        std::fprintf(stderr, "usage: laneshot-importcheck --game PATH [--label L] FILE...\n");
        return 2;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("laneshot-importcheck-" + std::to_string(std::random_device{}()));
    const double bias = songcheck::detectorBias();
    std::vector<Row> rows;
    std::vector<double> all;
    std::printf(
        "| %s | level | length | BPM found | 2nd estimate | notes | long | notes/s | in band | median ms | p95 ms | "
        "bot |\n",
        label.empty() ? "file" : label.c_str());
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const fs::path& file : files) {
        for (Level level : {Level::Easy, Level::Normal, Level::Hard}) {
            Row row;
            row.name = file.filename().string();
            row.level = songgen::levelName(level);
            const fs::path data = scratch / (row.name + "-" + row.level);
            fs::create_directories(data / "json");
            // A returning player, so the bot plays the song and not the tutorial.
            std::ofstream(data / "json/userData.json")
                << R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1, "FirstDifficulty": 1})";
            SongImport::Options o;
            o.file = file;
            o.dataDir = data;
            o.level = level;
            const SongImport::Result r = SongImport::Import(o);
            if (!r.ok) {
                std::printf("| %s | %s | import failed: %s |\n", row.name.c_str(), row.level.c_str(), r.error.c_str());
                continue;
            }
            row.importSeconds = r.seconds;
            row.bpm = r.record.bpm;
            row.tempoFound = r.record.tempoFound;
            const songgen::Bus heard = songgen::decodeMp3(r.audio.string());
            row.seconds = static_cast<double>(heard.size()) / 44100;
            std::vector<float> mono(heard.size());
            for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (heard.l[i] + heard.r[i]);
            const auto spectra = songcheck::analyse(mono, 44100);
            row.bpm2 = FluxTempo(spectra);
            auto found = songcheck::onsets(spectra);
            for (auto& t : found) t -= bias;
            const auto map = songcheck::readBeatMap(r.beatMap.string());
            std::vector<double> d;
            for (const auto& e : map.entries) {
                if (e.kind != songcheck::Entry::Note) continue;
                row.longNotes += e.units > 16;
                const auto it = std::lower_bound(found.begin(), found.end(), static_cast<double>(e.start));
                double best = 1e9;
                if (it != found.end()) best = std::fabs(*it - e.start);
                if (it != found.begin()) best = std::min(best, std::fabs(*(it - 1) - e.start));
                d.push_back(best * 1000);
            }
            const auto times = map.noteTimes();
            row.notes = static_cast<int>(times.size());
            if (times.size() > 1) row.notesPerS = (times.size() - 1) / (times.back() - times.front());
            const auto& rule = songgen::levelRule(level);
            row.inBand = row.notesPerS >= rule.minMean && row.notesPerS < rule.maxMean;
            row.median = songcheck::percentile(d, 0.5);
            row.p95 = songcheck::percentile(d, 0.95);
            all.insert(all.end(), d.begin(), d.end());
            row.stars = RunBot(game, data, r.record.song.id, &row.misses);
            const int s = static_cast<int>(row.seconds);
            std::printf(
                "| %s | %s | %d:%02d | %.1f%s | %.1f%s | %d | %d | %.2f | %s | %.1f | %.1f | %s |\n", row.name.c_str(),
                row.level.c_str(), s / 60, s % 60, row.bpm, row.tempoFound ? "" : " (none)", row.bpm2,
                SameTempo(row.bpm, row.bpm2) ? "" : " (differs)", row.notes, row.longNotes, row.notesPerS,
                row.inBand ? "yes" : "NO", row.median, row.p95,
                row.stars < 0
                    ? "failed"
                    : (std::to_string(row.stars) + " stars, " + std::to_string(row.misses) + " misses").c_str());
            std::fflush(stdout);
            rows.push_back(row);
            fs::remove_all(data);
        }
    }
    fs::remove_all(scratch);
    int perfect = 0, band = 0, tempo = 0;
    double importTime = 0;
    for (const Row& r : rows) {
        perfect += r.stars == 3 && r.misses == 0;
        band += r.inBand;
        tempo += SameTempo(r.bpm, r.bpm2);
        importTime = std::max(importTime, r.importSeconds);
    }
    std::printf(
        "\n%s: %zu charts; every note: median %.1f ms, p95 %.1f ms from the nearest onset; %d in band; "
        "tempo agrees with the second estimate on %d; bot perfect (3 stars, no miss) on %d; slowest import %.1f s\n",
        label.empty() ? "all" : label.c_str(), rows.size(), songcheck::percentile(all, 0.5),
        songcheck::percentile(all, 0.95), band, tempo, perfect, importTime);
    return 0;
}
