/*
 * Works out the length and format of MP3 and WAV data from the bytes alone. For MP3, tags at both
 * ends are set aside, a confirmed first frame is searched for, and the length comes from a frame
 * count stored in that frame or, failing that, from walking the stream frame by frame. For WAV,
 * the chunks are walked until the data chunk turns up. The parsers keep no state and work on bytes
 * already in memory; the two probe functions at the end load a file, hand its bytes over and put
 * its path in front of the parser's reason.
 */
#include "engine/audio/audio_file.h"

#include <algorithm>
#include <cstring>

#include "engine/storage.h"

namespace eng {

namespace {

// Layer III bitrates in kbit/s by bitrate index (0 = free format, 15 = invalid).
constexpr int kBitrateMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
// Used for MPEG 2 and MPEG 2.5 alike; of the tables here only the sample rates tell those two
// apart.
constexpr int kBitrateMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// Rates by the header's two-bit rate index. Index 3 is refused before any of these tables is read,
// so three entries are enough.
constexpr int kRateMpeg1[3] = {44100, 48000, 32000};
constexpr int kRateMpeg2[3] = {22050, 24000, 16000};
constexpr int kRateMpeg25[3] = {11025, 12000, 8000};

// How far past the expected start we look for the first frame (junk, odd tags).
constexpr std::size_t kSyncSearch = 64 * 1024;

// Xing and VBRI headers store their numbers high byte first, WAV chunks low byte first, hence both
// readers. The bytes 00 00 01 02 give 258 here.
std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Bitrate is left out on purpose: a variable-bitrate stream changes it from frame to frame, while
// version and sample rate stay the same.
bool SameStream(const Mp3FrameHeader& a, const Mp3FrameHeader& b) {
    return a.version == b.version && a.sampleRate == b.sampleRate;
}

// A frame header at off that the next frame confirms (or that ends the data exactly): one
// valid-looking header alone is too easy to find in arbitrary bytes.
std::optional<Mp3FrameHeader> ConfirmedFrame(std::span<const unsigned char> b, std::size_t off, std::size_t end) {
    // The header parser reads four bytes without a bounds check, so they must lie before end, and
    // callers must keep end within the span.
    if (off + 4 > end) return std::nullopt;
    auto h = ParseMp3FrameHeader(&b[off]);
    if (!h) return std::nullopt;
    // At 128 kbit/s and 44100 Hz without padding a frame is 417 bytes, so the confirming header is
    // expected at off + 417.
    const std::size_t next = off + static_cast<std::size_t>(h->frameBytes);
    if (next == end) return h;
    // A frame that overruns end, or leaves one to three stray bytes after it, has nothing to
    // confirm it and is refused.
    if (next + 4 > end) return std::nullopt;
    auto n = ParseMp3FrameHeader(&b[next]);
    if (!n || !SameStream(*h, *n)) return std::nullopt;
    return h;
}

// The next confirmed frame at or after from, searching at most kSyncSearch bytes.
std::optional<std::size_t> FindFrame(std::span<const unsigned char> b, std::size_t from, std::size_t end,
                                     const Mp3FrameHeader* like) {
    // The limit bounds only where a candidate header may sit. The confirming frame may lie beyond
    // it, which is why ConfirmedFrame gets end instead.
    const std::size_t limit = std::min(end, from + kSyncSearch);
    for (std::size_t off = from; off + 4 <= limit; ++off) {
        // A header has to begin with 0xFF, so this skips nearly all bytes before the costlier
        // check.
        if (b[off] != 0xFF) continue;
        auto h = ConfirmedFrame(b, off, end);
        if (h && (!like || SameStream(*h, *like))) return off;
    }
    return std::nullopt;
}

// Frame count of an Xing/Info header (after the side information) or a VBRI header (32 bytes
// after the frame header) inside the first frame; 0 when there is none or it has no count.
std::int64_t TagFrameCount(std::span<const unsigned char> b, std::size_t off, const Mp3FrameHeader& h,
                           bool* isTagFrame) {
    *isTagFrame = false;
    const bool mono = h.channels == 1;
    // The size of the side information depends on version and channel count, and the Xing header
    // follows it. In an MPEG 1 stereo frame without a CRC it starts at 4 + 32 = 36 bytes into the
    // frame.
    const std::size_t side = h.version == Mp3Info::Version::Mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const std::size_t frameEnd = off + static_cast<std::size_t>(h.frameBytes);
    const std::size_t xing = off + 4 + (h.crc ? 2 : 0) + side;
    // Eight bytes cover the id and the flags. They must fit both the frame and the data.
    if (xing + 8 <= frameEnd && xing + 8 <= b.size() &&
        (std::memcmp(&b[xing], "Xing", 4) == 0 || std::memcmp(&b[xing], "Info", 4) == 0)) {
        *isTagFrame = true;
        const std::uint32_t flags = Be32(&b[xing + 4]);
        // Bit 0 of the flags says that a frame count follows them. Without it the frame still
        // counts as a tag frame, so the caller knows to leave it out of the audio.
        if ((flags & 1u) && xing + 12 <= frameEnd) return Be32(&b[xing + 8]);
        return 0;
    }
    const std::size_t vbri = off + 4 + 32;
    // The count is the last four of the 18 bytes checked, at offset 14 from the id.
    if (vbri + 18 <= frameEnd && vbri + 18 <= b.size() && std::memcmp(&b[vbri], "VBRI", 4) == 0) {
        *isTagFrame = true;
        return Be32(&b[vbri + 14]);
    }
    return 0;
}

// Complete frames of the stream like h from off to end, resynchronising over junk inside it.
std::int64_t CountFrames(std::span<const unsigned char> b, std::size_t off, std::size_t end, const Mp3FrameHeader& h) {
    std::int64_t frames = 0;
    // Inside the stream a single matching header is enough to step on; confirmation by a second
    // one is asked for only after the walk has lost its place.
    while (off + 4 <= end) {
        auto f = ParseMp3FrameHeader(&b[off]);
        if (!f || !SameStream(*f, h)) {
            // Starting one byte further on guarantees progress. The frame found is not counted
            // here but parsed again on the next pass. Junk longer than the search limit ends the
            // count.
            auto next = FindFrame(b, off + 1, end, &h);
            if (!next) break;
            off = *next;
            continue;
        }
        if (off + static_cast<std::size_t>(f->frameBytes) > end) break;  // cut-off last frame
        ++frames;
        off += static_cast<std::size_t>(f->frameBytes);
    }
    return frames;
}

}  // namespace

// Checks the 11 sync bits, then takes the fields apart by shifts; p must have four readable bytes.
// For example FF FB 90 00 is MPEG 1 Layer III, bitrate index 9 (128 kbit/s), 44100 Hz, two
// channels, no CRC and 417 bytes.
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    const int ver = (p[1] >> 3) & 3;    // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;  // 1: Layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    const int mode = p[3] >> 6;
    const int emphasis = p[3] & 3;
    // A free-format header (index 0) does not tell its frame length, so the next frame could not
    // be reached from it. Refusing index 3 for the rate also keeps the three-entry tables in
    // range, and frameBytes is above zero for whatever passes.
    if (ver == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || emphasis == 2)
        return std::nullopt;
    Mp3FrameHeader h{};
    h.version = ver == 3 ? Mp3Info::Version::Mpeg1 : ver == 2 ? Mp3Info::Version::Mpeg2 : Mp3Info::Version::Mpeg25;
    const bool mpeg1 = h.version == Mp3Info::Version::Mpeg1;
    h.bitrateKbps = mpeg1 ? kBitrateMpeg1[bitrateIndex] : kBitrateMpeg2[bitrateIndex];
    h.sampleRate = mpeg1 ? kRateMpeg1[rateIndex] : ver == 2 ? kRateMpeg2[rateIndex] : kRateMpeg25[rateIndex];
    // Mode 3 is the single-channel one; the other three modes all carry two channels.
    h.channels = mode == 3 ? 1 : 2;
    h.samplesPerFrame = mpeg1 ? 1152 : 576;
    // Bytes per frame: samples / 8 * bitrate / rate, plus the padding byte.
    h.frameBytes = (mpeg1 ? 144 : 72) * h.bitrateKbps * 1000 / h.sampleRate + padding;
    // The bit is inverted: 0 means that a two-byte CRC follows the header, which moves the Xing
    // header along by two.
    h.crc = (p[1] & 1) == 0;
    return h;
}

