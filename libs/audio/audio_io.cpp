/*
 * Turns a rendered Bus or mono samples into complete MP3 or WAV bytes in memory, and puts such
 * bytes on disk. The encoders build and return a byte vector without touching the file system, and
 * writeFile takes such a vector. Both WAV encoders reduce floats to 16-bit values through pcm and
 * share one header writer, while the MP3 path streams chunks through LAME and patches the first
 * frame at the end. Failures in LAME or in writing are thrown as exceptions.
 */
#include "audio_io.hpp"

#include <lame/lame.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace songgen {

namespace {

// Takes only the first count bytes of buf, which LAME has just filled. Count must not be negative,
// so callers check for error codes first; zero is normal, as LAME holds samples back until it has
// a whole frame.
void append(std::vector<unsigned char>& out, const std::vector<unsigned char>& buf, int count) {
    const std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(count));
    if (count > 0) std::memcpy(out.data() + old, buf.data(), static_cast<std::size_t>(count));
}

}  // namespace

std::vector<unsigned char> encodeMp3(const Bus& audio, int kbps) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), lame_close);
    if (!gf) throw std::runtime_error("LAME could not be initialised");
    lame_set_num_channels(gf.get(), 2);
    lame_set_in_samplerate(gf.get(), kRate);
    // Fixed to the input rate, since LAME may otherwise pick a lower output rate for a low bit
    // rate.
    lame_set_out_samplerate(gf.get(), kRate);
    lame_set_brate(gf.get(), kbps);
    lame_set_mode(gf.get(), JOINT_STEREO);
    lame_set_quality(gf.get(), 7);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_bWriteVbrTag(gf.get(), 1);
    // Makes the settings above take effect, so they must all come before it.
    if (lame_init_params(gf.get()) < 0) throw std::runtime_error("LAME rejected the encoder settings");

    std::vector<unsigned char> out;
    constexpr std::size_t kChunk = 8192;
    // LAME's worst case of 1.25 bytes per sample plus 7200: 17440 bytes for 8192 samples. A larger
    // kChunk must enlarge this too.
    std::vector<unsigned char> buf(kChunk * 5 / 4 + 7200);
    for (std::size_t pos = 0; pos < audio.size(); pos += kChunk) {
        const std::size_t n = std::min(kChunk, audio.size() - pos);
        const int got = lame_encode_buffer_ieee_float(gf.get(), audio.l.data() + pos, audio.r.data() + pos,
                                                      static_cast<int>(n), buf.data(), static_cast<int>(buf.size()));
        if (got < 0) throw std::runtime_error("LAME failed to encode (" + std::to_string(got) + ")");
        append(out, buf, got);
    }
    // Pushes out the samples LAME still holds; without it the end of the song would be missing.
    const int tail = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
    if (tail < 0) throw std::runtime_error("LAME failed to flush");
    append(out, buf, tail);
    // The first frame was a placeholder for the info frame.
    std::vector<unsigned char> tag(4096);
    // Only complete after the flush, since the frame records totals for the whole stream. A result
    // larger than the buffer means that nothing usable was copied.
    const std::size_t tagSize = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
    if (tagSize == 0 || tagSize > tag.size() || tagSize > out.size())
        throw std::runtime_error("LAME wrote no info frame");
    std::memcpy(out.data(), tag.data(), tagSize);
    return out;
}

namespace {

// Low byte first, as RIFF requires on any host: 0x1234 becomes 34 12.
void put16(std::vector<unsigned char>& v, std::uint32_t x) {
    v.push_back(static_cast<unsigned char>(x & 0xFF));
    v.push_back(static_cast<unsigned char>((x >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& v, std::uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}
void putTag(std::vector<unsigned char>& v, const char* s) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(s[i]));
}

// Clamps before scaling, because 1.2 would give 39320, beyond 16 bits. The range is symmetric,
// -32767 to 32767.
std::int16_t pcm(float x) {
    const float c = std::fmax(-1.0f, std::fmin(1.0f, x));
    return static_cast<std::int16_t>(std::lrint(c * 32767.0f));
}

std::vector<unsigned char> wav(const std::vector<std::int16_t>& samples, int channels) {
    std::vector<unsigned char> v;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    putTag(v, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    put32(v, 36 + dataBytes);
    putTag(v, "WAVE");
    putTag(v, "fmt ");
    put32(v, 16);
    put16(v, 1);
    put16(v, static_cast<std::uint32_t>(channels));
    put32(v, kRate);
    // Bytes per second, 176400 for stereo; the next field is bytes per frame, 4 for stereo.
    put32(v, static_cast<std::uint32_t>(kRate * channels * 2));
    put16(v, static_cast<std::uint32_t>(channels * 2));
    put16(v, 16);
    putTag(v, "data");
    put32(v, dataBytes);
    for (auto s : samples) put16(v, static_cast<std::uint16_t>(s));
    return v;
}

}  // namespace

std::vector<unsigned char> encodeWav(const std::vector<float>& mono) {
    std::vector<std::int16_t> s;
    s.reserve(mono.size());
    for (float x : mono) s.push_back(pcm(x));
    return wav(s, 1);
}

std::vector<unsigned char> encodeWavStereo(const Bus& audio) {
    std::vector<std::int16_t> s;
    s.reserve(audio.size() * 2);
    // Samples go left then right for each frame, the order a two-channel WAV expects.
    for (std::size_t i = 0; i < audio.size(); ++i) {
        s.push_back(pcm(audio.l[i]));
        s.push_back(pcm(audio.r[i]));
    }
    return wav(s, 2);
}

void writeFile(const std::string& path, const std::vector<unsigned char>& data) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    // Sits beside the target so that the rename stays within one file system.
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(errno));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Forces buffered bytes out so that a full disk shows in the check below. The block then
        // closes the stream before the rename, and a throw leaves the old target untouched.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(errno));
    }
    fs::rename(temp, target);
}

void writeText(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

}  // namespace songgen
