#include "music/AudioMgr.h"

#include "app/CommonComs.h"
#include "data/AppSetData.h"
#include "engine/random.h"
#include "gameplay/ShotName.h"

void AudioMgr::Sound(const std::string& shotName) {
    if (AppSetDataCtrl::Instance().canSound()) PlayOneShot(shotName);
}

void AudioMgr::BtnSoun() {
    if (!AppSetDataCtrl::Instance().canSound()) return;
    static constexpr const char* buttons[] = {ShotName::Btn1, ShotName::Btn2, ShotName::Btn3};
    PlayOneShot(buttons[eng::Random::Range(0, 3)]);
}

void AudioMgr::PlayOneShot(const std::string& shotName) {
    auto it = OneShot.find(shotName);
    if (it == OneShot.end()) {
        auto clip = eng::Audio::LoadClip("Audio/" + shotName);  // a failure is logged there
        if (!clip) return;
        it = OneShot.emplace(shotName, std::move(clip)).first;
    }
    if (CommonComs::AudioShot) CommonComs::AudioShot->PlayOneShot(it->second);
}

void AudioMgr::PlayBgMusic(const std::shared_ptr<eng::AudioClip>& clip) {
    eng::AudioSource* s = CommonComs::AudioSour;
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
