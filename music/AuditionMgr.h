#pragma once
// Song previews: fetched when not cached, played on the music source, and reported to the
// song lists (download mask and play state of the item).
#include <memory>

#include "core/Singleton.h"
#include "engine/audio/audio_backend.h"

// The song list shows a preview's loading mask and play state; it registers itself while it
// exists, and is told nothing otherwise.
class IAuditionListener {
public:
    virtual ~IAuditionListener() = default;
    virtual void HideMask(int songId) = 0;
    virtual void UpdateMask(int songId, float value) = 0;
    virtual void SetAuditionState(int songId, int state) = 0;
};

class AuditionMgr : public Singleton<AuditionMgr> {
public:
    // Kept for the process; the listener itself decides whether its screen exists.
    static void SetListener(IAuditionListener* listener);

    AuditionMgr();

    int ClickID = -1;  // song whose preview was asked for; -1 none
    bool ClickPlay = false;
    int SongID = 0;  // song whose preview is downloading; 0 none
    bool IsUpdateProgress = false;
    bool isPlaying = false;
    float palyTimer = 0;  // ms played
    float ClipLength = 99999;

    bool IsPalying() const { return isPlaying; }

    void LoadAudition(int id);
    void StopAudition();

    void ReadSuccess(const std::shared_ptr<eng::AudioClip>& clip);
    void LoadHttpAudition(int songID);
    void DownLoadAudition(int songID, const std::string& url);
    void DownLoadSucces(int songId);
    void FinallyFail(int id);
    void GetUrlFail(int songID);

private:
    void Update(float ms);
};