std::optional<Mp3Info> ReadMp3Info(std::span<const unsigned char> b, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Mp3Info> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::size_t start = 0;
    std::size_t end = b.size();
    if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {
        // Each size byte carries seven bits, so a set high bit means this is not a valid size.
        if ((b[6] | b[7] | b[8] | b[9]) & 0x80) return fail("broken ID3v2 tag size");
        // Seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. The size leaves out the ten-byte
        // tag header and the optional ten-byte footer, so the audio is looked for from 267, or
        // from 277 with a footer.
        const std::size_t tag = (std::size_t(b[6]) << 21) | (std::size_t(b[7]) << 14) | (std::size_t(b[8]) << 7) | b[9];
        start = 10 + tag + ((b[5] & 0x10) ? 10 : 0);
        if (start >= b.size()) return fail("ID3v2 tag runs to the end of the file, no audio");
    }
    // Taking the tag off the end matters to ConfirmedFrame, which accepts a last frame only if it
    // stops exactly at end.
    if (end >= start + 128 && std::memcmp(&b[end - 128], "TAG", 3) == 0) end -= 128;  // ID3v1

    auto first = FindFrame(b, start, end, nullptr);
    if (!first) return fail(b.empty() ? "empty file" : "not an MP3 file (no MPEG Layer III frames found)");
    // Dereferencing without a check is fine because FindFrame has already parsed this very header.
    const Mp3FrameHeader h = *ParseMp3FrameHeader(&b[*first]);

    Mp3Info info;
    info.version = h.version;
    info.sampleRate = h.sampleRate;
    info.channels = h.channels;
    info.samplesPerFrame = h.samplesPerFrame;
    info.firstBitrateKbps = h.bitrateKbps;
    info.firstFrameOffset = *first;

    bool tagFrame = false;
    const std::int64_t tagged = TagFrameCount(b, *first, h, &tagFrame);
    // A stored count is taken as it stands, without walking the stream; ReadWholeMp3Info is the
    // one that compares it with the frames present.
    if (tagged > 0) {
        info.frames = tagged;
        info.frameCountFromTag = true;
        return info;
    }
    // No count in a header: walk every frame.
    const std::int64_t frames =
        CountFrames(b, *first + (tagFrame ? static_cast<std::size_t>(h.frameBytes) : 0), end, h);
    // Happens, for instance, when the only frame is a tag frame without a count.
    if (frames == 0) return fail("not an MP3 file (no complete audio frame)");
    info.frames = frames;
    return info;
}

