#pragma once
// The run's song on the music player: loading from wherever the song lives, play, pause,
// fade-out and release, and the playback position that the track uses as its clock.
#include <functional>
#include <map>

#include "core/Singleton.h"
#include "engine/audio/audio_system.h"

using AudioLoadSucce = std::function<void(int songID)>;

class NativeAudioMgr : public Singleton<NativeAudioMgr> {
public:
    NativeAudioMgr();

    int SongID = 0;
    eng::MusicHandle musicID = 0;
    std::map<int, eng::MusicHandle> Dic;  // song id → player handle
    int ClipLength = 0;                   // ms, read at each Play
    AudioLoadSucce audioLoadSucce;
    bool slowStopping = false;  // a fade-out is running
    float nowVolume = 1;
    bool muted = false;    // the sound switch is off: the song plays silent
    float slowSpeed = 1;   // volume per second
    bool Destory = false;  // the current song was released

    // The handle of the run's requested song.
    eng::MusicHandle MusicID() const;

    void LoadAAudio(int songID, AudioLoadSucce audioReadSuccess);
    void DownLoadSuccess(int songID);
    void ReadSuccess(eng::MusicHandle handle);
    void Play();
    void Pause();
    void StopAudio() { Pause(); }
    void ContinueAudio(int times);
    int getCurrentPosition() const;
    // The heard position of the run's requested song, as a clock to hand to the track.
    eng::MusicClock HeardClock() const { return eng::MusicClock(MusicID()); }
    void SlowStop() { slowStopping = true; }
    void AudioEnd();
    // The sound switch: silences the song (its clock runs on) or gives it its volume back.
    void SetMuted(bool _muted);

private:
    void Update(float ms);
    eng::MusicHandle LoadFrom(int songID, eng::AudioRoot root);
};
