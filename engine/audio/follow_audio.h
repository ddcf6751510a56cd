#pragma once
// Sound that follows the frame clock: every position, length and state is the null player's
// (exactly the frame clock, as headless, so a recorded run plays the same), while the song is
// also heard through SDL_mixer, kept in step with what the null player says. The window uses it
// to show a recorded run. SDL_mixer cannot change a song's playback rate, so at any clock rate
// but 1 the song is silent, and it is heard again from the game's position when the rate is
// back to 1 (0: the clock stands still, paused). The short sounds played once (hits, coins) are
// heard too while the clock runs; the sources' own clips (menu music, previews) are not.
#include <chrono>
#include <map>
#include <memory>
#include <utility>

#include "engine/audio/null_audio.h"
#include "engine/audio/sdl_audio.h"

namespace eng {

class FollowAudioBackend : public NullAudioBackend {
public:
    explicit FollowAudioBackend(std::unique_ptr<SdlAudioBackend> sound) : sound_(std::move(sound)) {}
    const char* name() const override { return "follow"; }

    bool OpenMusic(MusicHandle h, const std::filesystem::path& file, std::string* error) override;
    void PlayMusic(MusicHandle h) override;
    void PauseMusic(MusicHandle h) override;
    void ReleaseMusic(MusicHandle h) override;
    void SetMusicVolume(MusicHandle h, float volume) override;
    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string name,
                                        std::string* error) override;
    void SourcePlayOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale) override;
    void SetClockRate(double rate) override;
    void Update() override;

    // Whether the song is heard at this rate, and the player it is heard through.
    bool audible() const { return rate_ == 1.0; }
    const SdlAudioBackend& sound() const { return *sound_; }

private:
    using Wall = std::chrono::steady_clock;
    // The heard song from the game's position, anchored to the wall clock for the drift check.
    void Resync(MusicHandle h);

    std::unique_ptr<SdlAudioBackend> sound_;
    // The heard form of each clip the game holds (keyed by the null player's clip).
    std::map<const AudioClip*, std::pair<std::weak_ptr<AudioClip>, std::shared_ptr<AudioClip>>> heardClips_;
    double rate_ = 1;
    MusicHandle heard_ = 0;  // the song SDL plays now (0: none)
    double anchorMs_ = 0;
    Wall::time_point anchorWall_{};
};

}  // namespace eng
