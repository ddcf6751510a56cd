#pragma once
// Reading what an audio file holds without decoding it: MPEG Layer III streams (songs,
// previews) by their frame headers, and PCM WAV files (short sounds) by their chunks. The
// null backend takes its durations from here, and every backend refuses a song that is not
// an MP3 stream before handing it to a decoder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace eng {

struct Mp3Info {
    enum class Version { Mpeg1, Mpeg2, Mpeg25 };
    Version version = Version::Mpeg1;
    int sampleRate = 0;                // Hz
    int channels = 0;                  // 1 or 2
    int samplesPerFrame = 0;           // 1152 (MPEG 1) or 576 (MPEG 2 and 2.5)
    int firstBitrateKbps = 0;          // of the first audio frame
    std::int64_t frames = 0;           // audio frames (an Xing/Info/VBRI frame is not one)
    bool frameCountFromTag = false;    // frames read from an Xing/Info/VBRI header
    std::size_t firstFrameOffset = 0;  // bytes before the first frame (ID3v2 tag, junk)

    double durationMs() const {
        return sampleRate > 0 ? static_cast<double>(frames) * samplesPerFrame * 1000.0 / sampleRate : 0;
    }
};

// One parsed MPEG audio frame header (Layer III only).
struct Mp3FrameHeader {
    Mp3Info::Version version;
    int bitrateKbps;
    int sampleRate;
    int channels;
    int samplesPerFrame;
    int frameBytes;  // whole frame, header included
    bool crc;
};

// The header at p (4 bytes), or nullopt when these bytes are not a Layer III frame header
// (free-format and reserved values are refused).
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(const unsigned char* p);

// Parses a whole MP3 stream. nullopt with a reason (without the file name) when the bytes are
// not an MPEG Layer III stream.
std::optional<Mp3Info> ReadMp3Info(std::span<const unsigned char> bytes, std::string* error);
// The same, and the stream must be whole: when its header counts the frames, they must all be
// there (a download cut off at a frame's end still parses, but misses its end).
std::optional<Mp3Info> ReadWholeMp3Info(std::span<const unsigned char> bytes, std::string* error);

struct WavInfo {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::int64_t frames = 0;
    double durationMs() const { return sampleRate > 0 ? frames * 1000.0 / sampleRate : 0; }
};

// Parses a RIFF/WAVE file's "fmt " and "data" chunks (PCM or IEEE float).
std::optional<WavInfo> ReadWavInfo(std::span<const unsigned char> bytes, std::string* error);

// What kind of clip a file is and how long it lasts: MP3 or WAV, by content not by name.
struct AudioFileInfo {
    enum class Kind { Mp3, Wav };
    Kind kind = Kind::Mp3;
    double durationMs = 0;
    int sampleRate = 0;
    int channels = 0;
};
// Reads and parses the file; nullopt with an error naming the file.
std::optional<AudioFileInfo> ProbeAudioFile(const std::filesystem::path& file, std::string* error);
// The same for an MP3 song: anything else is refused.
std::optional<Mp3Info> ProbeMp3File(const std::filesystem::path& file, std::string* error);

}  // namespace eng
