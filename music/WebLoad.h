#pragma once
// One download job: the GET request for a song or preview file and what to call once the file
// is written.
#include <functional>
#include <memory>
#include <string>

#include "core/LoadCallbacks.h"
#include "engine/net/http.h"
#include "music/SongServerConfig.h"

class WebLoad;
using WriteSuccess = std::function<void(std::shared_ptr<WebLoad> job)>;

class WebLoad {
public:
    WebLoad(int songID, std::string url, WriteSuccess onWritten)
        : request(NewRequest(url)), SongID(songID), Url(std::move(url)), writeSuccess(std::move(onWritten)) {}

    std::shared_ptr<eng::net::HttpRequest> request;
    int SongID;
    std::string Url;
    WriteSuccess writeSuccess;

    // A GET of the URL with the song server's transfer limits.
    static std::shared_ptr<eng::net::HttpRequest> NewRequest(const std::string& url) {
        return eng::net::HttpRequest::Get(url, SongServerConfig::TransferOptions());
    }

    // 0 without a request or after a network error, 1 once done, else the request's progress.
    float GetDownloadProgress() const {
        if (!request || request->isNetworkError()) return 0.0f;
        return request->downloadProgress();
    }
};
