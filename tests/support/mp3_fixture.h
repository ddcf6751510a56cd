#pragma once
// Small MPEG audio files for tests and benchmarks: valid frame headers (MPEG-1 Layer III,
// 128 kbit/s, 44.1 kHz, mono) with silent payload. Nothing decodes them; they only have to
// look like MP3 to the clip check.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

constexpr std::size_t kMp3FrameBytes = 417;

// About `bytes` bytes of frames (at least one frame).
inline std::string MakeMp3(std::size_t bytes) {
    std::string frame(kMp3FrameBytes, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\xC4';
    std::string out;
    const std::size_t frames = bytes / kMp3FrameBytes + 1;
    out.reserve(frames * kMp3FrameBytes);
    for (std::size_t i = 0; i < frames; ++i) out += frame;
    return out;
}

// The same frames after a first frame whose Info header counts them, as encoders write it:
// a copy cut short at a frame's end can be told from the whole file.
inline std::string MakeTaggedMp3(std::size_t bytes) {
    std::string frames = MakeMp3(bytes);
    const std::uint32_t count = static_cast<std::uint32_t>(frames.size() / kMp3FrameBytes);
    std::string tag = frames.substr(0, kMp3FrameBytes);
    // Mono MPEG 1: the header lies after 4 header and 17 side-information bytes.
    const char info[12] = {'I',
                           'n',
                           'f',
                           'o',
                           0,
                           0,
                           0,
                           1,
                           static_cast<char>(count >> 24),
                           static_cast<char>(count >> 16),
                           static_cast<char>(count >> 8),
                           static_cast<char>(count)};
    tag.replace(4 + 17, sizeof info, info, sizeof info);
    return tag + frames;
}

}  // namespace testing_support
