#pragma once
// The game's two audio sources: music (menu music, previews) and effects (one-shots). Beside
// them a clip-based song path: a song loaded as a clip and played on the music source, with
// a slow stop, pause and continue at a track time. The game's runs play their songs through
// NativeAudioMgr instead; this path is offered for a song that must share the music source.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/audio.h"

class AudioMgr : public Singleton<AudioMgr> {
public:
    // Sound name → clip, loaded from "Audio/" + name on first use.
    std::map<std::string, std::shared_ptr<eng::AudioClip>> OneShot;

    // Only when sound is on in the app settings.
    void Sound(const std::string& shotName);
    void BtnSoun();
    // Always, whatever the sound switch says.
    void PlayOneShot(const std::string& shotName);
    // Applies the stored sound switch to everything that plays: the music and effects sources
    // and the run's song. Called at start-up and whenever the switch is stored.
    void ApplySoundSetting();
    bool Muted() const { return muted_; }
    void PlayBgMusic(const std::shared_ptr<eng::AudioClip>& clip);
    void PlayAudition(const std::shared_ptr<eng::AudioClip>& clip);
    void StopAudition();

    // The clip-based song path.
    static constexpr float kSlowStopSeconds = 3;
    int curId = 0;         // song of the last LoadAAudio
    float clipLength = 0;  // ms, of that song's clip once loaded
    bool LoadSuc = false;  // that song's clip is loaded
    // Loads the song (packed, cached or fetched, as LoadMgr.LoadMp3 does) and hands its id to
    // loaded once its clip is on the music source; nothing plays yet.
    void LoadAAudio(int songID, std::function<void(int songID)> loaded);
    void LoadSucces(std::shared_ptr<eng::AudioClip> clip);
    // Fades the song out over kSlowStopSeconds, then AudioEnd.
    void SlowStop();
    // Stops the song and lets its clip go; the music source is back at full volume.
    void AudioEnd();
    void Pause();
    // Plays the song from times ms (the track clock).
    void ContinueAudio(int times);
    // How far the song has played, in ms; 0 when it is not on the music source.
    int PlayingTime() const;

private:
    // The music source, when it holds the song.
    eng::AudioSource* SongSource() const;
    std::shared_ptr<eng::AudioClip> song_;
    std::function<void(int)> loaded_;
    bool muted_ = false;
};
