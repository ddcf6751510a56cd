#include "music/IEnumeratorMgr.h"

#include <system_error>

#include "engine/atomic_file_writer.h"
#include "engine/audio/audio_file.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "music/LoadingMp3.h"
#include "music/SongFiles.h"
#include "music/SongServerConfig.h"
#include "music/TimeoutAsyncOperationHelper.h"
#include "music/WebLoad.h"

IEnumeratorMgr* IEnumeratorMgr::Instance = nullptr;
std::function<std::shared_ptr<SceneLoadOperation>(const std::string&)> IEnumeratorMgr::sceneLoader;

IEnumeratorMgr::IEnumeratorMgr() {
    Instance = this;
    eng::World::Get().AddUpdatable(this);
}

IEnumeratorMgr::~IEnumeratorMgr() {
    // A newer instance may already have taken the pointer, and then it is left alone.
    if (Instance == this) Instance = nullptr;
}

void IEnumeratorMgr::OnDestroy() {
    eng::World::Get().RemoveUpdatable(this);
    if (Instance == this) Instance = nullptr;
}

// A routine started from inside a step waits in incoming_, because growing tasks_ there would
// invalidate the loop in EngineUpdate; that loop first steps it on the next update.
void IEnumeratorMgr::StartCoroutine(Routine routine) {
    if (routine.done()) return;
    (stepping_ ? incoming_ : tasks_).push_back(std::move(routine));
}

void IEnumeratorMgr::EngineUpdate(float) {
    stepping_ = true;
    for (auto& t : tasks_) t.Step();
    stepping_ = false;
    std::erase_if(tasks_, [](const Routine& t) { return t.done(); });
    for (auto& t : incoming_) tasks_.push_back(std::move(t));
    incoming_.clear();
}

// URL check: a GET that stops as soon as the status is in, so the song is not fetched twice.
void IEnumeratorMgr::CheckURL(int songID, std::string url, GeturlCB cb, GeturlCBErr cbErr) {
    StartCoroutine(CheckUrlRoutine(songID, std::move(url), std::move(cb), std::move(cbErr)));
}

Routine IEnumeratorMgr::CheckUrlRoutine(int songID, std::string url, GeturlCB cb, GeturlCBErr cbErr) {
    eng::net::HttpOptions options = SongServerConfig::TransferOptions();
    options.statusOnly = true;
    auto request = eng::net::HttpRequest::Get(url, options);
    request->Send();
    co_await WaitRequest(request);
    // Only 200 counts as reachable; another 2xx answer goes to cbErr too.
    const bool ok = !request->isNetworkError() && request->responseCode() == 200;
    // Lets go of the check's request before the callback, which may start the real download.
    request.reset();
    if (ok) {
        if (cb) cb(songID, url);
    } else if (cbErr) {
        cbErr(songID);
    }
}

void IEnumeratorMgr::LoadSceneAsyc(std::string sceneName, SceneInitSuccessCb initCb) {
    StartCoroutine(LoadSceneByAsyc(std::move(sceneName), std::move(initCb)));
}

Routine IEnumeratorMgr::LoadSceneByAsyc(std::string sceneName, SceneInitSuccessCb initCb) {
    if (!sceneLoader) {
        eng::Log::Error("no scene loader: cannot load scene " + sceneName);
        co_return;
    }
    asyncOperation = sceneLoader(sceneName);
    // A named awaiter: GCC 12 mishandles a lambda temporary inside co_await.
    WaitUntil loaded{[op = asyncOperation] { return !op || op->isDone(); }};
    // A null operation from the loader counts as finished, so initCb still runs. The lambda holds
    // its own copy of the operation, so a second load that replaces the member does not change
    // what this one waits for.
    co_await loaded;
    asyncOperation.reset();
    if (initCb) initCb();
}

float IEnumeratorMgr::GetSceneAndMusicProgress(int) const {
    if (!asyncOperation) return 0.0f;
    if (asyncOperation->isDone()) return 1.0f;
    return asyncOperation->progress();
}

