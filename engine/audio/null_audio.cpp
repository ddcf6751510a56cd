/*
 * Simulates playback by arithmetic on the frame clock. A song or voice stores a position and the
 * clock time at which it started from there, and its current position is worked out when asked
 * for, so nothing has to be advanced each frame. Pausing folds the elapsed time into the stored
 * position, and starting again takes a new clock time. Starting a song pauses the others, which
 * leaves at most one marked as playing. One-shots are not timed, just counted and logged by name.
 */
#include "engine/audio/null_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/audio/audio_file.h"
#include "engine/time.h"

namespace eng {

namespace {

// Carries a name and a length but no samples; the length is what the voice timing below needs.
class NullClip final : public AudioClip {
public:
    NullClip(std::string name, double lengthMs) : AudioClip(std::move(name), lengthMs) {}
};

// Milliseconds of frame clock since startSec, to the whole nanosecond. The clock's seconds
// carry rounding noise that grows with the session, so without this a position that falls on a
// whole millisecond would read as the one before or not depending on when the song started.
double SinceMs(double startSec) { return std::round((Time::time - startSec) * 1e9) / 1e6; }

}  // namespace

// A song started from 2000 ms at clock 10 s is at 2500 ms when the clock reads 10.5 s. The cap
// holds it at its duration, while its playing flag stays set after the end.
double NullAudioBackend::ElapsedMs(const Song& s) {
    const double pos = s.playing ? s.baseMs + SinceMs(s.startSec) : s.baseMs;
    return std::min(pos, s.durationMs);
}

// A file that fails the probe leaves songs_ untouched. A good one gets a fresh entry, at position
// 0 and full volume, even if the handle was in use.
bool NullAudioBackend::OpenMusic(MusicHandle h, const std::filesystem::path& file, std::string* error) {
    auto info = ProbeMp3File(file, error);
    if (!info) return false;
    Song s;
    s.durationMs = info->durationMs();
    songs_[h] = s;
    return true;
}

void NullAudioBackend::PlayMusic(MusicHandle h) {
    auto it = songs_.find(h);
    if (it == songs_.end()) return;
    Song& s = it->second;
    // The flag alone is not enough: a song that has reached its end is still flagged, and must get
    // past this line to be restarted.
    if (s.playing && ElapsedMs(s) < s.durationMs) return;
    // One song at a time, as with a real output: the other keeps its place.
    for (auto& [other, o] : songs_)
        if (other != h && o.playing) PauseMusic(other);
    // A song that has ended starts again from the beginning.
    s.baseMs = ElapsedMs(s) >= s.durationMs ? 0 : s.baseMs;
    s.startSec = Time::time;
    s.playing = true;
}

void NullAudioBackend::PauseMusic(MusicHandle h) {
    auto it = songs_.find(h);
    if (it == songs_.end() || !it->second.playing) return;
    // The position has to be taken before the flag is cleared, because ElapsedMs adds the running
    // time only while playing is set.
    it->second.baseMs = ElapsedMs(it->second);
    it->second.playing = false;
}

double NullAudioBackend::MusicDurationMs(MusicHandle h) const {
    auto it = songs_.find(h);
    return it == songs_.end() ? 0 : it->second.durationMs;
}

double NullAudioBackend::MusicPositionMs(MusicHandle h) {
    auto it = songs_.find(h);
    return it == songs_.end() ? 0 : ElapsedMs(it->second);
}

bool NullAudioBackend::MusicPlaying(MusicHandle h) const {
    auto it = songs_.find(h);
    return it != songs_.end() && it->second.playing && ElapsedMs(it->second) < it->second.durationMs;
}

void NullAudioBackend::SetMusicVolume(MusicHandle h, float volume) {
    if (auto it = songs_.find(h); it != songs_.end()) it->second.volume = volume;
}

float NullAudioBackend::MusicVolume(MusicHandle h) const {
    auto it = songs_.find(h);
    return it == songs_.end() ? 0 : it->second.volume;
}

std::shared_ptr<AudioClip> NullAudioBackend::LoadClip(const std::filesystem::path& file, std::string name,
                                                      std::string* error) {
    auto info = ProbeAudioFile(file, error);
    if (!info) return nullptr;
    return std::make_shared<NullClip>(std::move(name), info->durationMs);
}

// Not limited to the clip's length; callers wrap or cap it.
double NullAudioBackend::VoiceMs(const Voice& v) const {
    return v.pausedAtMs >= 0 ? v.pausedAtMs : v.fromMs + SinceMs(v.startSec);
}

void NullAudioBackend::SourcePlay(AudioSource& s, double fromMs) {
    if (!s.clip) {
        voices_.erase(&s);
        return;
    }
    Voice v;
    v.clip = s.clip;
    v.startSec = Time::time;
    v.fromMs = std::clamp(fromMs, 0.0, s.clip->lengthMs());
    // The loop setting is copied here, so a later change to the source counts from its next play.
    v.loop = s.loop;
    voices_[&s] = std::move(v);
}

void NullAudioBackend::SourcePause(AudioSource& s, bool paused) {
    auto it = voices_.find(&s);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    // A second pause keeps the first position, and a resume without a pause does nothing. Resuming
    // starts a new span from the paused position, so the time spent paused is left out.
    if (paused && v.pausedAtMs < 0) {
        v.pausedAtMs = VoiceMs(v);
    } else if (!paused && v.pausedAtMs >= 0) {
        v.startSec = Time::time;
        v.fromMs = v.pausedAtMs;
        v.pausedAtMs = -1;
    }
}

bool NullAudioBackend::SourcePlaying(const AudioSource& s) const {
    auto it = voices_.find(&s);
    if (it == voices_.end() || it->second.pausedAtMs >= 0) return false;
    return it->second.loop || VoiceMs(it->second) < it->second.clip->lengthMs();
}

double NullAudioBackend::SourceTimeMs(const AudioSource& s) const {
    auto it = voices_.find(&s);
    if (it == voices_.end()) return 0;
    const double ms = VoiceMs(it->second), length = it->second.clip->lengthMs();
    // Also keeps fmod from dividing by zero. A looping 1000 ms clip that has run 2500 ms reads
    // 500.
    if (length <= 0) return 0;
    return it->second.loop ? std::fmod(ms, length) : std::min(ms, length);
}

// The count goes on rising after the history is full and old names are dropped from its front.
void NullAudioBackend::SourcePlayOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float) {
    if (!clip || s.mute) return;
    ++oneShotCount_;
    oneShots_.push_back(clip->name());
    if (oneShots_.size() > kOneShotHistory) oneShots_.pop_front();
}

const AudioClip* NullAudioBackend::SourceClip(const AudioSource& s) const {
    auto it = voices_.find(&s);
    return it == voices_.end() ? nullptr : it->second.clip.get();
}

// The first flagged song is the answer, which relies on PlayMusic pausing the others.
MusicHandle NullAudioBackend::playingSong() const {
    for (const auto& [h, s] : songs_)
        if (s.playing) return h;
    return 0;
}

}  // namespace eng
