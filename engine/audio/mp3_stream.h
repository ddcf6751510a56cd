#pragma once
// An MP3 clip decoded as it plays: the file's bytes stay compressed in memory (a minute of
// menu music is about 1 MB this way, 10 MB decoded) and each playing voice decodes its own
// position with libmpg123, converted to the output's format by SDL. The samples are those
// SDL_mixer decodes for the same file.
#include <SDL_audio.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct mpg123_handle_struct mpg123_handle;

namespace eng {

// What the output plays: SDL sample format, channels, rate.
struct PcmFormat {
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 2;
    int rate = 44100;
    int frameBytes() const { return channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8); }
};

class Mp3Stream {
public:
    using Bytes = std::shared_ptr<const std::string>;
    // Opens the stream over the file's bytes; null with a reason when they cannot be decoded.
    static std::unique_ptr<Mp3Stream> Open(Bytes mp3, const PcmFormat& out, std::string* error);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // The whole clip in output frames (gapless: the encoder's delay and padding left out). At
    // another rate than the file's, the resampler may end a few milliseconds short of it.
    std::int64_t frames() const { return frames_; }
    // Moves to this output frame (clamped to the clip).
    void Seek(std::int64_t frame);
    // Writes up to bytes of output (whole frames); fewer only at the clip's end.
    int Read(unsigned char* dst, int bytes);

private:
    Mp3Stream() = default;
    bool Decode();  // one more piece into the converter; false at the end

    // What libmpg123 reads through (the bytes in memory, so it can seek to a sample).
    struct Io {
        const std::string* bytes = nullptr;
        std::size_t pos = 0;
    };
    static ssize_t ReadIo(void* io, void* dst, std::size_t n);
    static off_t SeekIo(void* io, off_t offset, int whence);

    Bytes mp3_;
    Io io_;
    mpg123_handle* mh_ = nullptr;
    SDL_AudioStream* convert_ = nullptr;
    PcmFormat out_;
    long srcRate_ = 0;
    std::int64_t frames_ = 0;
    bool flushed_ = false;
    std::vector<unsigned char> piece_;
};

}  // namespace eng