std::optional<Mp3Info> ReadWholeMp3Info(std::span<const unsigned char> b, std::string* error) {
    auto info = ReadMp3Info(b, error);
    // A count that came from walking the frames has no stated total to be compared with, so it is
    // returned as it is.
    if (!info || !info->frameCountFromTag) return info;
    // The header says how many frames follow it; fewer means the end is missing.
    const std::size_t end =
        b.size() >= 128 && std::memcmp(&b[b.size() - 128], "TAG", 3) == 0 ? b.size() - 128 : b.size();
    const Mp3FrameHeader h = *ParseMp3FrameHeader(&b[info->firstFrameOffset]);
    // The first frame holds the tag rather than audio, so counting starts behind it.
    const std::int64_t frames = CountFrames(b, info->firstFrameOffset + static_cast<std::size_t>(h.frameBytes), end, h);
    // Only a shortfall is an error; more frames than the header states are accepted.
    if (frames < info->frames) {
        if (error)
            *error =
                "MP3 stream cut short (" + std::to_string(frames) + " of " + std::to_string(info->frames) + " frames)";
        return std::nullopt;
    }
    return info;
}

// Walks the chunks, each a four-byte id, a four-byte size and a body. The format chunk has to come
// before the data chunk, because its block size turns data bytes into frames; other chunks are
// skipped.
std::optional<WavInfo> ReadWavInfo(std::span<const unsigned char> b, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<WavInfo> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
        return fail("not a WAV file");
    WavInfo w;
    int blockAlign = 0;
    bool haveFmt = false;
    std::size_t off = 12;
    while (off + 8 <= b.size()) {
        const std::uint32_t size = Le32(&b[off + 4]);
        const std::size_t body = off + 8;
        const std::size_t avail = b.size() - body;
        if (std::memcmp(&b[off], "fmt ", 4) == 0) {
            // Both the declared size and the bytes really left must cover the 16 bytes read below.
            if (size < 16 || avail < 16) return fail("WAV format chunk too short");
            const int tag = Le16(&b[body]);
            // 1 is PCM, 3 is IEEE float and 0xFFFE is the extensible form.
            if (tag != 1 && tag != 3 && tag != 0xFFFE)
                return fail("WAV data is compressed (format " + std::to_string(tag) + ")");
            w.channels = Le16(&b[body + 2]);
            w.sampleRate = static_cast<int>(Le32(&b[body + 4]));
            blockAlign = Le16(&b[body + 12]);
            w.bitsPerSample = Le16(&b[body + 14]);
            // A rate too large for an int turns negative in the cast and is caught here as well. A
            // block size of zero would divide by zero in the data branch.
            if (w.channels <= 0 || w.sampleRate <= 0 || blockAlign <= 0)
                return fail("WAV format chunk has zero channels, rate or block size");
            haveFmt = true;
        } else if (std::memcmp(&b[off], "data", 4) == 0) {
            if (!haveFmt) return fail("WAV data chunk before its format chunk");
            // A writer that never came back to fill in the size leaves it too large.
            const std::size_t bytes = std::min<std::size_t>(size, avail);
            // With 16-bit stereo a block is 4 bytes, so 176400 bytes are 44100 frames. An
            // incomplete last block is dropped.
            w.frames = static_cast<std::int64_t>(bytes / static_cast<std::size_t>(blockAlign));
            return w;
        }
        if (size > avail) break;
        // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        off = body + size + (size & 1);
    }
    return fail(haveFmt ? "WAV file has no data chunk" : "WAV file has no format chunk");
}

