/*
 * Walks MPEG audio from frame header to frame header to learn a clip's length, rate and channels
 * without decoding any sound. LoadMpegClip reads the file and hands its bytes to ParseMpegAudio,
 * which skips a leading tag and then hops ahead by the length ReadHeader works out for each frame.
 * The walk ends at the first bytes that are no valid header, so whatever follows them is ignored.
 */
#include "engine/audio_clip.h"

#include <array>
#include <cstdint>

#include "engine/storage.h"

namespace eng {

namespace {

struct FrameHeader {
    int version;  // 1, 2, or 25 for 2.5
    int layer;    // 1..3
    int bitrateKbps;
    int sampleRate;
    int channels;
    std::size_t length;
    int samples;
};

bool ReadHeader(const unsigned char* p, FrameHeader& h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int ver = (p[1] >> 3) & 3;    // 0: 2.5, 2: 2, 3: 1
    const int lay = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int bri = (p[2] >> 4) & 15;
    const int sri = (p[2] >> 2) & 3;
    const int pad = (p[2] >> 1) & 1;
    // Bitrate index 0 is the free format, which gives no length to hop by; the other refused
    // values are reserved or invalid.
    if (ver == 1 || lay == 0 || bri == 0 || bri == 15 || sri == 3) return false;
    static constexpr std::array<std::array<int, 16>, 5> kBitrates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // V1 L1
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // V1 L2
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // V1 L3
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // V2 L1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // V2 L2/L3
    }};
    static constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    h.version = ver == 3 ? 1 : ver == 2 ? 2 : 25;
    h.layer = 4 - lay;
    const int row = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.bitrateKbps = kBitrates[row][bri];
    h.sampleRate = kRates[sri] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    h.channels = ((p[3] >> 6) & 3) == 3 ? 1 : 2;
    const int bps = h.bitrateKbps * 1000;
    if (h.layer == 1) {
        h.samples = 384;
        h.length = static_cast<std::size_t>((12 * bps / h.sampleRate + pad) * 4);
    } else {
        h.samples = (h.layer == 3 && h.version != 1) ? 576 : 1152;
        // Version 1 layer III at 128 kbps and 44100 Hz without padding gives 144 * 128000 / 44100
        // = 417 bytes, rounded down.
        h.length = static_cast<std::size_t>(h.samples / 8 * bps / h.sampleRate + pad);
    }
    return h.length >= 4;
}

}  // namespace

std::shared_ptr<AudioClip> ParseMpegAudio(std::string_view bytes, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::shared_ptr<AudioClip>();
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t pos = 0;
    if (bytes.size() >= 10 && bytes.substr(0, 3) == "ID3") {
        // The tag size carries seven bits per byte: bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so
        // audio starts at 267, or 277 with a footer.
        const std::size_t tag = (std::size_t(data[6] & 0x7F) << 21) | (std::size_t(data[7] & 0x7F) << 14) |
                                (std::size_t(data[8] & 0x7F) << 7) | std::size_t(data[9] & 0x7F);
        pos = 10 + tag + ((data[5] & 0x10) ? 10 : 0);
    }
    auto clip = std::make_shared<AudioClip>();
    double seconds = 0;
    FrameHeader h{};
    while (pos + 4 <= bytes.size() && ReadHeader(data + pos, h)) {
        if (pos + h.length > bytes.size()) break;  // a last frame cut short is not counted
        // Rate and channels come from the first frame, while the length is summed frame by frame
        // with each frame's own rate.
        if (clip->frames == 0) {
            clip->sampleRate = h.sampleRate;
            clip->channels = h.channels;
        }
        seconds += static_cast<double>(h.samples) / h.sampleRate;
        ++clip->frames;
        pos += h.length;
    }
    if (bytes.empty()) return fail("empty file");
    if (clip->frames == 0) return fail("not MPEG audio");
    clip->lengthMs = seconds * 1000.0;
    return clip;
}

std::shared_ptr<AudioClip> LoadMpegClip(const std::filesystem::path& file, std::string* error) {
    auto bytes = ReadFile(file);
    if (!bytes) {
        if (error) *error = "cannot read " + file.string();
        return nullptr;
    }
    auto clip = ParseMpegAudio(*bytes, error);
    if (clip) clip->path = file;
    return clip;
}

}  // namespace eng
