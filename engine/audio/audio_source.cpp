/*
 * Forwards the calls on a source to the audio backend. Starting a sound goes through
 * Audio::backend(), which installs the null backend if there is none, while the other calls use
 * Audio::current() and without a backend do nothing or return 0 or false.
 */
#include "engine/audio.h"

namespace eng {

void AudioSource::Play() { Audio::backend().SourcePlay(*this, 0); }

void AudioSource::PlayFrom(double ms) { Audio::backend().SourcePlay(*this, ms); }

double AudioSource::timeMs() const {
    const AudioBackend* b = Audio::current();
    return b ? b->SourceTimeMs(*this) : 0;
}

void AudioSource::Stop() {
    if (AudioBackend* b = Audio::current()) b->SourceStop(*this);
}

void AudioSource::Pause() {
    if (AudioBackend* b = Audio::current()) b->SourcePause(*this, true);
}

void AudioSource::UnPause() {
    if (AudioBackend* b = Audio::current()) b->SourcePause(*this, false);
}

bool AudioSource::isPlaying() const {
    const AudioBackend* b = Audio::current();
    return b && b->SourcePlaying(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (c) Audio::backend().SourcePlayOneShot(*this, c, volumeScale);
}

void AudioSource::Start() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDestroy() {
    // Using current() keeps late teardown from creating a new audio system.
    if (AudioBackend* b = Audio::current()) b->SourceForget(*this);
}

}  // namespace eng
