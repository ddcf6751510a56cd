#pragma once
// Small MPEG audio files for tests and benchmarks: valid frame headers (MPEG-1 Layer III,
// 128 kbit/s, 44.1 kHz, mono) with silent payload. Nothing decodes them; they only have to
// look like MP3 to the clip check.
#include <cstddef>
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

}  // namespace testing_support
