#pragma once
// What an audio backend implements: the native music player (songs, by handle) and the
// platform audio sources (clips played on a source, one-shots). The game never talks to a
// backend directly; it uses MusicPlayer, Audio and AudioSource (engine/audio.h).
#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class AudioSource;

// A handle of the music player; 0 is never a valid one.
using MusicHandle = int;

// A sound ready to play on a source. Each backend keeps its own decoded form behind it.
class AudioClip {
public:
    virtual ~AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    const std::string& name() const { return name_; }
    double lengthMs() const { return lengthMs_; }
    float length() const { return static_cast<float>(lengthMs_ / 1000.0); }  // seconds

protected:
    AudioClip(std::string name, double lengthMs) : name_(std::move(name)), lengthMs_(lengthMs) {}

private:
    std::string name_;
    double lengthMs_;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // Songs. The caller hands out the handles; OpenMusic gets the resolved file and says at
    // once whether it can be played (the caller reports the result on the next frame).
    virtual bool OpenMusic(MusicHandle h, const std::filesystem::path& file, std::string* error) = 0;
    // Plays from the current position (from the start again once the song has ended).
    virtual void PlayMusic(MusicHandle h) = 0;
    virtual void PauseMusic(MusicHandle h) = 0;
    virtual void ReleaseMusic(MusicHandle h) = 0;
    virtual double MusicDurationMs(MusicHandle h) const = 0;
    // The position the listener hears now, ms from the song's start, never going backwards
    // while the song plays; before any audio offset.
    virtual double MusicPositionMs(MusicHandle h) = 0;
    virtual bool MusicPlaying(MusicHandle h) const = 0;
    virtual void SetMusicVolume(MusicHandle h, float volume) = 0;

    // Clips and sources.
    virtual std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string name,
                                                std::string* error) = 0;
    // Plays the source's clip from fromMs into it.
    virtual void SourcePlay(AudioSource& s, double fromMs) = 0;
    virtual void SourceStop(AudioSource& s) = 0;
    virtual void SourcePause(AudioSource& s, bool paused) = 0;
    virtual bool SourcePlaying(const AudioSource& s) const = 0;
    // How far into its clip the source is, ms (where it stopped while paused); 0 with no clip.
    virtual double SourceTimeMs(const AudioSource& s) const = 0;
    virtual void SourcePlayOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale) = 0;
    // The source is going away: stop its voices and drop what refers to it.
    virtual void SourceForget(AudioSource& s) = 0;

    // Once per frame on the main thread: source volumes, finished voices.
    virtual void Update() {}
    // The frame clock runs at rate x real time (a recorded run watched faster or slower). Only
    // a backend whose songs follow the frame clock cares.
    virtual void SetClockRate(double rate) { (void)rate; }
};

}  // namespace eng
