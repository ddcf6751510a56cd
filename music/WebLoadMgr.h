#pragma once
// The song and preview download jobs. Only the latest caller's completion callback is kept
// (one slot for songs, one for previews).
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "music/WebLoad.h"

class WebLoadMgr : public Singleton<WebLoadMgr> {
public:
    std::vector<std::shared_ptr<WebLoad>> webLoads;
    std::vector<std::shared_ptr<WebLoad>> auditionWebs;
    DownLoadSuccess downLoadSuccess;
    DownLoadSuccess auditionSucces;

    void LoadFile(int songId, std::string url, DownLoadSuccess succes);
    void WriteSuccess(const std::shared_ptr<WebLoad>& job);
    float GetDownloadProgress(int songID) const;
    void RemoveWebLoad(int songID);
    void LoadAudition(int songId, std::string url, DownLoadSuccess succes);
    void WriteAuditionSuccess(const std::shared_ptr<WebLoad>& job);
    float GetAuditionDownloadProgress(int songID) const;
    // Restart the download of an existing job.
    void ToLoad(const std::shared_ptr<WebLoad>& job);
    void ToLoadAudition(const std::shared_ptr<WebLoad>& job);
};
