/*
 * Plays a song preview from the cache, or downloads it first. LoadAudition tries a cached read; if
 * that fails, the path runs through LoadHttpAudition, DownLoadAudition and DownLoadSucces to a
 * second read, whose failure is only logged, so a bad file does not start a loop of downloads.
 * ClickID is the preview last asked for and SongID the one being fetched; they can differ. A timer
 * event drives Update, which moves the download mask and notices the end of playback.
 */
#include "music/AuditionMgr.h"

#include "core/Notice.h"
#include "core/TimeMgr.h"
#include "engine/log.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"
#include "music/UrlPath.h"
#include "music/WebLoadMgr.h"

namespace {
// The song list (which forwards to the results list) shows the mask and the play state; it
// is told only while it exists.
IAuditionListener* gListener = nullptr;
IAuditionListener* Songs() { return gListener; }
}  // namespace

void AuditionMgr::SetListener(IAuditionListener* listener) { gListener = listener; }

AuditionMgr::AuditionMgr() {
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { Update(ms); });
}

void AuditionMgr::LoadAudition(int id) {
    if (SongID != 0 && Songs()) Songs()->HideMask(SongID);
    ClickPlay = true;
    ClickID = id;
    if (!IEnumeratorMgr::Instance) return;
    IEnumeratorMgr::Instance->PersistentLoadAudition(
        id, [this](const std::shared_ptr<eng::AudioClip>& clip) { ReadSuccess(clip); },
        [this](int songId) { LoadHttpAudition(songId); });
}

void AuditionMgr::ReadSuccess(const std::shared_ptr<eng::AudioClip>& clip) {
    if (Songs()) Songs()->HideMask(ClickID);
    AudioMgr::Instance().PlayAudition(clip);
    if (Songs()) Songs()->SetAuditionState(ClickID, 0);
    palyTimer = 0;
    isPlaying = true;
    // A null clip gives length 0, so the next tick that adds time ends the preview.
    ClipLength = clip ? static_cast<float>(clip->lengthMs()) : 0;
}

void AuditionMgr::LoadHttpAudition(int songID) {
    UrlPath::Instance().Geturl(
        songID, false, [this](int id, const std::string& url) { DownLoadAudition(id, url); },
        [this](int id) { GetUrlFail(id); }, true);
}

void AuditionMgr::DownLoadAudition(int songID, const std::string& url) {
    IsUpdateProgress = true;
    SongID = songID;
    if (Songs()) Songs()->UpdateMask(songID, 1);
    WebLoadMgr::Instance().LoadAudition(songID, url, [this](int id) { DownLoadSucces(id); });
}

void AuditionMgr::DownLoadSucces(int songId) {
    // Without this the next tick would draw the mask again.
    IsUpdateProgress = false;
    if (Songs()) Songs()->HideMask(songId);
    SongID = 0;
    // Plays only what is still wanted: if 7 was being fetched and the player has since picked 9 or
    // stopped, 7 is not played.
    if (songId == ClickID && ClickPlay && IEnumeratorMgr::Instance)
        IEnumeratorMgr::Instance->PersistentLoadAudition(
            songId, [this](const std::shared_ptr<eng::AudioClip>& clip) { ReadSuccess(clip); },
            [this](int id) { FinallyFail(id); });
}

void AuditionMgr::FinallyFail(int id) {
    eng::Log::Info(" Resource   - >  DownLoad  - >  Read   persistentDataPath  fail ID " + std::to_string(id));
}

void AuditionMgr::GetUrlFail(int songID) {
    eng::Log::Info("  链接 请求  失败");
    if (Songs()) Songs()->HideMask(songID);
    Notice::Tip("Network link failure");
}

void AuditionMgr::StopAudition() {
    ClickPlay = false;
    isPlaying = false;
    AudioMgr::Instance().StopAudition();
}

void AuditionMgr::Update(float ms) {
    if (IsUpdateProgress) {
        // The mask shrinks as the download grows: progress 0.25 gives 0.75.
        if (Songs()) Songs()->UpdateMask(SongID, 1 - WebLoadMgr::Instance().GetAuditionDownloadProgress(SongID));
    }
    if (isPlaying) {
        palyTimer += ms;
        // The end is judged by summed tick time, not by asking the source: a 30000 ms clip ends on
        // the first tick that takes the sum above 30000.
        if (palyTimer > ClipLength) {
            if (Songs()) Songs()->SetAuditionState(ClickID, 1);
            isPlaying = false;
            ClickID = -1;
        }
    }
}
