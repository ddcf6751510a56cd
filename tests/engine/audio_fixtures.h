#pragma once
// Sound files made by the tests themselves: MP3 through libmp3lame, WAV by hand, and MPEG
// frames with chosen headers.
#include <filesystem>
#include <string>

namespace audio_fixtures {

struct Mp3Options {
    double seconds = 1.0;
    int sampleRate = 44100;
    int channels = 1;
    int kbps = 64;
    bool infoTag = true;  // the encoder's Xing/Info frame with the frame count
};
// A sine tone encoded as MP3.
std::string EncodeMp3(const Mp3Options& o = {});

// A 16-bit PCM WAV of silence.
std::string MakeWav(double seconds, int sampleRate = 44100, int channels = 1);

// frames MPEG Layer III frames with these header bytes (no CRC), bodies zeroed.
std::string CraftFrames(unsigned char b1, unsigned char b2, unsigned char b3, int frames);

void WriteFile(const std::filesystem::path& p, const std::string& bytes);

}  // namespace audio_fixtures
