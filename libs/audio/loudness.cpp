/*
 * Measures loudness and peaks of a stereo Bus with libebur128 and decodes MP3 files into a Bus
 * with mpg123. Each measurement creates its own libebur128 state, feeds it the samples in chunks
 * and reads the results, so no state carries over between calls. The meter is set to kRate, while
 * the decoder keeps the file's own rate and reports it separately.
 */
#include "loudness.hpp"

#include <ebur128.h>
#include <mpg123.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace songgen {

namespace {

using State = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

State makeState(int mode) {
    // ebur128_destroy wants the address of the pointer, hence the lambda instead of the function
    // itself.
    State st(ebur128_init(2, kRate, mode), [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!st) throw std::runtime_error("libebur128 could not be initialised");
    return st;
}

// Interleaves the half-open range [from, to), as libebur128 takes left and right alternating.
// Feeds nothing when from is at or past to; to must not exceed the Bus size.
void feed(ebur128_state* st, const Bus& a, std::size_t from, std::size_t to) {
    constexpr std::size_t kChunk = 8192;
    std::vector<float> inter(2 * kChunk);
    for (std::size_t pos = from; pos < to; pos += kChunk) {
        const std::size_t n = std::min(kChunk, to - pos);
        for (std::size_t i = 0; i < n; ++i) {
            inter[2 * i] = a.l[pos + i];
            inter[2 * i + 1] = a.r[pos + i];
        }
        if (ebur128_add_frames_float(st, inter.data(), n) != EBUR128_SUCCESS)
            throw std::runtime_error("libebur128 rejected the samples");
    }
}

// Silence has a loudness of minus infinity, which would spoil later arithmetic, so callers pass a
// floor to use instead.
double finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

Loudness measureLoudness(const Bus& audio, bool withRange, bool withTruePeak) {
    // libebur128 computes only what the mode asks for at creation, so the optional measurements
    // must be chosen before any sample is fed.
    int mode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK;
    if (withRange) mode |= EBUR128_MODE_LRA;
    if (withTruePeak) mode |= EBUR128_MODE_TRUE_PEAK;
    State st = makeState(mode);
    feed(st.get(), audio, 0, audio.size());
    Loudness out;
    double v = 0;
    if (ebur128_loudness_global(st.get(), &v) == EBUR128_SUCCESS) out.integrated = finite(v, -70);
    if (withRange && ebur128_loudness_range(st.get(), &v) == EBUR128_SUCCESS) out.range = finite(v, 0);
    double peak = 0;
    // The louder channel decides. Peaks are linear here, with 1.0 as full scale, and turn into dB
    // only after the loop.
    for (unsigned ch = 0; ch < 2; ++ch) {
        if (ebur128_sample_peak(st.get(), ch, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
    }
    out.samplePeak = dbOf(peak);
    if (withTruePeak) {
        peak = 0;
        for (unsigned ch = 0; ch < 2; ++ch)
            if (ebur128_true_peak(st.get(), ch, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
        out.truePeak = dbOf(peak);
    }
    return out;
}

double integratedLoudness(const Bus& audio, std::size_t from, std::size_t to) {
    State st = makeState(EBUR128_MODE_I);
    // Both ends are clamped to the Bus, so a range wholly past its end is empty and yields -70.
    feed(st.get(), audio, std::min(from, audio.size()), std::min(to, audio.size()));
    double v = -70;
    if (ebur128_loudness_global(st.get(), &v) != EBUR128_SUCCESS) return -70;
    return finite(v, -70);
}

Bus decodeMp3(const std::string& path, long* rateOut) {
    static std::once_flag init;
    // Library setup runs once per process, even when several threads decode at the same time.
    std::call_once(init, [] { mpg123_init(); });
    int err = 0;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &err), [](mpg123_handle* h) {
        mpg123_close(h);
        mpg123_delete(h);
    });
    if (!mh) throw std::runtime_error("mpg123: " + std::string(mpg123_plain_strerror(err)));
    // Gapless drops the encoder delay and padding, so sample 0 is the start of the song; mono
    // files come out as two channels.
    mpg123_param(mh.get(), MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_STEREO, 0.0);
    // Clears the accepted formats, then allows just stereo float at four rates. The loop below
    // relies on this when it reads the bytes as float pairs.
    mpg123_format_none(mh.get());
    for (long rate : {44100L, 48000L, 32000L, 22050L})
        mpg123_format(mh.get(), rate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh.get(), path.c_str()) != MPG123_OK)
        throw std::runtime_error(path + ": " + mpg123_strerror(mh.get()));
    long rate = 0;
    int channels = 0, enc = 0;
    mpg123_getformat(mh.get(), &rate, &channels, &enc);
    if (rateOut) *rateOut = rate;
    Bus out;
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh.get(), buf.data(), buf.size(), &done);
        const auto* f = reinterpret_cast<const float*>(buf.data());
        // Stores what arrived before looking at the status, since the last read can bring samples
        // along with MPG123_DONE. A new-format notice is not an error and the loop goes on.
        for (std::size_t i = 0; i + 1 < done / sizeof(float); i += 2) {
            out.l.push_back(f[i]);
            out.r.push_back(f[i + 1]);
        }
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) throw std::runtime_error(path + ": " + mpg123_strerror(mh.get()));
    }
    return out;
}

}  // namespace songgen
