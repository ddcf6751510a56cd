// Song position against what the output has consumed, on SDL_mixer with SDL's dummy driver:
// a song plays in real time while a 60 fps loop reads the heard position once a frame. The
// reference is the post-mix count itself: a buffer handed over at T(i) is played out until
// the next one at T(i+1), so at a time t between them the device has played
// F(i) - L(i) + (t - T(i)) / (T(i+1) - T(i)) x L(i) frames (F: frames so far, L: this buffer).
// Reported: mean and largest |error| in ms, the largest step backwards, the share of frames
// within 5 ms. AUDIO_SYNC_SECONDS shortens the run (default 60) for a quick smoke run.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/sdl_audio.h"
#include "engine/reset.h"
#include "tests/engine/audio_fixtures.h"

namespace {

struct Buffer {
    std::uint64_t counter;
    std::int64_t frames;
    int len;
};

// Filled on the audio thread; read once playback is over.
struct Probe {
    std::vector<Buffer> buffers;
    std::atomic<std::size_t> count{0};
    static void Record(void* user, std::uint64_t counter, std::int64_t frames, int len, bool music) {
        auto* p = static_cast<Probe*>(user);
        if (!music) return;
        const std::size_t i = p->count.load(std::memory_order_relaxed);
        if (i >= p->buffers.size()) return;
        p->buffers[i] = {counter, frames, len};
        p->count.store(i + 1, std::memory_order_release);
    }
};

double Seconds() {
    const char* s = std::getenv("AUDIO_SYNC_SECONDS");
    const double v = s ? std::atof(s) : 60.0;
    return v > 0 ? v : 60.0;
}

void BM_AudioSyncDummyDevice(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const double seconds = Seconds();
    const auto file =
        std::filesystem::temp_directory_path() / ("laneshot-audio-sync-" + std::to_string(::getpid()) + ".mp3");
    audio_fixtures::Mp3Options o;
    o.seconds = seconds + 1;
    o.channels = 2;
    o.kbps = 128;
    audio_fixtures::WriteFile(file, audio_fixtures::EncodeMp3(o));

    std::string err;
    auto audio = eng::SdlAudioBackend::Open(&err);
    if (!audio) {
        state.SkipWithError(("no SDL audio: " + err).c_str());
        return;
    }
    const bool opened = audio->OpenMusic(1, file, &err);
    std::filesystem::remove(file);
    if (!opened) {
        state.SkipWithError(err.c_str());
        return;
    }
    const double rate = audio->sampleRate();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());

    Probe probe;
    probe.buffers.resize(static_cast<std::size_t>((seconds + 2) * rate / 64));
    struct Sample {
        std::uint64_t counter;
        double ms;
    };
    std::vector<Sample> samples;
    samples.reserve(static_cast<std::size_t>((seconds + 1) * 70));

    for (auto _ : state) {
        probe.count = 0;
        samples.clear();
        audio->SetCallbackProbe(&Probe::Record, &probe);
        audio->PlayMusic(1);
        const std::uint64_t start = SDL_GetPerformanceCounter();
        const std::uint64_t frame = static_cast<std::uint64_t>(freq / 60);
        for (std::uint64_t next = start + frame; next < start + static_cast<std::uint64_t>(seconds * freq);
             next += frame) {
            // Paced like the window host: sleep out the frame, then one reading.
            while (SDL_GetPerformanceCounter() + static_cast<std::uint64_t>(freq / 1000) < next) SDL_Delay(1);
            while (SDL_GetPerformanceCounter() < next) {}
            const std::uint64_t now = SDL_GetPerformanceCounter();
            samples.push_back({now, audio->MusicPositionMsAt(1, now)});
        }
        audio->PauseMusic(1);
        audio->SetCallbackProbe(nullptr, nullptr);
    }

    const std::size_t nb = probe.count.load(std::memory_order_acquire);
    double sumAbs = 0, sum = 0, maxAbs = 0, maxBack = 0, prev = -1;
    std::size_t n = 0, within = 0, b = 0;
    for (const Sample& s : samples) {
        if (prev >= 0) maxBack = std::max(maxBack, prev - s.ms);
        prev = s.ms;
        while (b + 1 < nb && probe.buffers[b + 1].counter <= s.counter) ++b;
        if (b + 1 >= nb || probe.buffers[b].counter > s.counter) continue;  // outside the measured buffers
        const Buffer& cur = probe.buffers[b];
        const Buffer& nxt = probe.buffers[b + 1];
        const double frac =
            static_cast<double>(s.counter - cur.counter) / static_cast<double>(nxt.counter - cur.counter);
        const double truth = (static_cast<double>(cur.frames - cur.len) + frac * cur.len) * 1000.0 / rate;
        const double e = s.ms - truth;
        sum += e;
        sumAbs += std::abs(e);
        maxAbs = std::max(maxAbs, std::abs(e));
        within += std::abs(e) <= 5.0;
        ++n;
    }
    state.counters["mean_abs_err_ms"] = n ? sumAbs / n : 0;
    state.counters["mean_err_ms"] = n ? sum / n : 0;
    state.counters["max_abs_err_ms"] = maxAbs;
    state.counters["max_back_step_ms"] = maxBack;
    state.counters["within_5ms"] = n ? static_cast<double>(within) / n : 0;
    state.counters["frames"] = static_cast<double>(n);
    state.counters["buffers"] = static_cast<double>(nb);
    state.counters["last_position_ms"] = samples.empty() ? 0 : samples.back().ms;
    state.SetLabel(std::to_string(static_cast<int>(seconds)) + " s of playback, dummy driver");
    audio.reset();
    eng::ResetAll();
}
BENCHMARK(BM_AudioSyncDummyDevice)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