static std::optional<std::string> ReadAll(const std::filesystem::path& file, std::string* error) {
    auto bytes = ReadFile(file);
    if (!bytes && error) {
        // The error_code overload keeps exists from throwing; if the check itself fails, the file
        // is reported as not found.
        std::error_code ec;
        *error = file.string() + (std::filesystem::exists(file, ec) ? ": cannot be read" : ": file not found");
    }
    return bytes;
}

// Only a view: the string must outlive the span and stay unchanged while it is in use.
static std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// The first four bytes choose the parser. Data starting with RIFF is never retried as MP3, and
// everything else must pass as MP3.
std::optional<AudioFileInfo> ProbeAudioFile(const std::filesystem::path& file, std::string* error) {
    auto bytes = ReadAll(file, error);
    if (!bytes) return std::nullopt;
    std::string why;
    AudioFileInfo info;
    if (bytes->size() >= 4 && bytes->compare(0, 4, "RIFF") == 0) {
        auto w = ReadWavInfo(Bytes(*bytes), &why);
        if (w) {
            info.kind = AudioFileInfo::Kind::Wav;
            info.durationMs = w->durationMs();
            info.sampleRate = w->sampleRate;
            info.channels = w->channels;
            return info;
        }
    } else if (auto m = ReadMp3Info(Bytes(*bytes), &why)) {
        info.kind = AudioFileInfo::Kind::Mp3;
        info.durationMs = m->durationMs();
        info.sampleRate = m->sampleRate;
        info.channels = m->channels;
        return info;
    }
    // Both branches end up here on failure, with why filled in by the parser that ran.
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
}

// ReadAll already names the file in its own error, so the path is added only to the parser's
// reason.
std::optional<Mp3Info> ProbeMp3File(const std::filesystem::path& file, std::string* error) {
    auto bytes = ReadAll(file, error);
    if (!bytes) return std::nullopt;
    std::string why;
    auto m = ReadMp3Info(Bytes(*bytes), &why);
    if (!m && error) *error = file.string() + ": " + why;
    return m;
}

}  // namespace eng