void IEnumeratorMgr::DownLoadMp3(std::shared_ptr<WebLoad> job) { StartCoroutine(ToDownLoad(std::move(job), true)); }

void IEnumeratorMgr::DownLoadAudition(std::shared_ptr<WebLoad> job) {
    StartCoroutine(ToDownLoad(std::move(job), false));
}

// Song and preview downloads. The body streams into a temporary file beside the cached one and
// only a complete status-200 answer that is a whole MP3 stream takes its place: an error page,
// an empty or cut-off body leave the cache as it was (a good copy stays).
Routine IEnumeratorMgr::ToDownLoad(std::shared_ptr<WebLoad> job, bool song) {
    auto request = job->request;
    // A job already under way is served by the task that started it (ToLoad makes a new request).
    if (request->sent()) co_return;
    // Shared with the sink below, so the writer lives as long as the request can deliver bytes.
    auto file = std::make_shared<eng::AtomicFileWriter>(song ? SongFiles::CachedSong(job->SongID)
                                                             : SongFiles::CachedAudition(job->SongID));
    request->SetBodySink([file](std::string_view bytes) { return file->Append(bytes); });
    request->Send();
    co_await WaitRequest(request);
    const std::string failure = KeepDownload(*request, *file);
    // Runs on success and failure alike, and only after KeepDownload, which still needs the
    // temporary file.
    file->Discard();
    if (!failure.empty()) {
        eng::Log::Info("下载失败 " + failure);
        // A failed preview is only logged; a failed song also raises an alert and updates the
        // loading title.
        if (song) {
            eng::Log::Alert(eng::LogLevel::Warning,
                            "song " + std::to_string(job->SongID) +
                                " could not be downloaded: " + DescribeFailure(*request, failure));
            LoadingMp3Ctrl::Instance().SetTitle(true, job->SongID, true);
        }
        co_return;
    }
    if (job->writeSuccess) job->writeSuccess(job);
}

std::string IEnumeratorMgr::DescribeFailure(const eng::net::HttpRequest& request, const std::string& failure) {
    using eng::net::HttpFailure;
    if (request.isNetworkError()) {
        switch (request.failure()) {
            case HttpFailure::Unreachable: return "the song server cannot be reached (" + failure + ")";
            case HttpFailure::TimedOut: return "the download stalled or ran out of time (" + failure + ")";
            case HttpFailure::CutOff: return "the song server broke off the download (" + failure + ")";
            case HttpFailure::TooLarge: return "too large (" + failure + ")";
            case HttpFailure::TooManyRedirects: return "too many redirects";
            default: return "the transfer failed (" + failure + ")";
        }
    }
    if (request.responseCode() == 404) return "not found on the song server (HTTP 404)";
    if (request.responseCode() != 200) return "the song server answered HTTP " + std::to_string(request.responseCode());
    // Depends on wording: text that starts with "cannot ", like the fallback in KeepDownload,
    // means a save problem, while messages that start with the file name, such as its "empty
    // answer", fall through to "not a song".
    if (failure.starts_with("cannot ")) return "it could not be saved (" + failure + ")";
    return "not a song (" + failure + ")";
}

// Returns an empty string once the download has replaced the cached file, otherwise the reason.
// The body is read back and checked before Commit, since Commit is the step that gives up the old
// copy.
std::string IEnumeratorMgr::KeepDownload(const eng::net::HttpRequest& request, eng::AtomicFileWriter& file) {
    // The writer's own error is preferred, since a failed write says more about the cause than the
    // request's text.
    if (request.isNetworkError()) return file.error().empty() ? request.error() : file.error();
    if (request.responseCode() != 200) return "HTTP " + std::to_string(request.responseCode());
    const std::string name = file.target().filename().string();
    if (file.temporaryPath().empty()) return name + ": empty answer";
    const auto bytes = eng::ReadFile(file.temporaryPath());
    if (!bytes) return name + ": cannot read the download back";
    std::string why;
    if (!eng::ReadWholeMp3Info({reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()}, &why))
        return name + ": " + why;
    std::string failure;
    // An empty reason would read as success to the caller, so a Commit that fails without one gets
    // a text here.
    if (!file.Commit(&failure) && failure.empty()) failure = "cannot write " + file.target().string();
    return failure;
}

