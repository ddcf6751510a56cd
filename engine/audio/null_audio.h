#pragma once
// The null audio backend: nothing is heard. Songs run on the frame clock (Time::time, the
// virtual clock on the headless host) exactly, with durations read from the files' MP3 frame
// headers, so run lengths are real; sources play for their clips' lengths.
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/audio/audio_backend.h"

namespace eng {

class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }

    bool OpenMusic(MusicHandle h, const std::filesystem::path& file, std::string* error) override;
    void PlayMusic(MusicHandle h) override;
    void PauseMusic(MusicHandle h) override;
    void ReleaseMusic(MusicHandle h) override { songs_.erase(h); }
    double MusicDurationMs(MusicHandle h) const override;
    double MusicPositionMs(MusicHandle h) override;
    bool MusicPlaying(MusicHandle h) const override;
    void SetMusicVolume(MusicHandle h, float volume) override;
    float MusicVolume(MusicHandle h) const;
    // The song playing now (one at a time), or 0.
    MusicHandle playingSong() const;

    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string name,
                                        std::string* error) override;
    void SourcePlay(AudioSource& s, double fromMs) override;
    void SourceStop(AudioSource& s) override { voices_.erase(&s); }
    void SourcePause(AudioSource& s, bool paused) override;
    bool SourcePlaying(const AudioSource& s) const override;
    double SourceTimeMs(const AudioSource& s) const override;
    void SourcePlayOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale) override;
    void SourceForget(AudioSource& s) override { voices_.erase(&s); }

    // What was played as one-shots, newest last (the last kOneShotHistory), and how many in all.
    const std::deque<std::string>& oneShots() const { return oneShots_; }
    std::int64_t oneShotCount() const { return oneShotCount_; }
    static constexpr std::size_t kOneShotHistory = 64;
    // The clip a source plays with Play, or null.
    const AudioClip* SourceClip(const AudioSource& s) const;

private:
    struct Song {
        double durationMs = 0;
        double baseMs = 0;    // position when last started or paused
        double startSec = 0;  // frame clock at the last start
        bool playing = false;
        float volume = 1;
    };
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double startSec = 0;     // frame clock at the last start or resume
        double fromMs = 0;       // clip position then
        double pausedAtMs = -1;  // >= 0 while paused
        bool loop = false;
    };
    static double ElapsedMs(const Song& s);
    double VoiceMs(const Voice& v) const;

    std::unordered_map<MusicHandle, Song> songs_;
    std::map<const AudioSource*, Voice> voices_;
    std::deque<std::string> oneShots_;
    std::int64_t oneShotCount_ = 0;
};

}  // namespace eng
