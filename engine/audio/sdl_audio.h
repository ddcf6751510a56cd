#pragma once
// The SDL_mixer backend: songs stream from MP3 through SDL_mixer's music slot; clips play on
// mixer channels (one reserved channel per source that plays with Play, free channels for
// one-shots). Short sounds (WAV) are decoded into chunks; MP3 clips (menu music, previews)
// stay compressed and are decoded as they play, by an effect on a channel that plays silence.
//
// Song position. SDL_mixer's own music position is the decoder's, which runs ahead of what
// is heard by everything queued behind it. We count instead: a post-mix hook runs on the
// audio thread after each buffer is mixed and adds the buffer's frames to the song's count
// while the music slot is playing (the hook runs under the device lock, so the mixer's
// play/pause state it reads is the one that buffer was mixed with). A buffer handed over at
// time t starts to be heard then and is played out over the next buffer period, so the heard
// position at time T is: frames counted - frames of the last buffer + (T - t) x rate, capped
// at the frames counted. Anything the device adds beyond SDL's own buffer is what the
// audioOffsetMs setting is for. PositionClock then makes that estimate move smoothly with the
// frame clock (no step backwards, corrections of at most 2 ms, never past the frames counted).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mp3_stream.h"
#include "engine/audio/position_clock.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace eng {

class SdlAudioBackend : public AudioBackend {
public:
    // Opens the default output device (SDL_AUDIODRIVER picks the driver); null with a
    // reason when SDL audio cannot start or has no MP3 decoder.
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
    ~SdlAudioBackend() override;
    const char* name() const override { return "sdl"; }

    bool OpenMusic(MusicHandle h, const std::filesystem::path& file, std::string* error) override;
    void PlayMusic(MusicHandle h) override;
    void PauseMusic(MusicHandle h) override;
    void ReleaseMusic(MusicHandle h) override;
    double MusicDurationMs(MusicHandle h) const override;
    double MusicPositionMs(MusicHandle h) override;
    bool MusicPlaying(MusicHandle h) const override;
    void SetMusicVolume(MusicHandle h, float volume) override;
    // Moves the song to ms; a playing song goes on from there.
    void SeekMusic(MusicHandle h, double ms);

    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string name,
                                        std::string* error) override;
    void SourcePlay(AudioSource& s, double fromMs) override;
    void SourceStop(AudioSource& s) override;
    void SourcePause(AudioSource& s, bool paused) override;
    bool SourcePlaying(const AudioSource& s) const override;
    double SourceTimeMs(const AudioSource& s) const override;
    void SourcePlayOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale) override;
    void SourceForget(AudioSource& s) override;
    void Update() override;

    int sampleRate() const { return rate_; }
    const PcmFormat& outputFormat() const { return out_; }
    // The heard position at a time of SDL's performance counter (what MusicPositionMs uses
    // with the current time).
    double MusicPositionMsAt(MusicHandle h, std::uint64_t counter);

    // Called on the audio thread after every mixed buffer: performance counter, frames of the
    // current song counted so far, frames in this buffer, whether the song was in it. For
    // measuring the sync; keep it short and allocation-free.
    using CallbackProbe = void (*)(void* user, std::uint64_t counter, std::int64_t songFrames, int frames, bool music);
    void SetCallbackProbe(CallbackProbe probe, void* user);

private:
    SdlAudioBackend() = default;
    struct Song {
        _Mix_Music* music = nullptr;
        double durationMs = 0;
        std::int64_t frames = 0;  // frames counted while it was last in the music slot
        float volume = 1;
        bool playing = false;  // asked to play and not ended
        bool ended = false;
        std::uint64_t seqAtStart = 0;
        bool anchored = false;  // the clock was anchored at the first buffer since the start
        PositionClock clock;
    };
    // An MP3 clip playing on a channel: the channel loops its own silent chunk, and an effect
    // on it writes the decoded samples over that silence on the audio thread.
    struct StreamVoice {
        std::unique_ptr<Mp3Stream> stream;
        Mix_Chunk* chunk = nullptr;  // ours: its identity says the channel still plays this voice
        bool loop = false;
        std::atomic<bool> ended{false};  // set on the audio thread at the clip's end (no loop)
        ~StreamVoice();
    };
    static void StreamEffect(int channel, void* stream, int len, void* voice);
    // Starts clip on channel ch from frame; null when it cannot be decoded.
    std::unique_ptr<StreamVoice> PlayStream(int ch, const AudioClip& clip, std::int64_t frame, bool loop);
    // Ends a streamed voice: its channel stops (if it still plays it), then it may go.
    static void StopStream(int ch, std::unique_ptr<StreamVoice>& v);

    struct Voice {
        int channel = -1;
        std::shared_ptr<AudioClip> clip;
        // What the channel plays: the clip's chunk, or part of it when started part-way (a
        // chunk of our own over the clip's samples, which the clip keeps alive).
        Mix_Chunk* playing = nullptr;
        std::unique_ptr<Mix_Chunk> part;
        std::unique_ptr<StreamVoice> stream;  // an MP3 clip decoded as it plays
        // The clock of the voice: position startMs at counter startCounter, or pausedAtMs.
        double startMs = 0;
        std::uint64_t startCounter = 0;
        double pausedAtMs = -1;
        bool loop = false;
    };
    double VoiceMs(const Voice& v) const;
    // The audio thread's count for the song in the music slot.
    struct Counter {
        std::int64_t frames = 0;
        std::uint64_t counter = 0;  // performance counter at the last buffer with the song
        int lastFrames = 0;         // frames of that buffer
        std::uint64_t seq = 0;      // buffers with the song so far
    };

    static void PostMix(void* self, unsigned char* stream, int len);
    Counter Snapshot() const;
    void CheckEnded(MusicHandle h, Song& s);
    int FreeChannel();
    static int MixVolume(float v);

    int rate_ = 44100;
    int frameBytes_ = 4;
    PcmFormat out_;
    std::vector<unsigned char> silence_;  // what a streamed voice's channel plays
    // Streamed clips played once (not a source's own), by channel, until they end.
    std::vector<std::pair<int, std::unique_ptr<StreamVoice>>> streamedShots_;
    std::unordered_map<MusicHandle, Song> songs_;
    MusicHandle current_ = 0;  // the song in the music slot
    std::unordered_map<AudioSource*, Voice> voices_;
    std::vector<AudioSource*> channelOwner_;  // reserved channels by source
    int channels_ = 0;

    mutable std::mutex counterMutex_;  // held only for plain stores and loads, never around SDL calls
    Counter counter_;
    CallbackProbe probe_ = nullptr;
    void* probeUser_ = nullptr;
};

}  // namespace eng
