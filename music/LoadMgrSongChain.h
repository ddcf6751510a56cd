#pragma once
// The song-file fetch chain of the resource loader: signed URL, download job, cached file,
// completion. Kept apart from the loader's generic resource loading; its members move into
// LoadMgr as they stand.
#include "app/Singleton.h"
#include "music/IEnumeratorMgr.h"
#include "music/WebLoad.h"

class LoadMgrSongChain : public Singleton<LoadMgrSongChain> {
public:
    // The game's songs: fetch, cache, then downLoadSucces(songID).
    void LoadHttpMp3(int songID, DownLoadSuccess downLoadSucces);
    void ToLoad(int songID, const std::string& url);
    void DownLoadMp3Succes(int songID);
    void GetUrlFail(int songID);

    // Audio-clip variant: packed, then cached, then fetched; ReadSuccess gets the clip.
    void LoadMp3(int id, ReadMp3Success ReadSuccess);
    void LoadHttpMp3(int songID);
    void DownLoadMp3(int songID, const std::string& url);
    void DownLoadSucces(int songId);
    void FinallyFail(int id);

private:
    DownLoadSuccess downLoadSucces_;
    ReadMp3Success readSuccess_;
};
