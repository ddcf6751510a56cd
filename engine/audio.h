#pragma once
// Audio sources: the music/preview source and the one-shot source. A source plays its clip
// (looping or not) with Play, and any clip once with PlayOneShot; volume and mute apply while
// it plays. The backend behind them is chosen by the launcher (engine/audio/audio_system.h).
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/node.h"

namespace eng {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    // Plays clip from its start (nothing without a clip).
    void Play();
    // Plays clip from that point, in ms (clamped to the clip). A looping clip started part-way
    // repeats from that point.
    void PlayFrom(double ms);
    // How far into its clip the source is, in ms (while paused, where it stopped; what the
    // source has played out, before any output latency); 0 when it plays nothing.
    double timeMs() const;
    void Stop();
    void Pause();
    void UnPause();
    // Playing clip with Play, not paused, not ended; one-shots do not count.
    bool isPlaying() const;
    // Plays c once over whatever plays, at volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.0f);

    void Start() override;
    void OnDestroy() override;
};

}  // namespace eng
