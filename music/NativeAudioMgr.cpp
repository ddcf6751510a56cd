/*
 * Plays one requested song at a time and controls its volume. LoadAAudio picks the source: a
 * streaming asset, a usable cached file or a download; each path ends in LoadFrom, which records
 * the player's handle in Dic. When the player reports the song ready, ReadSuccess passes its id to
 * the requester's callback. Play, Pause, AudioEnd and the volume calls then find their handle
 * through SongID, so a request must come before them.
 */
#include "music/NativeAudioMgr.h"

#include <filesystem>

#include "core/LoadMgr.h"
#include "core/TimeMgr.h"
#include "data/CsvTables.h"
#include "data/UserSongs.h"
#include "engine/log.h"
#include "music/LoadingMp3.h"
#include "music/SongFiles.h"

NativeAudioMgr::NativeAudioMgr() {
    nowVolume = 1;
    slowSpeed = 1;
    // TimeMgr must exist by now: this subscription is what drives Update, and without it a
    // fade-out would not advance.
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { Update(ms); });
}

// The track asks for its song through LoadAAudio, so until the track keeps its own
// requested id, the last requested song is the one it plays.
eng::MusicHandle NativeAudioMgr::MusicID() const {
    auto it = Dic.find(SongID);
    return it == Dic.end() ? 0 : it->second;
}

void NativeAudioMgr::LoadAAudio(int songID, AudioLoadSucce audioReadSuccess) {
    // There is one callback slot, so a new request replaces the earlier requester's callback.
    audioLoadSucce = std::move(audioReadSuccess);
    SongID = songID;
    if (SongCommonData::InStreaming(songID)) {
        LoadFrom(songID, eng::AudioRoot::Streaming);
        return;
    }
    if (SongFiles::UsableCachedFile(SongFiles::CachedSong(songID))) {
        DownLoadSuccess(songID);
        return;
    }
    LoadMgr::Instance().LoadHttpMp3(songID, [this](int id) { DownLoadSuccess(id); });
}

void NativeAudioMgr::DownLoadSuccess(int songID) { LoadFrom(songID, eng::AudioRoot::PrivateStorage); }

eng::MusicHandle NativeAudioMgr::LoadFrom(int songID, eng::AudioRoot root) {
    const bool cached = root == eng::AudioRoot::PrivateStorage;
    const eng::MusicHandle h = eng::MusicPlayer::Load(
        SongFiles::SongPath(songID), root, [this](eng::MusicHandle loaded) { ReadSuccess(loaded); },
        [songID, cached](eng::MusicHandle, const std::string&) {
            // The player has logged why. A cached copy that does not play is removed so the
            // next try fetches it again. An imported song has no copy elsewhere: it stays.
            std::error_code ec;
            // The error_code overload keeps a failed delete from throwing inside the player's
            // callback.
            if (cached && !UserSongs::IsUserSong(songID)) std::filesystem::remove(SongFiles::CachedSong(songID), ec);
            LoadingMp3Ctrl::Instance().SetTitle(true, songID, true);
        });
    musicID = h;
    Dic[songID] = h;
    return h;
}

void NativeAudioMgr::ReadSuccess(eng::MusicHandle handle) {
    musicID = handle;
    // Looks the song up by handle, since the player reports only that; the id stays 0 when no
    // entry matches.
    int song = 0;
    for (const auto& [id, h] : Dic)
        if (h == handle) song = id;
    eng::Log::Error("  ReadSuccess    " + std::to_string(song));
    if (audioLoadSucce) audioLoadSucce(song);
    Destory = false;
    nowVolume = 1;
}

void NativeAudioMgr::Play() {
    const eng::MusicHandle h = MusicID();
    eng::MusicPlayer::SetVolume(h, muted ? 0 : nowVolume);
    eng::MusicPlayer::Play(h);
    ClipLength = eng::MusicPlayer::DurationMs(h);
}

void NativeAudioMgr::Pause() { eng::MusicPlayer::Pause(MusicID()); }

void NativeAudioMgr::ContinueAudio(int times) {
    Play();
    eng::Log::Error(" 继续游戏 设置的 歌曲时间   " + std::to_string(times) + "            " +
                    std::to_string(getCurrentPosition()));
}

int NativeAudioMgr::getCurrentPosition() const { return static_cast<int>(HeardClock().PositionMs()); }

void NativeAudioMgr::AudioEnd() {
    // Makes a repeated call harmless: the handle is released once, until ReadSuccess clears the
    // flag for the next song.
    if (Destory) return;
    const eng::MusicHandle h = MusicID();
    eng::MusicPlayer::Pause(h);
    eng::MusicPlayer::Release(h);
    Destory = true;
}

void NativeAudioMgr::Update(float ms) {
    if (!slowStopping) return;
    // slowSpeed is per second and ms is the frame's length: at speed 1 a 16 ms frame takes off
    // 0.016, so a full fade lasts one second. It runs on while muted.
    nowVolume -= slowSpeed * ms * 0.001f;
    if (nowVolume <= 0) {
        slowStopping = false;
        nowVolume = 0;
    }
    eng::MusicPlayer::SetVolume(MusicID(), muted ? 0 : nowVolume);
}

void NativeAudioMgr::SetMuted(bool _muted) {
    muted = _muted;
    // nowVolume is left alone, so unmuting returns to the current level, even partway through a
    // fade. Handle 0 means there is no song to set.
    if (const eng::MusicHandle h = MusicID()) eng::MusicPlayer::SetVolume(h, muted ? 0 : nowVolume);
}
