/*
 * Plays songs through SDL_mixer's single music stream and clips through its channels. PostMix runs
 * on the audio thread and counts the music frames handed over, with the time of each buffer, under
 * counterMutex_; position queries combine that count with the performance counter and smooth it
 * through the song's PositionClock. WAV-like clips are decoded whole, while MP3 clips are decoded
 * during the mix by an effect laid over a looping silent chunk. Update must be called regularly:
 * it applies volume and mute to playing sources, stops streams that have ended and notices when
 * the song is over.
 */
#include "engine/audio/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio.h"
#include "engine/audio/audio_file.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace eng {

namespace {

constexpr int kRequestedRate = 44100;
constexpr int kBufferFrames = 1024;
constexpr int kSourceChannels = 8;  // reserved for sources playing with Play
constexpr int kStartChannels = 32;
// FreeChannel doubles the pool up to this: 32, 64, 128, 256.
constexpr int kMaxChannels = 256;

constexpr int kSilenceFrames = 2048;  // the chunk a streamed voice's channel loops

// A decoded chunk, or an MP3 clip's bytes (decoded as it plays).
class SdlClip final : public AudioClip {
public:
    // One of chunk_ and mp3_ is set, depending on the constructor. The chunk is owned by the clip,
    // whereas the MP3 bytes are shared with the streams decoding them and go with the last user.
    SdlClip(std::string name, double lengthMs, Mix_Chunk* chunk)
        : AudioClip(std::move(name), lengthMs), chunk_(chunk) {}
    SdlClip(std::string name, double lengthMs, Mp3Stream::Bytes mp3)
        : AudioClip(std::move(name), lengthMs), mp3_(std::move(mp3)) {}
    ~SdlClip() override {
        if (chunk_) Mix_FreeChunk(chunk_);
    }
    Mix_Chunk* chunk() const { return chunk_; }
    const Mp3Stream::Bytes& mp3() const { return mp3_; }

private:
    Mix_Chunk* chunk_ = nullptr;
    Mp3Stream::Bytes mp3_;
};

// The cast turns away a null pointer and clips made by another backend, such as the null player's,
// which hold nothing this output can play.
const SdlClip* SdlClipOf(const std::shared_ptr<AudioClip>& c) {
    const auto* s = dynamic_cast<const SdlClip*>(c.get());
    return s && (s->chunk() || s->mp3()) ? s : nullptr;
}

double Seconds(std::uint64_t counter) {
    return static_cast<double>(counter) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

// Each step that fails undoes the ones before it. The reason is copied before Mix_Quit and
// SDL_QuitSubSystem run, so their work cannot replace the error text.
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("cannot start SDL audio: ") + SDL_GetError());
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        const std::string why = std::string("SDL_mixer has no MP3 decoder: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    // The device may choose its own rate and channel count but not the sample format, so samples
    // stay signed 16-bit. StreamEffect depends on that when it fills with zeros.
    if (Mix_OpenAudioDevice(kRequestedRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        const std::string why = std::string("cannot open audio output: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // What was really opened can differ from the request, so the frame size, positions and clip
    // lengths are all based on these values.
    Mix_QuerySpec(&freq, &format, &channels);
    b->rate_ = freq > 0 ? freq : kRequestedRate;
    b->frameBytes_ = std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
    b->out_ = PcmFormat{format, std::max(1, channels), b->rate_};
    b->silence_.assign(static_cast<std::size_t>(kSilenceFrames * b->frameBytes_), 0);
    b->channels_ = Mix_AllocateChannels(kStartChannels);
    // Channels 0 to 7 are handed out through channelOwner_; FreeChannel searches from 8 upwards,
    // so one-shots do not take them.
    Mix_ReserveChannels(kSourceChannels);
    b->channelOwner_.assign(kSourceChannels, nullptr);
    // The callback holds a raw pointer to this object, which is why the destructor unregisters it
    // before anything else.
    Mix_SetPostMix(&SdlAudioBackend::PostMix, b.get());
    return b;
}

// The order matters: first the callback is detached, then channels and music are halted, so the
// audio thread no longer reads the voices, streams and silence buffer that are destroyed after
// this body. The songs are freed while the mixer is still open.
SdlAudioBackend::~SdlAudioBackend() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [h, s] : songs_) Mix_FreeMusic(s.music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::PostMix(void* self, unsigned char*, int len) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    // With 4-byte frames, a 4096-byte buffer is 1024 frames.
    const int frames = len / b->frameBytes_;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // The device lock is held for the whole mix, so this is the state the buffer was mixed in.
    const bool music = Mix_PlayingMusic() && !Mix_PausedMusic();
    std::int64_t total;
    CallbackProbe probe;
    void* user;
    {
        std::lock_guard lock(b->counterMutex_);
        // Buffers mixed while the music is stopped or paused are not counted, so the total stands
        // for song position rather than device time. seq tells readers that a new music buffer has
        // arrived.
        if (music) {
            b->counter_.frames += frames;
            b->counter_.counter = now;
            b->counter_.lastFrames = frames;
            ++b->counter_.seq;
        }
        total = b->counter_.frames;
        probe = b->probe_;
        user = b->probeUser_;
    }
    // Called after the lock is released, so a probe that calls Snapshot does not deadlock.
    if (probe) probe(user, now, total, frames, music);
}

// Copies the fields under one lock, so the frame total and its time stamp belong to the same
// buffer.
SdlAudioBackend::Counter SdlAudioBackend::Snapshot() const {
    std::lock_guard lock(counterMutex_);
    return counter_;
}

void SdlAudioBackend::SetCallbackProbe(CallbackProbe probe, void* user) {
    std::lock_guard lock(counterMutex_);
    probe_ = probe;
    probeUser_ = user;
}

// Rounds to SDL_mixer's 0 to 128 scale: 0.25 gives 32, and anything above 1 gives 128.
int SdlAudioBackend::MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

bool SdlAudioBackend::OpenMusic(MusicHandle h, const std::filesystem::path& file, std::string* error) {
    // Our own check first: SDL_mixer goes by the file name and may take any bytes for MP3.
    auto info = ProbeMp3File(file, error);
    if (!info) return false;
    Mix_Music* m = Mix_LoadMUS(file.c_str());
    if (!m) {
        if (error) *error = file.string() + ": cannot be decoded: " + Mix_GetError();
        return false;
    }
    Song s;
    s.music = m;
    const double decoded = Mix_MusicDuration(m);
    // The decoder's duration is preferred; the probed one stands in when the decoder reports none.
    s.durationMs = decoded > 0 ? decoded * 1000.0 : info->durationMs();
    songs_[h] = s;
    return true;
}

// Mix_PlayingMusic stays true for paused music, so a pause is not mistaken for the end. Songs
// other than the current one are skipped, because the mixer's state says nothing about them.
void SdlAudioBackend::CheckEnded(MusicHandle h, Song& s) {
    if (h != current_ || !s.playing || Mix_PlayingMusic()) return;
    s.playing = false;
    s.ended = true;
}

void SdlAudioBackend::SeekMusic(MusicHandle h, double ms) {
    auto it = songs_.find(h);
    if (it == songs_.end()) return;
    Song& s = it->second;
    // Remembered before the flag is cleared; with playing still set, the PlayMusic call below
    // would return at once.
    const bool wasPlaying = s.playing;
    if (h == current_) {
        Mix_HaltMusic();
        current_ = 0;  // started afresh at the new place by PlayMusic
    }
    s.playing = false;
    s.ended = false;
    // At 44100 Hz, 1500 ms is frame 66150. A negative position counts as 0.
    s.frames = static_cast<std::int64_t>(std::max(0.0, ms) * rate_ / 1000.0);
    s.clock.Reset(std::max(0.0, ms));
    if (wasPlaying) PlayMusic(h);
}

// Either resumes the mixer's paused song or starts one at its saved frame. CheckEnded comes first,
// so a song that has just run out is restarted instead of being taken as still playing.
void SdlAudioBackend::PlayMusic(MusicHandle h) {
    auto it = songs_.find(h);
    if (it == songs_.end()) return;
    Song& s = it->second;
    CheckEnded(h, s);
    if (s.playing) return;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (h == current_ && !s.ended && Mix_PausedMusic()) {
        Mix_ResumeMusic();
    } else {
        // While a song is current its progress is in counter_ and s.frames is out of date, so it
        // is fetched before the counter is overwritten below.
        if (h == current_) s.frames = Snapshot().frames;
        if (s.ended) {
            s.frames = 0;
            s.clock.Reset(0);
            s.ended = false;
        }
        // The song being replaced saves its place in the same way, so that playing it later
        // continues from there.
        if (current_ != 0 && current_ != h) {
            auto cur = songs_.find(current_);
            if (cur != songs_.end()) {
                cur->second.frames = Snapshot().frames;
                cur->second.playing = false;
            }
        }
        // Halting comes before the counter is set; otherwise a buffer of the old song could add
        // its frames to the new song's total.
        Mix_HaltMusic();
        {
            std::lock_guard lock(counterMutex_);
            counter_.frames = s.frames;
            // No buffer of this start exists yet, so the heard position begins exactly at
            // s.frames.
            counter_.lastFrames = 0;
            counter_.counter = now;
        }
        Mix_VolumeMusic(MixVolume(s.volume));
        // Starting at a position in one call, so no buffer is mixed from the start first.
        const int rc = s.frames > 0 ? Mix_FadeInMusicPos(s.music, 0, 0, static_cast<double>(s.frames) / rate_)
                                    : Mix_PlayMusic(s.music, 0);
        current_ = h;
        if (rc != 0) {
            Log::Warning(std::string("music does not start: ") + Mix_GetError());
            return;
        }
    }
    s.playing = true;
    s.anchored = false;
    // The position does not advance until seq moves past this value, which covers the delay
    // between the request and the first buffer.
    s.seqAtStart = Snapshot().seq;
    s.clock.Mark(Seconds(now));
}

void SdlAudioBackend::PauseMusic(MusicHandle h) {
    auto it = songs_.find(h);
    if (it == songs_.end()) return;
    Song& s = it->second;
    // A song that has already finished is marked as ended here and not as paused, so the next
    // PlayMusic starts it from the beginning.
    CheckEnded(h, s);
    if (!s.playing) return;
    if (h == current_) Mix_PauseMusic();
    s.playing = false;
    s.clock.Mark(Seconds(SDL_GetPerformanceCounter()));
}

void SdlAudioBackend::ReleaseMusic(MusicHandle h) {
    auto it = songs_.find(h);
    if (it == songs_.end()) return;
    // The mixer has to let go of the music before it is freed, and clearing current_ keeps later
    // calls from treating the released handle as the song on the output.
    if (h == current_) {
        Mix_HaltMusic();
        current_ = 0;
    }
    Mix_FreeMusic(it->second.music);
    songs_.erase(it);
}

double SdlAudioBackend::MusicDurationMs(MusicHandle h) const {
    auto it = songs_.find(h);
    return it == songs_.end() ? 0 : it->second.durationMs;
}

double SdlAudioBackend::MusicPositionMs(MusicHandle h) { return MusicPositionMsAt(h, SDL_GetPerformanceCounter()); }

// The last buffer is taken as being heard from its time stamp onwards. With 44100 frames handed
// over, 1024 of them last, and 10 ms gone since, the estimate is 43076 + 441 = 43517 frames, or
// about 987 ms; the ceiling is 1000 ms. An ended song reports its duration, and one that is not
// current reports its clock's last value.
double SdlAudioBackend::MusicPositionMsAt(MusicHandle h, std::uint64_t now) {
    auto it = songs_.find(h);
    if (it == songs_.end()) return 0;
    Song& s = it->second;
    CheckEnded(h, s);
    if (s.ended) return s.durationMs;
    if (h != current_) return s.clock.value();
    const Counter c = Snapshot();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // The callback may have stamped a buffer after now was taken; the unsigned subtraction would
    // then wrap to a huge number, so such a case counts as 0.
    const double sinceBuffer = now > c.counter ? static_cast<double>(now - c.counter) / freq : 0.0;
    const double intoBuffer = sinceBuffer * rate_;
    const double heardFrames =
        static_cast<double>(c.frames - c.lastFrames) + std::min(intoBuffer, static_cast<double>(c.lastFrames));
    const bool advancing = s.playing && c.seq != s.seqAtStart;
    if (advancing && !s.anchored) {
        // Nothing was heard between the play request and the first buffer.
        s.clock.Mark(static_cast<double>(c.counter) / freq);
        s.anchored = true;
    }
    // Nothing beyond the frames handed over can have been heard: when the next buffer is late
    // the clock waits at their end instead of running on.
    const double ms = s.clock.Update(static_cast<double>(now) / freq, heardFrames * 1000.0 / rate_, advancing,
                                     static_cast<double>(c.frames) * 1000.0 / rate_);
    return std::min(ms, s.durationMs);
}

bool SdlAudioBackend::MusicPlaying(MusicHandle h) const {
    auto it = songs_.find(h);
    return it != songs_.end() && it->second.playing && h == current_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioBackend::SetMusicVolume(MusicHandle h, float volume) {
    auto it = songs_.find(h);
    if (it == songs_.end()) return;
    // Kept for every song, but passed on for the current one alone, since the mixer has a single
    // music volume. PlayMusic applies the stored value at a fresh start.
    it->second.volume = volume;
    if (h == current_) Mix_VolumeMusic(MixVolume(volume));
}

std::shared_ptr<AudioClip> SdlAudioBackend::LoadClip(const std::filesystem::path& file, std::string name,
                                                     std::string* error) {
    const auto info = ProbeAudioFile(file, error);
    if (!info) return nullptr;
    if (info->kind == AudioFileInfo::Kind::Mp3) {
        // Kept compressed; its length is what the decoder gives, as a decoded chunk's would be.
        auto bytes = ReadFile(file);
        if (!bytes) {
            if (error) *error = file.string() + ": cannot be read";
            return nullptr;
        }
        auto mp3 = std::make_shared<const std::string>(std::move(*bytes));
        std::string why;
        // Opened just to prove that the file decodes and to measure it, then dropped. Each play
        // opens a stream of its own over the same bytes.
        const auto stream = Mp3Stream::Open(mp3, out_, &why);
        if (!stream) {
            if (error) *error = file.string() + ": " + why;
            return nullptr;
        }
        return std::make_shared<SdlClip>(std::move(name), static_cast<double>(stream->frames()) * 1000.0 / rate_,
                                         std::move(mp3));
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
        if (error) *error = file.string() + ": cannot be decoded: " + Mix_GetError();
        return nullptr;
    }
    // The mixer has already converted the chunk to the output format, so at 4 bytes a frame and
    // 44100 Hz, 176400 bytes last 1000 ms.
    const double ms = static_cast<double>(chunk->alen) / frameBytes_ * 1000.0 / rate_;
    return std::make_shared<SdlClip>(std::move(name), ms, chunk);
}

// Takes the first idle channel past the reserved ones, then grows the pool. After growing, the old
// count is the index of the first new channel. Returns -1 at the maximum or when no channel was
// added.
int SdlAudioBackend::FreeChannel() {
    for (int ch = kSourceChannels; ch < channels_; ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (channels_ >= kMaxChannels) return -1;
    const int first = channels_;
    channels_ = Mix_AllocateChannels(std::min(kMaxChannels, channels_ * 2));
    return first < channels_ ? first : -1;
}

void SdlAudioBackend::SourcePlay(AudioSource& s, double fromMs) {
    const SdlClip* clip = SdlClipOf(s.clip);
    if (!clip) {
        if (s.clip) Log::Warning("audio clip " + s.clip->name() + " was not loaded for this output");
        SourceStop(s);
        return;
    }
    Voice& v = voices_[&s];
    // A reserved channel stays with its source between plays, until SourceForget gives it back.
    if (v.channel < 0) {
        auto free = std::find(channelOwner_.begin(), channelOwner_.end(), nullptr);
        if (free != channelOwner_.end()) {
            *free = &s;
            v.channel = static_cast<int>(free - channelOwner_.begin());
        }
    }
    // More sources than reserved channels share the free ones.
    const int ch = v.channel >= 0 ? v.channel : FreeChannel();
    if (ch < 0) return;
    if (v.channel < 0 || v.channel >= kSourceChannels) v.channel = ch;
    const double lengthMs = s.clip->lengthMs();
    const double from = std::clamp(fromMs, 0.0, lengthMs);
    std::unique_ptr<Mix_Chunk> part;
    std::unique_ptr<StreamVoice> stream;
    Mix_Chunk* play = clip->chunk();
    Mix_Volume(ch, s.mute ? 0 : MixVolume(s.volume));
    if (!play) {
        stream = PlayStream(ch, *clip, static_cast<std::int64_t>(from * rate_ / 1000.0), s.loop);
        play = stream ? stream->chunk : nullptr;
    } else {
        if (from > 0) {
            // Cutting to whole frames before multiplying keeps the offset on a frame boundary: 500
            // ms is 22050 frames, or 88200 bytes at 4 each. The part borrows the clip's samples,
            // which v.clip keeps alive.
            const Uint32 offset = std::min<Uint32>(
                play->alen, static_cast<Uint32>(from * rate_ / 1000.0) * static_cast<Uint32>(frameBytes_));
            part = std::make_unique<Mix_Chunk>(Mix_Chunk{0, play->abuf + offset, play->alen - offset, play->volume});
            play = part.get();
        }
        Mix_PlayChannel(ch, play, s.loop ? -1 : 0);
    }
    // What the channel played was replaced (its effects with it); only then may the old part
    // or stream go.
    v.clip = s.clip;
    // Later calls compare this with Mix_GetChunk to tell whether the channel still carries this
    // voice. It is null when a stream could not be started.
    v.playing = play;
    v.part = std::move(part);
    v.stream = std::move(stream);
    v.startMs = from;
    v.startCounter = SDL_GetPerformanceCounter();
    v.pausedAtMs = -1;
    v.loop = s.loop;
}

void SdlAudioBackend::SourceStop(AudioSource& s) {
    auto it = voices_.find(&s);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    // Another sound may have taken the channel since, and must not be cut off. The halt comes
    // before the resets because the mixer reads the part or stream until then.
    if (v.channel >= 0 && v.playing && Mix_GetChunk(v.channel) == v.playing) Mix_HaltChannel(v.channel);
    v.playing = nullptr;
    v.part.reset();
    v.stream.reset();
    v.clip.reset();
}

void SdlAudioBackend::SourcePause(AudioSource& s, bool paused) {
    auto it = voices_.find(&s);
    if (it == voices_.end() || it->second.channel < 0 || !it->second.playing) return;
    Voice& v = it->second;
    if (Mix_GetChunk(v.channel) != v.playing) return;
    if (paused && v.pausedAtMs < 0) {
        // The position is read while the voice still counts as running; afterwards VoiceMs returns
        // this stored value. Resuming takes it as the new start, so the pause itself is not
        // counted.
        v.pausedAtMs = VoiceMs(v);
        Mix_Pause(v.channel);
    } else if (!paused && v.pausedAtMs >= 0) {
        v.startMs = v.pausedAtMs;
        v.startCounter = SDL_GetPerformanceCounter();
        v.pausedAtMs = -1;
        Mix_Resume(v.channel);
    }
}

bool SdlAudioBackend::SourcePlaying(const AudioSource& s) const {
    auto it = voices_.find(const_cast<AudioSource*>(&s));
    if (it == voices_.end() || it->second.channel < 0 || !it->second.playing) return false;
    const int ch = it->second.channel;
    // The silent chunk under a stream loops endlessly, so the channel alone would go on reporting
    // that it plays.
    if (it->second.stream && it->second.stream->ended) return false;
    return Mix_Playing(ch) && !Mix_Paused(ch) && Mix_GetChunk(ch) == it->second.playing;
}

// Worked out from the time since the start, not from mixed frames: a voice started at 200 ms reads
// 500 ms after 300 ms. A missing or zero-length clip reads 0.
double SdlAudioBackend::VoiceMs(const Voice& v) const {
    if (v.pausedAtMs >= 0) return v.pausedAtMs;
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - v.startCounter) * 1000.0 /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    const double length = v.clip ? v.clip->lengthMs() : 0;
    if (length <= 0) return 0;
    const double ms = v.startMs + elapsed;
    // A looping part repeats from where it started.
    if (v.loop && ms > length) return v.startMs + std::fmod(ms - v.startMs, std::max(1.0, length - v.startMs));
    return std::min(ms, length);
}

double SdlAudioBackend::SourceTimeMs(const AudioSource& s) const {
    auto it = voices_.find(const_cast<AudioSource*>(&s));
    if (it == voices_.end() || !it->second.playing) return 0;
    return VoiceMs(it->second);
}

void SdlAudioBackend::SourcePlayOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    const SdlClip* c = SdlClipOf(clip);
    if (!c || s.mute) return;
    const int ch = FreeChannel();
    if (ch < 0) return;  // every channel busy: the sound is dropped
    // The volume is set once at the start. One-shots are not entered in voices_, so Update does
    // not adjust them and SourceStop does not stop them.
    Mix_Volume(ch, MixVolume(s.volume * volumeScale));
    if (c->chunk()) {
        Mix_PlayChannel(ch, c->chunk(), 0);
    } else if (auto v = PlayStream(ch, *c, 0, false)) {
        // The effect reads the stream through a raw pointer, so it is kept here until Update sees
        // that its channel is done with it.
        streamedShots_.emplace_back(ch, std::move(v));
    }
}

// Has to run before the source is destroyed: voices_ and channelOwner_ hold its address, and
// Update reads volume and mute through it.
void SdlAudioBackend::SourceForget(AudioSource& s) {
    SourceStop(s);
    std::replace(channelOwner_.begin(), channelOwner_.end(), &s, static_cast<AudioSource*>(nullptr));
    voices_.erase(&s);
}

// Frees just the chunk header made in PlayStream; its samples belong to silence_.
SdlAudioBackend::StreamVoice::~StreamVoice() { delete chunk; }

// Runs during the mix and overwrites the channel's silence with decoded samples.
void SdlAudioBackend::StreamEffect(int, void* stream, int len, void* voice) {
    auto* v = static_cast<StreamVoice*>(voice);
    auto* out = static_cast<unsigned char*>(stream);
    int got = v->ended ? 0 : v->stream->Read(out, len);
    // A clip shorter than the buffer can go round several times: with 4096 bytes wanted and 1000
    // left, it rewinds and reads up to 3096 more. A rewind that yields nothing ends the loop, so
    // it cannot spin.
    while (got < len && v->loop) {
        v->stream->Seek(0);
        const int more = v->stream->Read(out + got, len - got);
        if (more <= 0) break;
        got += more;
    }
    if (got < len) {
        std::memset(out + got, 0, static_cast<std::size_t>(len - got));  // signed 16-bit: silence is 0
        // The end is only flagged here; stopping the channel is left to Update.
        if (!v->loop) v->ended = true;
    }
}

std::unique_ptr<SdlAudioBackend::StreamVoice> SdlAudioBackend::PlayStream(int ch, const AudioClip& clip,
                                                                          std::int64_t frame, bool loop) {
    const auto& c = static_cast<const SdlClip&>(clip);
    std::string why;
    auto stream = Mp3Stream::Open(c.mp3(), out_, &why);
    if (!stream) {
        Log::Warning("audio clip " + clip.name() + " " + why);
        return nullptr;
    }
    // Done before the effect is registered, while the audio thread cannot be using the stream.
    stream->Seek(frame);
    auto v = std::make_unique<StreamVoice>();
    v->stream = std::move(stream);
    v->loop = loop;
    // The leading 0 marks the samples as not owned by the chunk. It is played with endless loops,
    // so the channel stays active for as long as the effect has something to deliver.
    v->chunk = new Mix_Chunk{0, silence_.data(), static_cast<Uint32>(silence_.size()), MIX_MAX_VOLUME};
    // The effect goes on a stopped channel (playing a chunk clears a playing channel's
    // effects), so the first buffer mixed is already the clip's.
    Mix_HaltChannel(ch);
    Mix_UnregisterAllEffects(ch);
    if (Mix_RegisterEffect(ch, &SdlAudioBackend::StreamEffect, nullptr, v.get()) == 0 ||
        Mix_PlayChannel(ch, v->chunk, -1) < 0) {
        Log::Warning("audio clip " + clip.name() + " does not start: " + Mix_GetError());
        // The voice is destroyed on return, so the effect pointing at it must be removed first.
        Mix_UnregisterAllEffects(ch);
        return nullptr;
    }
    return v;
}

// Halts the channel only while it still carries this stream's chunk; the voice object itself is
// left to the caller.
void SdlAudioBackend::StopStream(int ch, std::unique_ptr<StreamVoice>& v) {
    if (v && ch >= 0 && Mix_GetChunk(ch) == v->chunk && Mix_Playing(ch)) Mix_HaltChannel(ch);
}

void SdlAudioBackend::Update() {
    // Volume and mute take effect while a source plays.
    for (auto& [src, v] : voices_) {
        if (v.channel >= 0 && v.playing && Mix_GetChunk(v.channel) == v.playing)
            Mix_Volume(v.channel, src->mute ? 0 : MixVolume(src->volume));
        // A streamed clip at its end stops its channel; the voice stays as a played-out chunk does.
        if (v.stream && v.stream->ended) StopStream(v.channel, v.stream);
    }
    // An ended shot's channel is halted first, so the check below finds it idle and the stream is
    // freed after the mixer has stopped using it. A channel that now plays another chunk also
    // releases its old shot.
    std::erase_if(streamedShots_, [](auto& shot) {
        if (shot.second->ended) StopStream(shot.first, shot.second);
        return !Mix_Playing(shot.first) || Mix_GetChunk(shot.first) != shot.second->chunk;
    });
    // Lets the end of the song be recorded even when nobody asks for its position.
    if (current_ != 0)
        if (auto it = songs_.find(current_); it != songs_.end()) CheckEnded(current_, it->second);
}

}  // namespace eng
