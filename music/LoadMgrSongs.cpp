// The song-file chain of the resource loader.
#include "core/LoadMgr.h"

#include "data/CsvTables.h"
#include "data/FireBaseMgr.h"
#include "engine/log.h"
#include "music/LoadingMp3.h"
#include "music/SongFiles.h"
#include "music/UrlPath.h"
#include "music/WebLoadMgr.h"

namespace {
// Song 12 with "Start" reports the event "Download_12Start": the word follows the number with no
// separator.
void Log(const char* what, int songID) {
    FireBaseMgr::Instance().LoginEvent("Download_" + std::to_string(songID) + what);
}
}  // namespace

void LoadMgr::LoadHttpMp3(int songID, DownLoadSuccess downLoadSucces) {
    Log("Start", songID);
    // One slot: a later call replaces the callback, and DownLoadMp3Succes runs whichever is held
    // when a download ends, passing that download's song ID.
    downLoadSucces_ = std::move(downLoadSucces);
    UrlPath::Instance().Geturl(
        songID, false, [this](int id, const std::string& url) { ToLoad(id, url); }, [this](int id) { GetUrlFail(id); },
        false);
}

void LoadMgr::ToLoad(int songID, const std::string& url) {
    WebLoadMgr::Instance().LoadFile(songID, url, [this](int id) { DownLoadMp3Succes(id); });
}

void LoadMgr::DownLoadMp3Succes(int songID) {
    Log("Success", songID);
    if (downLoadSucces_) downLoadSucces_(songID);
}

// Both fetch paths end here when no address comes. The dialog opens in its failed state, and
// neither stored callback is run.
void LoadMgr::GetUrlFail(int songID) {
    Log("Fail", songID);
    LoadingMp3Ctrl::Instance().SetTitle(true, songID, true);
    eng::Log::Warning("song " + std::to_string(songID) + ": no download address");
}

void LoadMgr::LoadMp3(int id, ReadMp3Success ReadSuccess) {
    // Kept as a member because the clip may be read twice: now, and again in DownLoadSucces after
    // a fetch.
    readSuccess_ = std::move(ReadSuccess);
    IEnumeratorMgr* host = IEnumeratorMgr::Instance;
    if (!host) return;
    auto fetch = [this](int songId) { LoadHttpMp3(songId); };
    if (SongCommonData::InStreaming(id))
        host->StreamingLoadMp3(id, readSuccess_, fetch);
    else
        host->PersistentLoadMp3(id, readSuccess_, fetch);
}

void LoadMgr::LoadHttpMp3(int songID) {
    Log("Start", songID);
    // An open dialog now moves its bar by elapsed time instead of scene and music progress.
    LoadingMp3Ctrl::Instance().netloading = true;
    UrlPath::Instance().Geturl(
        songID, false, [this](int id, const std::string& url) { DownLoadMp3(id, url); },
        [this](int id) { GetUrlFail(id); }, false);
}

void LoadMgr::DownLoadMp3(int songID, const std::string& url) {
    WebLoadMgr::Instance().LoadFile(songID, url, [this](int id) { DownLoadSucces(id); });
}

void LoadMgr::DownLoadSucces(int songId) {
    Log("Success", songId);
    // The second read, now of the cached file. Its failure goes to FinallyFail, which only logs,
    // and not back to the fetch, so an unreadable file cannot loop between download and read.
    if (IEnumeratorMgr* host = IEnumeratorMgr::Instance)
        host->PersistentLoadMp3(songId, readSuccess_, [this](int id) { FinallyFail(id); });
}

void LoadMgr::FinallyFail(int id) {
    eng::Log::Info(" Resource   - >  DownLoad  - >  Read   persistentDataPath  fail ID " + std::to_string(id));
}
