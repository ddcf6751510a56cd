/*
 * Keeps one audio backend per context together with the state of its music handles, and builds the
 * public audio calls on the two. Loading a song opens it in the backend at once but queues the
 * outcome, which the per-frame update reports in a later frame. Playback calls and readings reach
 * the backend only for handles that have been reported ready. The system is made on first need
 * with the null backend, or when another is installed; dropping it discards its handles and the
 * callbacks still queued.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/audio/null_audio.h"
#include "engine/context.h"
#include "engine/context_parts.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// A released handle has no state at all: its entry is erased, so a failed lookup means released or
// unknown.
enum class SongState { Loading, Ready, Failed };

// The outcome of a load, already settled when it is queued; only the report is put off.
struct PendingLoad {
    MusicHandle handle;
    std::int64_t frame;  // frame of the request; reported on a later one
    bool ok;
    std::string error;
    MusicPlayer::Loaded onLoaded;
    MusicPlayer::Failed onFailed;
};

// The backend with the music player's handle book-keeping, stepped by the world once a frame.
struct AudioSystem final : Updatable {
    std::unique_ptr<AudioBackend> backend;
    // Starts at 1 because 0 stands for no song. Numbers are unique only within one system, as a
    // new one counts from 1 again.
    MusicHandle nextHandle = 1;
    std::unordered_map<MusicHandle, SongState> songs;
    std::vector<PendingLoad> pending;

    // The world is given this object's address, so the system must stay where it was built until
    // the destructor takes it off the list.
    explicit AudioSystem(std::unique_ptr<AudioBackend> b) : backend(std::move(b)) { World::Get().AddUpdatable(this); }
    ~AudioSystem() override { World::Get().RemoveUpdatable(this); }

    // Due loads are moved out of pending before any callback runs, since a callback that calls
    // Load adds to pending and would upset a loop over it.
    void EngineUpdate(float) override {
        // Callbacks may load again; those wait for the next frame.
        std::vector<PendingLoad> due;
        for (auto it = pending.begin(); it != pending.end();) {
            // A request made in frame 10 is reported in frame 11 at the earliest, even if the
            // update runs after the request within frame 10.
            if (it->frame < Time::frameCount) {
                due.push_back(std::move(*it));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        for (PendingLoad& p : due) {
            auto s = songs.find(p.handle);
            if (s == songs.end()) continue;  // released while loading
            if (p.ok) {
                // Set before the callback, so that the callback can already play the song. The
                // iterator is not used afterwards, because a callback may add or erase songs.
                s->second = SongState::Ready;
                if (p.onLoaded) p.onLoaded(p.handle);
            } else {
                s->second = SongState::Failed;
                if (p.onFailed) p.onFailed(p.handle, p.error);
            }
        }
        // Runs after the callbacks, so a song started in one of them is included in this frame's
        // update.
        backend->Update();
    }

    bool ready(MusicHandle h) const {
        auto it = songs.find(h);
        return it != songs.end() && it->second == SongState::Ready;
    }
};

// The context owns the system; it is made at the first use and dropped by Shutdown and the
// context's teardown.
struct AudioSlot {
    std::unique_ptr<AudioSystem> system;
};
AudioSlot& Slot() { return Context::Current().Get<AudioSlot>(); }
AudioSystem* Live() { return Slot().system.get(); }

void Drop() { Slot().system.reset(); }

// Creates the system if there is none, while Live only looks. Calls on existing handles use Live,
// as without a system there can be no song to act on.
AudioSystem& System() {
    AudioSlot& slot = Slot();
    if (!slot.system) slot.system = std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>());
    return *slot.system;
}

// Judges the text of the path alone, without touching the disk. Any ".." component is refused, so
// "a/../b" fails although it stays inside, while a name such as "a..b" passes.
bool SafeRelative(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

}  // namespace

AudioBackend& Audio::backend() { return *System().backend; }
AudioBackend* Audio::current() {
    AudioSystem* s = Live();
    return s ? s->backend.get() : nullptr;
}

// The old system is gone before the new one is registered. Passing null leaves none, and the next
// use that needs a backend makes the null one.
void Audio::SetBackend(std::unique_ptr<AudioBackend> b) {
    Drop();
    if (b) Slot().system = std::make_unique<AudioSystem>(std::move(b));
}

void Audio::Shutdown() { Drop(); }

void parts::Audio(Context& c) { c.Reserve<AudioSlot>("audio"); }

std::optional<fs::path> Audio::ResolveFile(std::string_view rel, AudioRoot root, std::string* error) {
    const char* where = root == AudioRoot::Streaming ? "the streaming area" : "private storage";
    if (!SafeRelative(rel)) {
        if (error) *error = "audio path '" + std::string(rel) + "' is not a plain path inside " + where;
        return std::nullopt;
    }
    if (root == AudioRoot::Streaming) {
        if (auto f = Resources::StreamingFile(rel)) return f;
        if (error) *error = (Resources::StreamingDir() / fs::path(rel)).string() + ": file not found";
        return std::nullopt;
    }
    const fs::path f = Storage::DataDir() / fs::path(rel);
    std::error_code ec;
    // With an empty data folder f would be just the relative path and be looked up in the working
    // directory, hence the separate check.
    if (Storage::DataDir().empty() || !fs::is_regular_file(f, ec)) {
        if (error) *error = f.string() + ": file not found";
        return std::nullopt;
    }
    return f;
}

std::shared_ptr<AudioClip> Audio::LoadClip(std::string_view resourcePath, std::string* error) {
    auto f = Resources::Resolve(resourcePath, {".wav", ".mp3"});
    if (!f) {
        if (error) *error = "audio clip '" + std::string(resourcePath) + "' not found in the resources";
        return nullptr;
    }
    // Named after the path asked for, not the file found, so "Audio/btn1" gives "btn1" whichever
    // extension matched.
    const std::string name = fs::path(resourcePath).filename().string();
    return backend().LoadClip(*f, name, error);
}

std::shared_ptr<AudioClip> Audio::LoadClipFile(std::string_view relPath, AudioRoot root, std::string* error) {
    auto f = ResolveFile(relPath, root, error);
    if (!f) return nullptr;
    return backend().LoadClip(*f, f->stem().string(), error);
}

// Without a backend the call does nothing, and the rate is not kept for one made later.
void Audio::SetClockRate(double rate) {
    if (AudioBackend* b = current()) b->SetClockRate(rate);
}

double Audio::OffsetMs() { return Settings::Get<double>("audioOffsetMs", 0.0); }

MusicHandle MusicPlayer::Load(std::string_view relPath, AudioRoot root, Loaded onLoaded, Failed onFailed) {
    AudioSystem& sys = System();
    const MusicHandle h = sys.nextHandle++;
    sys.songs[h] = SongState::Loading;
    PendingLoad p{h, Time::frameCount, false, {}, std::move(onLoaded), std::move(onFailed)};
    // The backend is asked only when the path resolves; either step leaves its reason in p.error.
    if (auto f = Audio::ResolveFile(relPath, root, &p.error)) p.ok = sys.backend->OpenMusic(h, *f, &p.error);
    // The log gets the error right away, the caller's onFailed in a later frame.
    if (!p.ok) Log::Error("cannot load music " + p.error);
    sys.pending.push_back(std::move(p));
    return h;
}

void MusicPlayer::Play(MusicHandle h) {
    AudioSystem* sys = Live();
    if (sys && sys->ready(h)) sys->backend->PlayMusic(h);
}

void MusicPlayer::Pause(MusicHandle h) {
    AudioSystem* sys = Live();
    if (sys && sys->ready(h)) sys->backend->PauseMusic(h);
}

void MusicPlayer::Release(MusicHandle h) {
    AudioSystem* sys = Live();
    if (!sys) return;
    // Only a song reported as failed skips the backend's release; one still loading may already be
    // open there. Erasing the entry is what makes EngineUpdate pass over its queued callbacks.
    auto it = sys->songs.find(h);
    if (it == sys->songs.end()) return;
    // A handle released while loading simply never reports.
    if (it->second != SongState::Failed) sys->backend->ReleaseMusic(h);
    sys->songs.erase(it);
}

int MusicPlayer::DurationMs(MusicHandle h) {
    AudioSystem* sys = Live();
    if (!sys || !sys->ready(h)) return 0;
    return static_cast<int>(sys->backend->MusicDurationMs(h));
}

double MusicPlayer::PositionMs(MusicHandle h) { return std::max(0.0, HeardMs(h)); }

// With an offset of 50 ms, a backend position of 30 reads -20 here and 0 from PositionMs. The cap
// matters for negative offsets: at -50, position 9980 of a 10000 ms song reads 10000, not 10030.
double MusicPlayer::HeardMs(MusicHandle h) {
    AudioSystem* sys = Live();
    if (!sys || !sys->ready(h)) return 0;
    AudioBackend& b = *sys->backend;
    return std::min(b.MusicPositionMs(h) - Audio::OffsetMs(), b.MusicDurationMs(h));
}

bool MusicPlayer::IsPlaying(MusicHandle h) {
    AudioSystem* sys = Live();
    return sys && sys->ready(h) && sys->backend->MusicPlaying(h);
}

// A volume set before the song is ready is ignored, not remembered, so it has to be set from the
// loaded callback or later.
void MusicPlayer::SetVolume(MusicHandle h, float volume) {
    AudioSystem* sys = Live();
    if (sys && sys->ready(h)) sys->backend->SetMusicVolume(h, std::clamp(volume, 0.0f, 1.0f));
}

bool MusicPlayer::IsReady(MusicHandle h) {
    AudioSystem* sys = Live();
    return sys && sys->ready(h);
}

}  // namespace eng
