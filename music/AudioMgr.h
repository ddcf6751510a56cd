#pragma once
// The game's two audio sources: music (menu music, previews) and effects (one-shots).
#include <map>
#include <memory>
#include <string>

#include "app/Singleton.h"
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
    void PlayBgMusic(const std::shared_ptr<eng::AudioClip>& clip);
    void PlayAudition(const std::shared_ptr<eng::AudioClip>& clip);
    void StopAudition();
};
