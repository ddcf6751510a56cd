#pragma once
// The block track: prepares a run for a chosen song (music, beat map, tempo and speed), loads
// the run's scene once the music is ready, and during the run spawns blocks, long-block tails
// and bombs 5 s ahead of their note times, moves them towards the player, treats a block
// that passes the player as a miss, tracks progress and stars, flies the galaxy halo and
// detects the end of the song.
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "gameplay/RunClock.h"
#include "gameplay/TrackSpawner.h"
#include "music/Mp3DataMgr.h"

namespace lanes {
struct Before;
}

class BlockBase;
class BombBase;
class Galaxy;
struct Difficulty;

enum class DifficultyModel { None = 0, Difficulty = 1 };

const char* SongLenthName(SongLenth s);
const char* DifficultyModelName(DifficultyModel m);

class BlockLogic : public Singleton<BlockLogic> {
public:
    // The script condition on what is on the track ahead ({"wait_for": {"onTrack": KIND}}).
    static void RegisterScriptConditions();

    // What the track did in the current run, for run reports and dumps (reset with the track).
    struct RunCounters {
        int blocksSpawned = 0;  // blocks (tails not counted)
        int tailPieces = 0;
        int bombsSpawned = 0;
        int movingBlocks = 0;
        int misses = 0;
        // Of those, the ones after the song's end: tail pieces of a last long note that reach
        // the player in the coin run, where blocks are no longer struck.
        int missesAfterSong = 0;
    };

    BlockLogic();
    void AfterCreate() override;

    int ToPalyMp3Id = 0;  // the song the player asked for
    int lastSongId = 0;   // the song whose scene was loaded; a run's table look-ups use it
    int playCount = 0;    // runs started since launch outside the tutorial
    SongLenth songLenth = SongLenth::Short;
    DifficultyModel m_DifficultyModel = DifficultyModel::None;
    int RandomSceneID = 0;
    std::shared_ptr<OneMp3> mp3Data;
    std::shared_ptr<std::vector<Main>> mains;
    int currentIndex = 0;      // next entry to spawn
    int lastcurrentIndex = 0;  // next entry whose duration is not yet in songPlayTime
    float timeScale = 0;       // duration units per second
    float songPlayTime = 0;    // s, song time at which entry currentIndex starts
    int blockPlayTime = 0;     // ms, the run clock's reading
    RunClock runClock{blockPlayTime};
    int audioLenth = 0;        // ms, run length
    float m_heightScale = 0;   // world units per beat
    float startBockSpeed = 0;  // world units per second
    float speedScale = 1;      // within [1, 2.5]
    float speedCutTimer = 0;
    int realCutTime = 0;  // slow-down steps taken; never reset
    bool SpeedCutSwitch = false;
    float posXs[5] = {23.6f, 24.3f, 25.0f, 25.7f, 26.4f};
    std::vector<BlockBase*> Blocks;  // live blocks and pieces in spawn order
    std::vector<BombBase*> Bombs;    // live bombs in spawn order
    BlockBase* lastBlock = nullptr;  // survives Reset
    int createBlockCount = 0;
    bool End = false;   // the last block of the run has been spawned
    int LongBeat = 16;  // an entry longer than this gets a tail
    int bombIndex = 0;
    int bombCirculationCount = 10;
    float difficultyScale = 10;  // bomb chance level, 0 to 10
    int MoveBlockCirculationCount = 0;
    int moveBlockCount = 0;  // survives Reset
    float MoveTime = 0;      // s; a moving block sweeps across in half of it
    int changeCount = 32;    // blocks per colour
    int nowColorBlock = 0;
    int blockColorIndex = 0;  // 0 to 2
    bool colorForward = true;
    int missCount = 0;       // misses in the tutorial run
    float gameProgress = 0;  // 0 to 1
    Galaxy* _Galaxy = nullptr;
    bool GalaxyMove = false;
    RunCounters counters;

    static constexpr float galaxySpeed = 200;
    static constexpr float show = 350;
    static constexpr float miss = -1000;
    static constexpr float blockHeight = 0;
    static constexpr int LeadMs = 5000;  // spawn lead before a note's time

    float curBpm() const { return _curBpm; }
    void set_curBpm(float bpm);
    float bpmScale() const { return _bmpScale; }
    float blockSpeed() const { return startBockSpeed * speedScale; }

    // False, with mapError set and the loading dialog showing its failure, when the song's
    // beat map cannot be played: the music is not loaded and no run starts.
    bool PrepareBlockAndSong(int songId);
    // The track's half of the preparation: beat map, tempo, speed, reset (no music).
    void PrepareBlock(int songId);
    // Why the last prepared song's beat map cannot be played; empty when it can.
    std::string mapError;
    void CheckSong(int songID);
    void LoadScene(int songID);
    // The scenes LoadScene may load for the chosen outfit (both outer-space ones, of which it
    // draws one), without drawing anything.
    std::vector<std::string> RunSceneNames() const;
    void SceneInit();
    void GameStart();
    void Reset();
    void ClearBlock();
    void SignRemoveBlock(BlockBase* block);
    void RemoveBomb(BombBase* bomb);
    void SignRemoveBomb(BombBase* bomb);
    void ShowGalaxy();
    void HideGalaxy();
    void SetDifficultyModel(DifficultyModel model);
    void SetRandomSceneId();
    void ChangeColor(bool change);
    void AddBlockSpeed(float speed);

    // Per-frame update on the Float lane.
    void Update(int t1, float t2);

    // The steps of a run, public so the rules can be checked one at a time.
    void UseNewBPM(int songId);
    void SetbombCirculationCount(int songId);
    void EndChick();
    void UpdateProgress();
    void MoveLogic(float dt);
    void CreateLogic();
    void CreateABlock();
    void SpeedCut(float dt);
    void GalaxyMoveAction(float dt);
    void ArriveLogic(BlockBase* block);
    float GetSongTime(int index);
    float GetNextTime(int index) const;
    bool ISLastBlock() const;
    int LongToBlcokCount(int index) const;
    // The rules live in the pure parts (LaneChooser.h, BombPlanner.h, TrackSpawner.h for what
    // comes at an entry, TrackJudge.h for arrival and misses); these feed them this run.
    float SetDifficulty();
    float CsvLogic();
    float GetOffest(int I);
    int GetIndexByPos(float value) const;
    // What the lane chooser reads of the blocks and entries before the next one.
    lanes::Before LaneInputs() const;
    bool IsMove(float& endPos);
    BombBase* CreateBomb(BlockBase* block);
    int GetBombOffest(int blockLane);
    bool WidthBomboMove(float blockPosX, float bomboX, float& endPos) const;
    BlockBase* ColorBlock();
    BlockBase* ColorLongBlock();
    void RemoveBock(BlockBase* block);

    // The run's difficulty row (by lastSongId), or null.
    const Difficulty* RunDifficulty() const;

private:
    float _curBpm = 0;
    float _bmpScale = 1;
};
