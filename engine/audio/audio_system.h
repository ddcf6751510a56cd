#pragma once
// The engine's audio entry points. MusicPlayer is the native music player the song player
// stands on: asynchronous loads by path, play, pause, release, duration, position and volume,
// by handle. Audio picks the backend (the null one unless the launcher installed another)
// and loads clips for the audio sources.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_backend.h"

namespace eng {

// Where a relative path points: the packed streaming area (overlay first) or private storage.
enum class AudioRoot { Streaming, PrivateStorage };

class Audio {
public:
    // The installed backend; the null backend is made on first use when none was installed.
    static AudioBackend& backend();
    // The backend if one exists, without making one.
    static AudioBackend* current();
    // Replaces the backend. Songs and pending loads of the old one are dropped.
    static void SetBackend(std::unique_ptr<AudioBackend> b);
    // Drops the backend and every song (end of the launch, reset).
    static void Shutdown();

    // The file behind a relative path; nullopt with an error naming it when absent or when
    // the path leaves its folder.
    static std::optional<std::filesystem::path> ResolveFile(std::string_view relPath, AudioRoot root,
                                                            std::string* error);
    // A clip of the packed resources, e.g. "Audio/btn1" (.wav, .mp3 or as given).
    static std::shared_ptr<AudioClip> LoadClip(std::string_view resourcePath, std::string* error = nullptr);
    // A clip from a file of the streaming area or private storage (a cached preview).
    static std::shared_ptr<AudioClip> LoadClipFile(std::string_view relPath, AudioRoot root,
                                                   std::string* error = nullptr);

    // The audioOffsetMs setting: how far the speakers lag behind the output, in ms.
    static double OffsetMs();
    // The frame clock runs at rate x real time from now (AudioBackend::SetClockRate).
    static void SetClockRate(double rate);
};

class MusicPlayer {
public:
    using Loaded = std::function<void(MusicHandle)>;
    using Failed = std::function<void(MusicHandle, const std::string& error)>;

    // Starts loading; the handle is returned at once and one of the callbacks runs on the
    // main thread during a later frame (never inside this call). A missing file, or one that
    // is not an MP3 stream, fails with an error naming the file (also written to the log).
    static MusicHandle Load(std::string_view relPath, AudioRoot root, Loaded onLoaded, Failed onFailed = {});
    // Calls on a handle that is loading, failed or released are ignored. One song plays at
    // a time: playing a handle pauses the one that was playing, which keeps its position.
    static void Play(MusicHandle h);
    static void Pause(MusicHandle h);
    static void Release(MusicHandle h);
    static int DurationMs(MusicHandle h);
    // What the listener hears, in ms (fractional), the audio offset taken off, within
    // 0..duration; 0 for an unknown handle.
    static double PositionMs(MusicHandle h);
    // The same reading without the floor at 0: with a positive offset, the start of a song
    // is still on its way to the listener and reads below 0 until it arrives.
    static double HeardMs(MusicHandle h);
    static bool IsPlaying(MusicHandle h);
    // 0..1, both channels.
    static void SetVolume(MusicHandle h, float volume);
    // Loaded and not released.
    static bool IsReady(MusicHandle h);
};

// The heard position of one song: what the listener hears of it, the audio offset taken off
// (PositionMs). The backend keeps it smooth between its updates and never steps it back while
// the song plays (the SDL backend through its PositionClock); a clock of no song reads 0.
class MusicClock {
public:
    MusicClock() = default;
    explicit MusicClock(MusicHandle h) : handle_(h) {}
    MusicHandle handle() const { return handle_; }
    double PositionMs() const { return MusicPlayer::PositionMs(handle_); }
    double HeardMs() const { return MusicPlayer::HeardMs(handle_); }

private:
    MusicHandle handle_ = 0;
};

}  // namespace eng
