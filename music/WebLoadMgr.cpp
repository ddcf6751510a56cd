/*
 * Creates download jobs, lists songs and previews separately, and hands each job to the task host.
 * A job's writeSuccess leads back into the manager, which passes the song id to the callback
 * stored last. Finishing a job does not take it off its list.
 */
#include "music/WebLoadMgr.h"
#include "music/LoadingMp3.h"

#include <algorithm>

#include "engine/log.h"
#include "music/IEnumeratorMgr.h"

namespace {

// The first match wins, so with two jobs for one song the older one is reported. An unknown song
// gives 0.
float FirstProgress(const std::vector<std::shared_ptr<WebLoad>>& jobs, int songID) {
    for (const auto& j : jobs)
        if (j->SongID == songID) return j->GetDownloadProgress();
    return 0.0f;
}

void Start(const std::shared_ptr<WebLoad>& job, bool song) {
    IEnumeratorMgr* host = IEnumeratorMgr::Instance;
    if (!host) {
        eng::Log::Error("no task host: download of " + job->Url + " not started");
        return;
    }
    if (song)
        host->DownLoadMp3(job);
    else
        host->DownLoadAudition(job);
}

}  // namespace

void WebLoadMgr::LoadFile(int songId, std::string url, DownLoadSuccess succes) {
    // Jobs still running share this slot: when they finish, they call the new callback with their
    // own song id.
    downLoadSuccess = std::move(succes);
    auto job = std::make_shared<WebLoad>(songId, std::move(url),
                                         [this](const std::shared_ptr<WebLoad>& j) { WriteSuccess(j); });
    webLoads.push_back(job);
    Start(job, true);
}

void WebLoadMgr::WriteSuccess(const std::shared_ptr<WebLoad>& job) {
    // A dialog closed by hand gave the song up: it stays cached but does not start a run.
    if (LoadingMp3Ctrl::Instance().closeByHand) return;
    if (downLoadSuccess) downLoadSuccess(job->SongID);
}

float WebLoadMgr::GetDownloadProgress(int songID) const { return FirstProgress(webLoads, songID); }

void WebLoadMgr::RemoveWebLoad(int songID) {
    // Drops every job with this id from the list but does not cancel its request.
    std::erase_if(webLoads, [songID](const std::shared_ptr<WebLoad>& j) { return j->SongID == songID; });
}

void WebLoadMgr::LoadAudition(int songId, std::string url, DownLoadSuccess succes) {
    auditionSucces = std::move(succes);
    auto job = std::make_shared<WebLoad>(songId, std::move(url),
                                         [this](const std::shared_ptr<WebLoad>& j) { WriteAuditionSuccess(j); });
    auditionWebs.push_back(job);
    Start(job, false);
}

void WebLoadMgr::WriteAuditionSuccess(const std::shared_ptr<WebLoad>& job) {
    if (auditionSucces) auditionSucces(job->SongID);
}

float WebLoadMgr::GetAuditionDownloadProgress(int songID) const { return FirstProgress(auditionWebs, songID); }

void WebLoadMgr::ToLoad(const std::shared_ptr<WebLoad>& job) {
    // The job keeps its place in the list, so progress lookups follow the new request from here
    // on.
    job->request = WebLoad::NewRequest(job->Url);
    Start(job, true);
}

void WebLoadMgr::ToLoadAudition(const std::shared_ptr<WebLoad>& job) {
    job->request = WebLoad::NewRequest(job->Url);
    Start(job, false);
}
