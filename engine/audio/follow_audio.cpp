#include "engine/audio/follow_audio.h"

#include <cmath>

namespace eng {

namespace {
// More apart than this, the heard song is moved back to the game's position (a seek is heard
// as a small skip, so not for every millisecond).
constexpr double kDriftMs = 80;
}  // namespace

bool FollowAudioBackend::OpenMusic(MusicHandle h, const std::filesystem::path& file, std::string* error) {
    if (!NullAudioBackend::OpenMusic(h, file, error)) return false;
    std::string ignored;  // a song SDL cannot play is only silent
    sound_->OpenMusic(h, file, &ignored);
    return true;
}

void FollowAudioBackend::PlayMusic(MusicHandle h) {
    NullAudioBackend::PlayMusic(h);
    if (audible()) Resync(h);
}

void FollowAudioBackend::PauseMusic(MusicHandle h) {
    NullAudioBackend::PauseMusic(h);
    sound_->PauseMusic(h);
    if (heard_ == h) heard_ = 0;
}

void FollowAudioBackend::ReleaseMusic(MusicHandle h) {
    NullAudioBackend::ReleaseMusic(h);
    sound_->ReleaseMusic(h);
    if (heard_ == h) heard_ = 0;
}

void FollowAudioBackend::SetMusicVolume(MusicHandle h, float volume) {
    NullAudioBackend::SetMusicVolume(h, volume);
    sound_->SetMusicVolume(h, volume);
}

std::shared_ptr<AudioClip> FollowAudioBackend::LoadClip(const std::filesystem::path& file, std::string name,
                                                        std::string* error) {
    std::shared_ptr<AudioClip> exact = NullAudioBackend::LoadClip(file, name, error);
    if (!exact) return exact;
    // Clips gone since are dropped as new ones come.
    for (auto it = heardClips_.begin(); it != heardClips_.end();)
        it = it->second.first.expired() ? heardClips_.erase(it) : std::next(it);
    std::string ignored;  // a clip SDL cannot play is only silent
    if (auto heard = sound_->LoadClip(file, std::move(name), &ignored))
        heardClips_[exact.get()] = {exact, std::move(heard)};
    return exact;
}

void FollowAudioBackend::SourcePlayOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    NullAudioBackend::SourcePlayOneShot(s, clip, volumeScale);
    if (rate_ <= 0 || !clip) return;
    auto it = heardClips_.find(clip.get());
    if (it != heardClips_.end() && !it->second.first.expired())
        sound_->SourcePlayOneShot(s, it->second.second, volumeScale);
}

void FollowAudioBackend::SetClockRate(double rate) {
    if (rate == rate_) return;
    rate_ = rate;
    if (!audible() && heard_) {
        sound_->PauseMusic(heard_);
        heard_ = 0;
    }
}

void FollowAudioBackend::Resync(MusicHandle h) {
    const double ms = MusicPositionMs(h);
    sound_->SeekMusic(h, ms);
    sound_->PlayMusic(h);
    heard_ = h;
    anchorMs_ = ms;
    anchorWall_ = Wall::now();
}

void FollowAudioBackend::Update() {
    NullAudioBackend::Update();
    sound_->Update();
    if (!audible()) return;
    // The song the game plays, heard from where the game is.
    const MusicHandle playing = playingSong();
    if (playing == 0) return;
    if (playing != heard_) return Resync(playing);
    const double heardMs = anchorMs_ + std::chrono::duration<double, std::milli>(Wall::now() - anchorWall_).count();
    if (std::abs(heardMs - MusicPositionMs(playing)) > kDriftMs) Resync(playing);
}

}  // namespace eng
