#pragma once
// The task host: runs every long operation of the game as a resumable task on the main thread
// (URL checks, song and preview downloads, file loads, scene loads, the time request, delayed
// calls, the replay of held-back analytics events). Attached to the root object at start-up,
// before the scheduler; steps its tasks once per frame with the engine's per-frame work.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LoadCallbacks.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/net/http.h"
#include "engine/node.h"
#include "engine/world.h"
#include "music/Routine.h"

class WebLoad;
namespace eng {
class AtomicFileWriter;
}

using GeturlCB = std::function<void(int songID, const std::string& url)>;
using GeturlCBErr = std::function<void(int songID)>;
using ReadMp3Fail = std::function<void(int id)>;
using InvokeCB = std::function<void()>;
using SceneInitSuccessCb = std::function<void()>;
// The finished time request, or nothing when the time service did not answer in time.
using GetTimeResult = std::function<void(std::shared_ptr<eng::net::HttpRequest> request)>;

// A scene load in progress, as the scene loader reports it.
class SceneLoadOperation {
public:
    virtual ~SceneLoadOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const = 0;
};

// A file load: the clip, or the reason there is none.
struct ClipLoadRequest {
    std::string file;  // relative to its root
    std::shared_ptr<eng::AudioClip> clip;
    std::string error;
};

class IEnumeratorMgr : public eng::Component, public eng::Updatable {
public:
    static IEnumeratorMgr* Instance;
    // Starts a scene load by name. Set by the scene subsystem; without it a scene load logs an
    // error and reports nothing.
    static std::function<std::shared_ptr<SceneLoadOperation>(const std::string& sceneName)> sceneLoader;
    static constexpr double kTimeRequestLimitMs = 30000;

    std::shared_ptr<SceneLoadOperation> asyncOperation;
    std::shared_ptr<ClipLoadRequest> loadRequest;
    std::shared_ptr<ClipLoadRequest> loadRequestAudition;
    std::vector<std::string> logs;

    IEnumeratorMgr();
    ~IEnumeratorMgr() override;
    void OnDestroy() override;
    void EngineUpdate(float dt) override;

    // Runs a routine as a task of the host.
    void StartCoroutine(Routine routine);
    std::size_t taskCount() const { return tasks_.size(); }

    void CheckURL(int songID, std::string url, GeturlCB cb, GeturlCBErr cbErr);
    void LoadSceneAsyc(std::string sceneName, SceneInitSuccessCb initCb);
    void LoadScene(std::string sceneName, SceneInitSuccessCb initCb) {
        LoadSceneAsyc(std::move(sceneName), std::move(initCb));
    }
    void DownLoadMp3(std::shared_ptr<WebLoad> job);
    void DownMp3(std::shared_ptr<WebLoad> job) { DownLoadMp3(std::move(job)); }
    void DownLoadAudition(std::shared_ptr<WebLoad> job);
    void Audition(std::shared_ptr<WebLoad> job) { DownLoadAudition(std::move(job)); }
    void StreamingLoadMp3(int id, ReadMp3Success success, ReadMp3Fail fail);
    void StreamingToLoad(int id, ReadMp3Success success, ReadMp3Fail fail) {
        StreamingLoadMp3(id, std::move(success), std::move(fail));
    }
    void PersistentLoadMp3(int id, ReadMp3Success success, ReadMp3Fail fail);
    void PersistentLoad(int id, ReadMp3Success success, ReadMp3Fail fail) {
        PersistentLoadMp3(id, std::move(success), std::move(fail));
    }
    void PersistentLoadAudition(int id, ReadMp3Success success, ReadMp3Fail fail);
    void PersistentToLoadAudition(int id, ReadMp3Success success, ReadMp3Fail fail) {
        PersistentLoadAudition(id, std::move(success), std::move(fail));
    }
    void GetServerTime(std::string url, GetTimeResult actionResult);
    void InvokeCall(double seconds, InvokeCB cb);
    // Hands the names to send, one per frame in order, to send (the analytics gateway's
    // prefixed-event call).
    void CacheLog(std::vector<std::string> names, std::function<void(const std::string&)> send);
    float GetSceneAndMusicProgress(int songID) const;
    void SetLocalState() { loadRequest.reset(); }

    // Whether a finished song or preview download may replace the cached file: "" when it was
    // a complete status-200 answer holding a whole MP3 stream, and the file was committed;
    // otherwise why not (the file stays uncommitted).
    static std::string KeepDownload(const eng::net::HttpRequest& request, eng::AtomicFileWriter& file);
    // A failed download in words a player can act on: not found, not a song, stalled, too
    // large, too many redirects, server unreachable.
    static std::string DescribeFailure(const eng::net::HttpRequest& request, const std::string& failure);

private:
    Routine CheckUrlRoutine(int songID, std::string url, GeturlCB cb, GeturlCBErr cbErr);
    Routine LoadSceneByAsyc(std::string sceneName, SceneInitSuccessCb initCb);
    Routine ToDownLoad(std::shared_ptr<WebLoad> job, bool song);
    // A clip from the streaming area (packed) or private storage (cached; a cached file that
    // is not audio is removed).
    Routine LoadClip(std::string relPath, bool cached, int id, bool audition, ReadMp3Success success, ReadMp3Fail fail);
    Routine GetTime(std::string url, GetTimeResult actionResult);
    Routine Call(double seconds, InvokeCB cb);
    Routine CacheLogStart(std::function<void(const std::string&)> send);

    std::vector<Routine> tasks_;
    std::vector<Routine> incoming_;  // started while the tasks were being stepped
    bool stepping_ = false;
    bool replaying_ = false;
};
