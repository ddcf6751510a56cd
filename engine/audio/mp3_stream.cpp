/*
 * Decodes an MP3 held in memory a piece at a time and hands it out in the output's sample format.
 * Open sets up a libmpg123 handle that pulls the compressed bytes through ReadIo and SeekIo, and
 * an SDL audio stream that converts what comes out. Read drives the rest: while the converter
 * holds too little it calls Decode, which moves one piece from the decoder into the converter.
 * Seek moves the decoder and empties the converter together. There is no lock here, so calls on
 * one stream must not overlap.
 */
#include "engine/audio/mp3_stream.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace eng {

namespace {

constexpr std::size_t kPieceBytes = 4608 * 2;  // two MPEG-1 stereo frames of 16-bit samples

}  // namespace

ssize_t Mp3Stream::ReadIo(void* h, void* dst, std::size_t n) {
    auto* io = static_cast<Io*>(h);
    const std::size_t left = io->bytes->size() - std::min(io->pos, io->bytes->size());
    const std::size_t take = std::min(n, left);
    std::memcpy(dst, io->bytes->data() + io->pos, take);
    io->pos += take;
    return static_cast<ssize_t>(take);
}

// A target equal to the size is accepted, since the end is a valid place to stand; a refused seek
// leaves pos as it was.
off_t Mp3Stream::SeekIo(void* h, off_t offset, int whence) {
    auto* io = static_cast<Io*>(h);
    const auto size = static_cast<off_t>(io->bytes->size());
    off_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<off_t>(io->pos);
    if (whence == SEEK_END) to += size;
    if (to < 0 || to > size) return -1;
    io->pos = static_cast<std::size_t>(to);
    return to;
}

std::unique_ptr<Mp3Stream> Mp3Stream::Open(Bytes mp3, const PcmFormat& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    // From here on a failed return destroys s, and the destructor frees whatever had been created
    // by then.
    std::unique_ptr<Mp3Stream> s(new Mp3Stream());
    s->mp3_ = std::move(mp3);
    s->out_ = out;
    int err = MPG123_OK;
    s->mh_ = mpg123_new(nullptr, &err);
    if (!s->mh_) return fail(std::string("no MP3 decoder: ") + mpg123_plain_strerror(err));
    mpg123_param(s->mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // 16-bit samples at the file's own rate and channels; SDL converts from there, as it does
    // for the clips SDL_mixer decodes.
    mpg123_format_none(s->mh_);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(s->mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // The decoder keeps the address of io_, and io_ points into the string mp3_ shares, so both
    // must live as long as the handle.
    s->io_.bytes = s->mp3_.get();
    int channels = 0, encoding = 0;
    // The reader has to be replaced before the handle is opened. The scan walks the whole file, so
    // the length below is counted rather than estimated.
    if (mpg123_replace_reader_handle(s->mh_, &Mp3Stream::ReadIo, &Mp3Stream::SeekIo, nullptr) != MPG123_OK ||
        mpg123_open_handle(s->mh_, &s->io_) != MPG123_OK || mpg123_scan(s->mh_) != MPG123_OK ||
        mpg123_getformat(s->mh_, &s->srcRate_, &channels, &encoding) != MPG123_OK || s->srcRate_ <= 0)
        return fail(std::string("cannot be decoded: ") + mpg123_strerror(s->mh_));
    const off_t length = mpg123_length(s->mh_);
    if (length <= 0) return fail("cannot be decoded: no audio frames");
    // Source samples become output frames: 96000 samples at 48000 Hz are 88200 frames at 44100 Hz.
    s->frames_ = static_cast<std::int64_t>(length) * out.rate / s->srcRate_;
    s->convert_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(s->srcRate_),
                                     out.format, static_cast<Uint8>(out.channels), out.rate);
    if (!s->convert_) return fail(std::string("cannot convert its samples: ") + SDL_GetError());
    s->piece_.resize(kPieceBytes);
    return s;
}

Mp3Stream::~Mp3Stream() {
    if (convert_) SDL_FreeAudioStream(convert_);
    if (mh_) {
        mpg123_close(mh_);
        mpg123_delete(mh_);
    }
}

// The frame is scaled back to the file's rate. Without the clear, samples converted before the
// jump would still be heard; resetting flushed_ lets a stream that had ended decode again.
void Mp3Stream::Seek(std::int64_t frame) {
    frame = std::clamp<std::int64_t>(frame, 0, frames_);
    mpg123_seek(mh_, static_cast<off_t>(frame * srcRate_ / out_.rate), SEEK_SET);
    SDL_AudioStreamClear(convert_);
    flushed_ = false;
}

// True means Read should look at the converter again. The call that flushes also returns true,
// because the flush releases samples the resampler was holding; the next call returns false.
bool Mp3Stream::Decode() {
    if (flushed_) return false;
    std::size_t done = 0;
    const int rc = mpg123_read(mh_, piece_.data(), piece_.size(), &done);
    if (done > 0) SDL_AudioStreamPut(convert_, piece_.data(), static_cast<int>(done));
    if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT || done > 0) return true;
    // The end (or a broken frame: what was decoded plays, then it ends).
    SDL_AudioStreamFlush(convert_);
    flushed_ = true;
    return true;
}

int Mp3Stream::Read(unsigned char* dst, int bytes) {
    const int frameBytes = out_.frameBytes();
    // Only whole frames are asked for: with 4-byte frames, a request for 4098 bytes becomes 4096.
    bytes -= bytes % frameBytes;
    int got = 0;
    while (got < bytes) {
        if (SDL_AudioStreamAvailable(convert_) < bytes - got && Decode()) continue;
        const int n = SDL_AudioStreamGet(convert_, dst + got, bytes - got);
        if (n <= 0) break;
        got += n;
    }
    return got - got % frameBytes;
}

}  // namespace eng