void IEnumeratorMgr::StreamingLoadMp3(int id, ReadMp3Success success, ReadMp3Fail fail) {
    StartCoroutine(LoadClip(SongFiles::SongPath(id), false, id, false, std::move(success), std::move(fail)));
}

void IEnumeratorMgr::PersistentLoadMp3(int id, ReadMp3Success success, ReadMp3Fail fail) {
    StartCoroutine(LoadClip(SongFiles::SongPath(id), true, id, false, std::move(success), std::move(fail)));
}

void IEnumeratorMgr::PersistentLoadAudition(int id, ReadMp3Success success, ReadMp3Fail fail) {
    StartCoroutine(LoadClip(SongFiles::AuditionPath(id), true, id, true, std::move(success), std::move(fail)));
}

Routine IEnumeratorMgr::LoadClip(std::string relPath, bool cached, int id, bool audition, ReadMp3Success success,
                                 ReadMp3Fail fail) {
    std::error_code ec;
    const std::filesystem::path file = eng::Storage::DataDir() / relPath;
    // Packed files skip this test and go straight to the load.
    if (cached && !SongFiles::UsableCachedFile(file)) {
        if (fail) fail(id);
        co_return;
    }
    auto request = std::make_shared<ClipLoadRequest>();
    request->file = relPath;
    request->clip = eng::Audio::LoadClipFile(
        relPath, cached ? eng::AudioRoot::PrivateStorage : eng::AudioRoot::Streaming, &request->error);
    (audition ? loadRequestAudition : loadRequest) = request;
    // Arrives on a later frame, like every load.
    co_await NextFrame{};
    if (!request->clip) {
        // A cached file that is not audio would fail on every start; drop it so the next
        // request fetches it anew.
        if (cached) std::filesystem::remove(file, ec);
        // Comes after the removal, because the callback may start a new fetch of the same file, as
        // the preview's does.
        if (fail) fail(id);
        co_return;
    }
    if (success) success(request->clip);
}

void IEnumeratorMgr::GetServerTime(std::string url, GetTimeResult actionResult) {
    StartCoroutine(GetTime(std::move(url), std::move(actionResult)));
}

Routine IEnumeratorMgr::GetTime(std::string url, GetTimeResult actionResult) {
    auto request = eng::net::HttpRequest::Get(url);
    request->Send();
    TimeoutAsyncOperationHelper helper(request, kTimeRequestLimitMs);
    co_await helper.Wait();
    // Null means the time limit passed. A request that is passed on may still have failed, so the
    // callback has to check it.
    if (actionResult) actionResult(helper.IsTimeout ? nullptr : request);
    // Ends a transfer still running after a timeout. It follows the callback, which may still be
    // reading the request.
    request->Abort();
}

void IEnumeratorMgr::InvokeCall(double seconds, InvokeCB cb) { StartCoroutine(Call(seconds, std::move(cb))); }

Routine IEnumeratorMgr::Call(double seconds, InvokeCB cb) {
    co_await WaitForSeconds(seconds);
    if (cb) cb();
}

void IEnumeratorMgr::CacheLog(std::vector<std::string> names, std::function<void(const std::string&)> send) {
    // Names added during a replay join its queue and go out through the send that replay was
    // started with.
    logs.insert(logs.end(), names.begin(), names.end());
    // One replay at a time keeps the order and the pace of one event per frame.
    if (!replaying_) StartCoroutine(CacheLogStart(std::move(send)));
}

Routine IEnumeratorMgr::CacheLogStart(std::function<void(const std::string&)> send) {
    replaying_ = true;
    while (!logs.empty()) {
        // Copied and removed before send, so a send that calls CacheLog can change logs without
        // disturbing this step.
        const std::string name = logs.front();
        logs.erase(logs.begin());
        if (send) send(name);
        // Three names go out on three successive updates; the loop then looks again and picks up
        // names added meanwhile.
        co_await NextFrame{};
    }
    replaying_ = false;
}
