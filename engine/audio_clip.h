#pragma once
// An MPEG audio file read as a clip: checked frame by frame, so a file that is not MPEG audio
// (an error page, a cut-off download) is refused instead of reaching the audio backend.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

struct AudioClip {
    std::filesystem::path path;
    double lengthMs = 0;
    int sampleRate = 0;
    int channels = 0;
    std::size_t frames = 0;
};

// Clip facts of MPEG audio bytes (an ID3v2 tag first is allowed); nullptr with a reason when
// the bytes hold no run of valid frames.
std::shared_ptr<AudioClip> ParseMpegAudio(std::string_view bytes, std::string* error = nullptr);

// Reads and checks a file; nullptr with a reason when it is missing, empty or not MPEG audio.
std::shared_ptr<AudioClip> LoadMpegClip(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace eng
