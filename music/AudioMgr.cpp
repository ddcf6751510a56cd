/*
 * Plays effects on one audio source and shares the other, the music source, between menu music,
 * previews and a clip-based song. Effects go through a cache of clips filled on first use. A song
 * is requested by LoadAAudio, put on the source by LoadSucces, started by ContinueAudio and ended
 * by AudioEnd, directly or after the fade of SlowStop. A preview can replace the song's clip, so
 * Pause, the fade and PlayingTime act only while the source still holds song_.
 */
#include "music/AudioMgr.h"

#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "data/AppSetData.h"
#include "engine/random.h"
#include "engine/tween/tween.h"
#include "music/NativeAudioMgr.h"
#include "music/ShotName.h"

void AudioMgr::Sound(const std::string& shotName) {
    if (AppSetDataCtrl::Instance().canSound()) PlayOneShot(shotName);
}

void AudioMgr::BtnSoun() {
    if (!AppSetDataCtrl::Instance().canSound()) return;
    static constexpr const char* buttons[] = {ShotName::Btn1, ShotName::Btn2, ShotName::Btn3};
    PlayOneShot(buttons[eng::Random::Range(0, 3)]);
}

void AudioMgr::ApplySoundSetting() {
    muted_ = !AppSetDataCtrl::Instance().canSound();
    for (eng::AudioSource* s : {CommonComs::AudioSour, CommonComs::AudioShot})
        if (s) s->mute = muted_;
    NativeAudioMgr::Instance().SetMuted(muted_);
}

void AudioMgr::PlayOneShot(const std::string& shotName) {
    auto it = OneShot.find(shotName);
    if (it == OneShot.end()) {
        auto clip = eng::Audio::LoadClip("Audio/" + shotName);  // a failure is logged there
        // A clip that failed to load is not stored, so the next call for this name tries again.
        if (!clip) return;
        it = OneShot.emplace(shotName, std::move(clip)).first;
    }
    if (CommonComs::AudioShot) CommonComs::AudioShot->PlayOneShot(it->second);
}

void AudioMgr::PlayBgMusic(const std::shared_ptr<eng::AudioClip>& clip) {
    eng::AudioSource* s = CommonComs::AudioSour;
    // Menu music gives way to whatever the source is already playing, be it a song or a preview.
    if (!s || s->isPlaying()) return;
    s->clip = clip;
    s->loop = true;
    s->Play();
}

void AudioMgr::PlayAudition(const std::shared_ptr<eng::AudioClip>& clip) {
    eng::AudioSource* s = CommonComs::AudioSour;
    if (!s) return;
    s->clip = clip;
    s->loop = false;
    s->Play();
}

void AudioMgr::StopAudition() {
    if (CommonComs::AudioSour && CommonComs::AudioSour->isPlaying()) CommonComs::AudioSour->Stop();
}

eng::AudioSource* AudioMgr::SongSource() const {
    eng::AudioSource* s = CommonComs::AudioSour;
    return s && song_ && s->clip == song_ ? s : nullptr;
}

void AudioMgr::LoadAAudio(int songID, std::function<void(int songID)> loaded) {
    // A fade of the previous song must not end this one.
    eng::Tweens::Kill(this);
    // Set before the request, because LoadSucces compares the arriving clip's name with it: after
    // asking for 12 and then 15, a clip named "12" is dropped.
    curId = songID;
    LoadSuc = false;
    loaded_ = std::move(loaded);
    LoadMgr::Instance().LoadMp3(songID, [this](std::shared_ptr<eng::AudioClip> clip) { LoadSucces(std::move(clip)); });
}

void AudioMgr::LoadSucces(std::shared_ptr<eng::AudioClip> clip) {
    // The loader keeps one callback: a clip of a song asked for earlier is not the current one.
    if (!clip || clip->name() != std::to_string(curId)) return;
    eng::AudioSource* s = CommonComs::AudioSour;
    if (!s) return;
    s->Stop();
    song_ = std::move(clip);
    s->clip = song_;
    s->loop = false;
    // A fade killed by LoadAAudio leaves the volume partway down.
    s->volume = 1;
    clipLength = static_cast<float>(song_->lengthMs());
    LoadSuc = true;
    // Called last, so the callback can start the song with ContinueAudio at once.
    if (loaded_) loaded_(curId);
}

void AudioMgr::SlowStop() {
    if (!SongSource()) return;
    eng::Tweens::Kill(this);
    eng::Tweens::To(
        [this] {
            // The getter and the setter look the source up on each step, so once another clip is
            // on it the fade no longer writes its volume.
            eng::AudioSource* s = SongSource();
            return s ? s->volume : 0.0f;
        },
        [this](float v) {
            if (eng::AudioSource* s = SongSource()) s->volume = v;
        },
        0.0f, kSlowStopSeconds)
        .SetTarget(this)
        .OnComplete([this] { AudioEnd(); });
}

void AudioMgr::AudioEnd() {
    eng::Tweens::Kill(this);
    if (eng::AudioSource* s = SongSource()) {
        s->Stop();
        s->clip = nullptr;
        // The source also plays the menu music and previews.
        s->volume = 1;
    }
    song_.reset();
    LoadSuc = false;
}

void AudioMgr::Pause() {
    if (eng::AudioSource* s = SongSource()) s->Pause();
}

void AudioMgr::ContinueAudio(int times) {
    // Takes the source directly, because SongSource gives null while a preview's clip is on it.
    eng::AudioSource* s = CommonComs::AudioSour;
    if (!s || !LoadSuc || !song_) return;
    // A preview may have taken the source since.
    s->clip = song_;
    s->loop = false;
    s->PlayFrom(times);
}

int AudioMgr::PlayingTime() const {
    const eng::AudioSource* s = SongSource();
    return s ? static_cast<int>(s->timeMs()) : 0;
}
