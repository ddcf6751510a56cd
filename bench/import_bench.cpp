// Importing a 4-minute song (the budget: under 5 s on one core): the whole import, and its
// steps, so a regression shows where it lies. The fixture is generated songs back to back,
// written as a 16-bit WAV, so the figure includes decoding, analysis, charting, mastering,
// encoding the song and its preview, and the cover. Reported against the song's own length
// (the real-time factor) as well as in seconds.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "loudness.hpp"
#include "music/SongImport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kSeconds = 240;

const fs::path& Fixture() {
    static const fs::path file = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("laneshot-import-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        const fs::path songs = fs::path(LANESHOT_BENCH_ASSETS).parent_path() / "songserver" / "mp3";
        songgen::Bus all;
        for (int id = 3001; all.size() < kSeconds * 44100; ++id) {
            const songgen::Bus s = songgen::decodeMp3((songs / (std::to_string(id) + ".mp3")).string());
            all.l.insert(all.l.end(), s.l.begin(), s.l.end());
            all.r.insert(all.r.end(), s.r.begin(), s.r.end());
        }
        all.l.resize(static_cast<std::size_t>(kSeconds * 44100));
        all.r.resize(all.l.size());
        const fs::path wav = dir / "four-minutes.wav";
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Fixture().parent_path(), ec);
        });
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
        std::vector<float> inter(all.size() * 2);
        for (std::size_t i = 0; i < all.size(); ++i) {
            inter[2 * i] = all.l[i];
            inter[2 * i + 1] = all.r[i];
        }
        sf_writef_float(f, inter.data(), static_cast<sf_count_t>(all.size()));
        sf_close(f);
        return wav;
    }();
    return file;
}

void BM_ImportFourMinutes(benchmark::State& state) {
    const fs::path file = Fixture();
    int n = 0;
    for (auto _ : state) {
        SongImport::Options o;
        o.file = file;
        o.dataDir = file.parent_path() / ("data" + std::to_string(n++));
        const auto r = SongImport::Import(o);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        state.counters["realtime_x"] = kSeconds / r.seconds;
        fs::remove_all(o.dataDir);
    }
}
BENCHMARK(BM_ImportFourMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The analysis and charting alone (aubio's onsets, beats and pitch; the notes).
void BM_AnalyseAndChartFourMinutes(benchmark::State& state) {
    SF_INFO info{};
    SNDFILE* f = sf_open(Fixture().c_str(), SFM_READ, &info);
    std::vector<float> inter(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, inter.data(), info.frames);
    sf_close(f);
    std::vector<float> mono(static_cast<std::size_t>(info.frames));
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (inter[2 * i] + inter[2 * i + 1]);
    for (auto _ : state) {
        const auto a = SongImport::Analyse(mono, 44100);
        benchmark::DoNotOptimize(SongImport::MakeChart(a, SongImport::Level::Normal));
    }
}
BENCHMARK(BM_AnalyseAndChartFourMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
