/*
 * Runs the note track of a song, from loading its map to clearing it away. Preparation reads the
 * map, derives speeds and clears the last run; the audio callback then leads through CheckSong and
 * LoadScene to SceneInit, and GameStart fixes the run's length. Update then advances the clock,
 * tests for the end, moves what is on the track and spawns the next map entry when its time is
 * near. Spawning shares currentIndex, songPlayTime and lastBlock, so their order of change
 * matters. Blocks and bombs come from pools and are held in lists kept in spawn order.
 */
#include "gameplay/BlockLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/PoolMgr.h"
#include "core/Preloaded.h"
#include "core/ScriptSupport.h"
#include "core/TimeMgr.h"
#include "data/CsvTables.h"
#include "data/FireBaseMgr.h"
#include "data/LogEventData.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/random.h"
#include "gameplay/BombPlanner.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/GoldLogic.h"
#include "gameplay/LaneChooser.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/RunScreens.h"
#include "gameplay/RunningLogEvent.h"
#include "gameplay/SceneMgr.h"
#include "gameplay/TrackJudge.h"
#include "gameplay/entities/Blocks.h"
#include "gameplay/entities/Bombs.h"
#include "gameplay/entities/Galaxy.h"
#include "music/AuditionMgr.h"
#include "music/IEnumeratorMgr.h"
#include "music/LoadingMp3.h"
#include "music/NativeAudioMgr.h"
#include "music/WebLoadMgr.h"

// Where a step names a screen or service of a later subsystem (in-run screen, miss prompt,
// results, advertisements), the call is made there once that subsystem exists.

namespace {
constexpr float kUnitsPerBeat = 13.333333f;
// Map entry lengths count in these: 32 is a full beat, 8 a quarter of one.
constexpr int kEntryUnitsPerBeat = 32;
constexpr float kMinSpeedScale = 1.0f, kMaxSpeedScale = 2.5f;
constexpr int kRandomScene = 6;
constexpr int kOuterSpaceScene = 0;

// Entries of another type put nothing on the track, but their length still moves the song time on.
bool IsNote(const Main& m) { return m.type == static_cast<int>(ChaptersType::Cl); }

::SceneType CurrentSceneType() { return SceneMgr::Instance().SceneType; }

// Also true when there is no MainScript. ArriveLogic plays miss effects, breaks the combo and
// slows the track under this condition alone.
bool AimsDirectly() { return !CommonComs::MainScript || CommonComs::MainScript->BulletTest; }

// Scripts wait for what is on the track ahead of the gun, e.g. before taking a picture:
// {"wait_for": {"onTrack": "Bomb", "within": 14}} holds once a live bomb (of either look) is
// between the player and 14 units ahead; "Block" and "LongBlock" (a tail's piece) likewise.
void RegisterTrackCondition() {
    ScriptSupport::RegisterCondition(
        "onTrack",
        [](const nlohmann::json& cond, std::string*) -> std::optional<bool> {
            const BlockLogic* track = BlockLogic::InstanceOrNull();
            if (!track) return false;  // no run yet
            const std::string kind = cond["onTrack"].get<std::string>();
            const float within = cond.value("within", 20.0f);
            auto near = [within](const EntityBase* e) {
                // Objects given back to their pool can stay in the lists for a while, so activity
                // is tested as well as distance. ArriveZ and the given distance both count as
                // inside.
                return e->IsActive() && e->_Pos().z >= EntityBase::ArriveZ && e->_Pos().z <= within;
            };
            if (kind == "Bomb") return std::any_of(track->Bombs.begin(), track->Bombs.end(), near);
            // Takes whatever is neither Bomb nor Block as LongBlock, so a new kind has to be added
            // here as well as in the check below.
            const Entity_Type want = kind == "Block" ? Entity_Type::Block : Entity_Type::LongBlock;
            return std::any_of(track->Blocks.begin(), track->Blocks.end(),
                               [&](const BlockBase* b) { return b->entity_Type() == want && near(b); });
        },
        [](const nlohmann::json& cond, std::string* error) {
            const auto& k = cond["onTrack"];
            const bool kind = k == "Bomb" || k == "Block" || k == "LongBlock";
            const bool within =
                !cond.contains("within") || (cond["within"].is_number() && cond["within"].get<double>() > 0);
            if (kind && within) return true;
            if (error)
                *error =
                    "wait_for: \"onTrack\" takes \"Bomb\", \"Block\" or \"LongBlock\", and \"within\" a distance ahead";
            return false;
        });
}
}  // namespace

const char* SongLenthName(SongLenth s) {
    switch (s) {
        case SongLenth::None: return "None";
        case SongLenth::Short: return "Short";
        case SongLenth::Long: return "Long";
    }
    return "?";
}

const char* DifficultyModelName(DifficultyModel m) { return m == DifficultyModel::Difficulty ? "Difficulty" : "None"; }

void BlockLogic::RegisterScriptConditions() { RegisterTrackCondition(); }

BlockLogic::BlockLogic() {
    // Room for a dense song: the lists never grow during a run.
    Blocks.reserve(1024);
    Bombs.reserve(256);
    // The subscription is made in the constructor alone, so a TimeMgr created later does not drive
    // Update through this line.
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Float, [this](int t1, float t2) { Update(t1, t2); });
}

void BlockLogic::AfterCreate() {
    RegisterTrackEntities();
    Preloaded::Instance().LoadBlock();
    Preloaded::Instance().LoadEffect();
}

// Sets map units per second along with the bpm: 120 gives 120 x 32 / 60 = 64, so an entry of 32
// lasts half a second. A bpm of 0 gives 0, which the time functions test for before dividing.
void BlockLogic::set_curBpm(float bpm) {
    _curBpm = bpm;
    timeScale = bpm * kEntryUnitsPerBeat / 60.0f;
}

// Goes by lastSongId, which LoadScene sets, so while a new song is still being prepared this is
// the row of the one before.
const Difficulty* BlockLogic::RunDifficulty() const { return DifficultyMgr::Instance().GetSingleData(lastSongId); }

// ---- preparation -------------------------------------------------------------------------

bool BlockLogic::PrepareBlockAndSong(int songId) {
    // Clears the old run and sets mapError, which decides whether the audio is loaded at all.
    PrepareBlock(songId);
    if (!mapError.empty()) {
        // A run without its notes would pay a full run for nothing: the song does not start,
        // and the loading dialog shows its failure.
        LoadingMp3Ctrl::Instance().SetTitle(true, songId, true);
        return false;
    }
    // True means the map was usable, not that the song is ready: the scene change starts from this
    // callback.
    NativeAudioMgr::Instance().LoadAAudio(songId, [](int id) { BlockLogic::Instance().CheckSong(id); });
    LogEventDataCtrl::Instance().PlayAtFirstDay();
    RunningLogEvent::Instance().LoadLog();
    return true;
}

// The order counts: the map's bpm must be set before the camera and UseNewBPM read it, and
// UseNewBPM must set m_heightScale before the start speed is worked out.
void BlockLogic::PrepareBlock(int songId) {
    Mp3DataMgr& maps = Mp3DataMgr::Instance();
    maps.ReadData(std::to_string(songId) + "_all");
    mp3Data = maps.oneMp3;
    mains = mp3Data ? mp3Data->main : nullptr;
    set_curBpm(mp3Data ? mp3Data->bpm : 0);
    mapError = maps.lastError;
    // A map that failed part way may still have entries; without them CreateABlock spawns nothing.
    if (!mapError.empty()) mains = nullptr;
    CameraLogic::Instance().SetCamerMoveScale(curBpm());
    UseNewBPM(songId);
    // The map's bpm cancels out when a row exists. Map 150 and newBpm 120 give a scale of 0.8, a
    // height scale of 10.67, and 10.67 x 150 / 60 = 26.7 units a second, the speed of a plain 120
    // bpm song.
    startBockSpeed = m_heightScale * curBpm() / 60.0f;
    Reset();
    HideGalaxy();
}

// Scales distances so that the track moves at the row's tempo while notes keep the map's timing.
// Without a row, or with a bpm of 0, the scale falls back to 1, which also avoids a division by
// zero.
void BlockLogic::UseNewBPM(int songId) {
    const Difficulty* row = DifficultyMgr::Instance().GetSingleData(songId);
    if (row && curBpm() > 0) {
        _bmpScale = row->newBpm / curBpm();
    } else {
        if (!row) eng::Log::Error("no difficulty row for song " + std::to_string(songId));
        _bmpScale = 1;
    }
    m_heightScale = _bmpScale * kUnitsPerBeat;
}

// Audio loads finish later, so a callback may be for a song that is no longer the chosen one, or
// come when a run is already set up; both are dropped rather than changing the scene under the
// player.
void BlockLogic::CheckSong(int songID) {
    const GameState s = GameLogic::Instance().State();
    if (songID != ToPalyMp3Id) return;
    if (s == GameState::GameReady || s == GameState::RunWait || s == GameState::BlockRun) return;
    LoadScene(songID);
}

void BlockLogic::LoadScene(int songID) {
    int sceneId = SceneDataCtrl::Instance().data().sceneID;
    // Resolved before the test for scene 0, so a random draw of 0 also goes on to the choice
    // between two scenes.
    if (sceneId == kRandomScene) sceneId = RandomSceneID;
    std::string name;
    if (sceneId == kOuterSpaceScene) {
        // The upper bound is exclusive, so the draw is 0 or 1 and the two scenes are equally
        // likely.
        name = eng::Random::Range(0, 2) == 0 ? SceneMgr::TrilateralSceneName : SceneMgr::SquareSceneName;
    } else if (const SceneList* row = SceneListMgr::Instance().GetSingleData(sceneId)) {
        name = row->scene;
    } else {
        // A scene id the table does not know (a damaged save): the scene manager falls back.
        eng::Log::Error("no scene with id " + std::to_string(sceneId));
        name = SceneMgr::FallbackSceneName();
    }
    SceneMgr::Instance().ChangeSceneAsyc(name, [] { BlockLogic::Instance().SceneInit(); });
    // From here on the difficulty and song rows are looked up by this id, GameStart's included.
    lastSongId = songID;
}

// Follows the same choices as LoadScene without drawing, so scene 0 yields both candidates. A
// change to one of the two has to be made in the other.
std::vector<std::string> BlockLogic::RunSceneNames() const {
    int sceneId = SceneDataCtrl::Instance().data().sceneID;
    if (sceneId == kRandomScene) sceneId = RandomSceneID;
    if (sceneId == kOuterSpaceScene) return {SceneMgr::TrilateralSceneName, SceneMgr::SquareSceneName};
    if (const SceneList* row = SceneListMgr::Instance().GetSingleData(sceneId)) return {row->scene};
    return {SceneMgr::FallbackSceneName()};
}

void BlockLogic::SceneInit() {
    GameLogic::Instance().GameReady();
    // InstanceOrNull avoids creating a dialog just to close it.
    if (LoadingMp3Ctrl* dialog = LoadingMp3Ctrl::InstanceOrNull(); dialog && dialog->IsOpen) dialog->CloseFrom();
    if (IEnumeratorMgr::Instance) IEnumeratorMgr::Instance->SetLocalState();
    WebLoadMgr::Instance().RemoveWebLoad(ToPalyMp3Id);
    PlayerLogic::Instance().GameReady();
    AuditionMgr::Instance().StopAudition();
    RunScreens().ResultsRunReady();
}

// ---- run start ---------------------------------------------------------------------------

void BlockLogic::SetbombCirculationCount(int songId) {
    // Without a row the previous song's values stay in force.
    const Difficulty* row = DifficultyMgr::Instance().GetSingleData(songId);
    if (!row) {
        eng::Log::Error("no difficulty row for song " + std::to_string(songId));
        return;
    }
    MoveBlockCirculationCount = row->HardMode;
    MoveTime = row->HMTime;
    // The bomb chance grows with the player's lifetime plays, up to certain from ten on.
    const int lifetimePlays = LogEventDataCtrl::Instance().Data().playCount;
    difficultyScale = static_cast<float>(std::min(lifetimePlays, 10));
    bombCirculationCount = row->bomb;
    // Takes both the saved expert flag and the difficulty model. With HardMode 4 a bomb is then
    // tried on each fifth note, whatever the lifetime plays.
    if (UserDataCtrl::Instance().data().ExpertMd == 1 && m_DifficultyModel == DifficultyModel::Difficulty) {
        difficultyScale = 10;
        bombCirculationCount = row->HardMode + 1;
    }
}

// Needs lastSongId from LoadScene and a loaded clip, whose length may set the end of the run. The
// tutorial does not raise playCount.
void BlockLogic::GameStart() {
    SetbombCirculationCount(lastSongId);
    bombIndex = 0;
    const bool tutorial = NoviceGuide::IsNoviceGuide();
    if (!tutorial) ++playCount;
    NativeAudioMgr& player = NativeAudioMgr::Instance();
    player.Play();
    // Ties the run's clock to what the player hears, so notes follow the sound rather than frame
    // times alone.
    runClock.Follow(player.HeardClock());
    if (tutorial) {
        // Despite its name Seconds is in milliseconds here, as audioLenth is compared with
        // blockPlayTime.
        audioLenth = NoviceGuide::Seconds - 500;
    } else {
        const SongList* song = SongListMgr::Instance().GetSong(lastSongId);
        if (songLenth == SongLenth::Short && song) {
            // The table holds seconds: 60 becomes 60000.
            audioLenth = song->ShortSongTime * 1000;
        } else {
            if (songLenth == SongLenth::Short)
                eng::Log::Error("no song row for " + std::to_string(lastSongId) + "; the run plays the whole song");
            // Ends the run half a second before the clip does.
            audioLenth = player.ClipLength - 500;
        }
        eng::Log::Info(std::string(SongLenthName(songLenth)) + "     " + std::to_string(audioLenth));
    }
    GoldLogic::Instance().ReadyGold();
    // Every second counted run. The test for 0 matters when the tutorial comes first, since it
    // leaves playCount at 0, which is even.
    if (playCount % 2 == 0 && playCount != 0) {
        eng::Log::Error("+++++++++ Preload");
        RunScreens().PreloadInterstitial();
    }
    if (_Galaxy) HideGalaxy();
    gameProgress = 0;
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    log.PlayLogEvent(lastSongId);
    log.PlayCountAndID(lastSongId);
    RunningLogEvent::Instance().Reset();
    log.LogThreeEvent(lastSongId);
    RunningLogEvent::Instance().RunSuccess();
}

// ---- per frame ---------------------------------------------------------------------------

void BlockLogic::Update(int, float t2) {
    // Other states freeze the track: neither the clock nor any block moves.
    const GameState s = GameLogic::Instance().State();
    if (s != GameState::BlockRun && s != GameState::GoldRun) return;
    // The clock goes first because the steps below work from the run's time. Moving comes before
    // spawning, so a new block is not shifted in the frame that placed it.
    runClock.Advance(t2);
    EndChick();
    UpdateProgress();
    const float dt = t2 / 1000.0f;
    MoveLogic(dt);
    CreateLogic();
    SpeedCut(dt);
    GalaxyMoveAction(dt);
}

// Ends the run in two stages: the song's end starts the gold phase, and the end of that phase sets
// Wind. Update does not run in Wind, so the second stage is not repeated.
void BlockLogic::EndChick() {
    GameLogic& game = GameLogic::Instance();
    if (blockPlayTime >= audioLenth && game.State() == GameState::BlockRun) {
        NativeAudioMgr::Instance().SlowStop();
        RunScreens().SetPauseBtn(false);
        GoldLogic::Instance().StartGold();
    }
    if (GoldLogic::Instance().goldState == GoldLogic::GoldState::End) {
        if (Bullet* gun = PlayerLogic::Instance().bullet()) gun->BulletEnd();
        game.SetState(GameState::Wind);
    }
}

void BlockLogic::UpdateProgress() {
    // A run of no length is over as soon as it starts.
    gameProgress =
        audioLenth > 0 ? std::min(static_cast<float>(blockPlayTime) / static_cast<float>(audioLenth), 1.0f) : 1.0f;
    RunScreens().SetBar(gameProgress);
    GameRunData& tally = GameRunData::Instance();
    // With a scale of 0.25, a progress of 0.6 gives 2.4 and so star 2.
    const int star = static_cast<int>(std::floor(gameProgress / tally.scale));
    // Compared with the tally so that a star is announced on the frame it is reached, not on each
    // one after.
    if (star != 0 && star != tally.nowstarCount()) {
        RunScreens().SetStar(star);
        tally.SetStar(star);
        // The third star brings no galaxy, nor does any star when memorySize is LessOne.
        if (star != 3 && AppSet::memorySize != MemorySize::LessOne) {
            ShowGalaxy();
            CameraLogic::Instance().GalaxyCamera();
        }
    }
    RunningLogEvent::Instance().UpdateLogTimeEvent(lastSongId, blockPlayTime);
    RunningLogEvent::Instance().UpdateProgressEvent(songLenth, gameProgress);
}

void BlockLogic::MoveLogic(float dt) {
    // Walks from the back so that an erase does not shift blocks still to be visited. Blocks given
    // back to the pool on a hit or miss stay listed until this loop finds them inactive.
    for (int i = static_cast<int>(Blocks.size()) - 1; i >= 0; --i) {
        BlockBase* b = Blocks[static_cast<std::size_t>(i)];
        if (b->IsActive()) {
            b->MoveDis(eng::Vec3{0, 0, b->moveSpeed * dt});
            b->Move(dt);
        } else {
            Blocks.erase(Blocks.begin() + i);
        }
    }
    for (int i = static_cast<int>(Bombs.size()) - 1; i >= 0; --i) {
        BombBase* bomb = Bombs[static_cast<std::size_t>(i)];
        bomb->MoveDis(eng::Vec3{0, 0, bomb->moveSpeed * dt});
        bomb->UpdateCanMove();
        // RemoveBomb erases from this same list; going backwards keeps the remaining indices
        // right.
        if (bomb->_Pos().z <= 0) RemoveBomb(bomb);
    }
    // The list is in spawn order, so the first block not yet missed is the next one due. The loop
    // stops there, which limits arrivals to one a frame.
    for (BlockBase* b : Blocks) {
        if (b->isMiss) continue;
        if (b->CheckDis()) ArriveLogic(b);
        break;
    }
}

void BlockLogic::CreateLogic() {
    if (GameLogic::Instance().State() == GameState::GoldRun || End) return;
    // songPlayTime is the next entry's time in seconds, the rest is milliseconds. With a lead of
    // 2000 and the clock at 3000, an entry at 4.9 s is spawned and one at 5.0 s waits. One entry
    // at most is taken per frame, and spawning stops once the lead reaches past the run's end.
    if (songPlayTime * 1000.0f < static_cast<float>(blockPlayTime + LeadMs) && blockPlayTime + LeadMs <= audioLenth)
        CreateABlock();
}

// Wears the speed down after a miss by 0.1 a second, not below 1. The new scale applies to blocks
// and bombs created from then on.
void BlockLogic::SpeedCut(float dt) {
    if (!SpeedCutSwitch) return;
    speedCutTimer += dt;
    // A loop, so a frame of 2.3 seconds takes two steps and carries 0.3 over.
    while (speedCutTimer >= 1.0f) {
        speedScale = std::clamp(speedScale - 0.1f, kMinSpeedScale, kMaxSpeedScale);
        ++realCutTime;
        speedCutTimer -= 1.0f;
        if (realCutTime >= 10) {
            speedCutTimer = 0;
            SpeedCutSwitch = false;
            break;
        }
    }
}

void BlockLogic::GalaxyMoveAction(float dt) {
    if (!GalaxyMove || !_Galaxy) return;
    _Galaxy->MoveDis(eng::Vec3{0, 0, galaxySpeed * dt});
    // The galaxy is parked out of view, not given back, so the next star can use it again.
    if (_Galaxy->_Pos().z <= miss) HideGalaxy();
}

// ---- spawning ----------------------------------------------------------------------------

void BlockLogic::CreateABlock() {
    if (!mains || mains->empty()) return;
    // Past the last entry (a map whose entries end before the run does): spawning stops and
    // the run ends by the clock.
    if (currentIndex >= static_cast<int>(mains->size())) {
        End = true;
        return;
    }
    const Main& entry = (*mains)[static_cast<std::size_t>(currentIndex)];
    if (IsNote(entry)) {
        const float speed = startBockSpeed * speedScale;
        BlockBase* block = ColorBlock();
        // An empty pool costs this note its block, but the song time below still moves on and
        // later notes stay in time.
        if (block) {
            Blocks.push_back(block);
            ++createBlockCount;
            ++counters.blocksSpawned;
            // Asked after createBlockCount went up, because the tutorial's limit includes the
            // block being made.
            const bool last = ISLastBlock();
            if (last) End = true;
            static_cast<Block*>(block)->IsEnd = last;
            const float z = judge::SpawnZ(SceneConst::PanDingXianZ(), speed, songPlayTime, runClock.Resync());
            // lastBlock must still be the previous note here, since the lane choice reads it; that
            // is why it is replaced further down.
            const float x = SetDifficulty();
            float endPos = 0;
            bool canMove = false;
            if (m_DifficultyModel == DifficultyModel::Difficulty) {
                endPos = x;
                // Passes the start x in and gets the x of the target lane back when the block is
                // to move.
                canMove = IsMove(endPos);
            }
            if (canMove) ++counters.movingBlocks;
            block->Init(static_cast<float>(entry.blockLength), speed, currentIndex, canMove, x, endPos);
            block->SetPosition({x, blockHeight, z});
            if (!NoviceGuide::IsNoviceGuide()) {
                ++bombIndex;
                // With a count of 5 the fifth note tries for a bomb. The attempt reads the block's
                // StartPos and position, so Init and SetPosition have to come first.
                if (bombIndex >= bombCirculationCount) {
                    BombBase* bomb = CreateBomb(block);
                    if (bomb && canMove) {
                        // A bomb next to a moving block changes where the block may go, so endPos
                        // is planned again and handed to the block. The tail pieces below then get
                        // the new target too.
                        const bool follow = WidthBomboMove(x, bomb->_Pos().x, endPos);
                        block->SetEndPos(endPos);
                        if (follow) bomb->SetWithBlock(block);
                    }
                }
            }
            lastBlock = block;
            const int pieces = spawn::TailPieces(LongToBlcokCount(currentIndex));
            const eng::Vec3 at = block->_Pos();
            for (int i = 0; i < pieces; ++i) {
                auto* piece = static_cast<LongBlock*>(ColorLongBlock());
                // An empty pool shortens the tail; the pieces already placed stay.
                if (!piece) break;
                piece->Init(0, speed, currentIndex, canMove, x, endPos);
                piece->blockColorPos = BlockColorPos::None;
                piece->part = spawn::PiecePart(i, pieces);
                // The first piece stands for the whole note from here on: the next lane choice
                // sees a long note, and a colour change marks this piece rather than the head.
                if (i == 0) lastBlock = piece;
                // At a speed scale of 1.5 the pieces sit 3, 6 and 9 units behind the head, so
                // faster tracks stretch the tail.
                piece->SetPosition(at + eng::Vec3{0, 0, 2.0f * speedScale * static_cast<float>(i + 1)});
                Blocks.push_back(piece);
                ++counters.tailPieces;
            }
        }
    }
    // Added after spawning, so an entry's time is the sum of the lengths before it. Rests come
    // through here as well.
    songPlayTime += GetSongTime(currentIndex);
    ++currentIndex;
}

// Reads and moves a cursor, so asking twice for one index gives 0 the second time. At 120 bpm an
// entry of 32 gives 32 / 64 = 0.5 s. If the cursor lags behind, it catches up but returns the last
// entry's length, not the sum.
float BlockLogic::GetSongTime(int index) {
    if (lastcurrentIndex > index || !mains) return 0;
    const int n = static_cast<int>(mains->size());
    int len = 0;
    do {
        if (lastcurrentIndex >= n) break;
        len = (*mains)[static_cast<std::size_t>(lastcurrentIndex)].blockLength;
        ++lastcurrentIndex;
    } while (lastcurrentIndex <= index);
    return timeScale > 0 ? static_cast<float>(len) / timeScale : 0;
}

float BlockLogic::GetNextTime(int index) const {
    if (!mains || index + 1 >= static_cast<int>(mains->size()) || timeScale <= 0) return 0;
    const int len = (*mains)[static_cast<std::size_t>(index + 1)].blockLength;
    return len >= kEntryUnitsPerBeat ? static_cast<float>(len) / timeScale : 0;
}

bool BlockLogic::ISLastBlock() const {
    if (NoviceGuide::IsNoviceGuide() && createBlockCount >= NoviceGuide::BlockCount) return true;
    if (!mains) return true;
    // Looks for notes alone, so rests at the end of the map do not keep the last block from being
    // marked.
    for (std::size_t i = static_cast<std::size_t>(currentIndex) + 1; i < mains->size(); ++i)
        if (IsNote((*mains)[i])) return false;
    return true;
}

// Does not test mains or the index; the caller must have done so, as CreateABlock does.
int BlockLogic::LongToBlcokCount(int index) const {
    return spawn::LongBlockCount((*mains)[static_cast<std::size_t>(index)].blockLength, LongBeat, kEntryUnitsPerBeat,
                                 m_heightScale);
}

// ---- lanes -------------------------------------------------------------------------------

namespace {
// The game's random sequence, as the lane rules take one.
struct GameRandom {
    int Range(int minInclusive, int maxExclusive) { return eng::Random::Range(minInclusive, maxExclusive); }
};
}  // namespace

lanes::Before BlockLogic::LaneInputs() const {
    lanes::Before b;
    // With no block yet, the defaults go to the lane rules.
    if (!lastBlock) return b;
    b.hasLast = true;
    // The lane a block was given is its StartPos (a moving block's x wanders off it).
    b.lastLane = GetIndexByPos(lastBlock->StartPos);
    b.lastIsShort = lastBlock->length == 8;
    b.lastIsLong = lastBlock->entity_Type() == Entity_Type::LongBlock;
    // Taken from the index because Reset leaves lastBlock as it was, so a second run starts with a
    // block from the one before.
    b.first = currentIndex == 0;
    if (const Difficulty* row = RunDifficulty()) {
        b.hasRow = true;
        b.interval = row->interval;
        b.intervalMin = row->intervalMin;
        b.intervalMax = row->intervalMax;
    }
    if (currentIndex > 0) {
        const Main& previous = (*mains)[static_cast<std::size_t>(currentIndex - 1)];
        // The entry just before, note or rest, in map units: 32 is a gap of one beat.
        b.gap = static_cast<float>(previous.blockLength);
        b.previousIsNote = IsNote(previous);
    }
    return b;
}

// Returns the x of the chosen lane, not a difficulty. Lane rules work in indices 0 to 4, and posXs
// turns them into positions.
float BlockLogic::SetDifficulty() {
    GameRandom rng;
    return posXs[lanes::NextLane(LaneInputs(), rng)];
}

float BlockLogic::CsvLogic() {
    GameRandom rng;
    return posXs[lanes::ByGap(LaneInputs(), rng)];
}

float BlockLogic::GetOffest(int I) {
    GameRandom rng;
    return posXs[lanes::SpreadFrom(I, rng)];
}

// Exact comparison works because callers pass values copied from posXs, such as StartPos. The
// current x of a block moving between lanes would match none, be logged and count as lane 0.
int BlockLogic::GetIndexByPos(float value) const {
    for (int i = 0; i < 5; ++i)
        if (posXs[i] == value) return i;
    eng::Log::Error(" 传入值错误  ");
    return 0;
}

// endPos is both input and output: the block's own lane going in, the target lane coming out,
// unchanged if the block stays put. moveBlockCount carries the planner's count from note to note.
bool BlockLogic::IsMove(float& endPos) {
    GameRandom rng;
    const spawn::MovePlan plan = spawn::PlanMove(GetIndexByPos(endPos), moveBlockCount, MoveBlockCirculationCount, rng);
    moveBlockCount = plan.moveBlockCount;
    if (plan.moving) endPos = posXs[plan.endLane];
    return plan.moving;
}

// ---- bombs -------------------------------------------------------------------------------

BombBase* BlockLogic::CreateBomb(BlockBase* block) {
    GameRandom rng;
    const spawn::BombPlan plan = spawn::PlanBomb(GetIndexByPos(block->StartPos), difficultyScale, rng);
    bombIndex = 0;  // every attempt restarts the count
    // Null means no bomb this time, by the plan or for want of a pooled one; the caller carries on
    // without it.
    if (!plan.spawn) return nullptr;
    const eng::Vec3 at = block->_Pos();
    const float x = posXs[plan.lane];
    const PoolType kind = CurrentSceneType() == ::SceneType::OldScene ? PoolType::Bomb : PoolType::HumanSkeleton;
    auto* bomb = static_cast<BombBase*>(PoolMgr::Get(kind));
    if (!bomb) return nullptr;
    // currentIndex still points at the block's own entry, as CreateABlock raises it last.
    const int len = (*mains)[static_cast<std::size_t>(currentIndex)].blockLength;
    bomb->Init(static_cast<float>(len), startBockSpeed * speedScale, x);
    bomb->isEnd = false;
    // Pooled bombs may carry a link from their last use; CreateABlock sets a new one if this bomb
    // is to follow.
    bomb->withBlock = nullptr;
    Bombs.push_back(bomb);
    bomb->SetPosition({x, at.y, at.z});
    ++counters.bombsSpawned;
    return bomb;
}

int BlockLogic::GetBombOffest(int blockLane) {
    GameRandom rng;
    return bombs::BombLane(blockLane, rng);
}

// Overwrites endPos whatever the answer; the return value tells whether the bomb should travel
// with the block.
bool BlockLogic::WidthBomboMove(float blockPosX, float bomboX, float& endPos) const {
    const bombs::MovingBlockPlan plan = bombs::PlanMove(GetIndexByPos(blockPosX), GetIndexByPos(bomboX));
    endPos = posXs[plan.endLane];
    return plan.follow;
}

// ---- colours -----------------------------------------------------------------------------

namespace {
// Pool per colour step (rows) and scene family (triangle, square, other).
constexpr PoolType kBlockPools[4][3] = {
    {PoolType::Block_BlueTrilateral, PoolType::Block_BlueSquare, PoolType::Block_Pink},
    {PoolType::Block_GreenTrilateral, PoolType::Block_GreenSquare, PoolType::Block_Red},
    {PoolType::Block_YellowTrilateral, PoolType::Block_YellowSquare, PoolType::Block_Blue},
    {PoolType::Block_Green, PoolType::Block_Green, PoolType::Block_Green},
};
// Must match the block table row for row and column for column, or a tail would differ in colour
// from its head.
constexpr PoolType kLongBlockPools[4][3] = {
    {PoolType::LongBlock_BlueTrilateral, PoolType::LongBlock_BlueSquare, PoolType::LongBlock_Pink},
    {PoolType::LongBlock_GreenTrilateral, PoolType::LongBlock_GreenSquare, PoolType::LongBlock_Red},
    {PoolType::LongBlock_YellowTrilateral, PoolType::LongBlock_YellowSquare, PoolType::LongBlock_Blue},
    {PoolType::LongBlock_Green, PoolType::LongBlock_Green, PoolType::LongBlock_Green},
};
int SceneColumn() {
    switch (CurrentSceneType()) {
        case ::SceneType::TrilateralScene: return 0;
        case ::SceneType::SquareScene: return 1;
        default: return 2;
    }
}
}  // namespace

// Moves the colour run on by one note, even if the pool then has no block. Tail pieces use
// ColorLongBlock, which leaves the run alone and so keeps the head's colour.
BlockBase* BlockLogic::ColorBlock() {
    const spawn::ColourRun next = spawn::NextColour({nowColorBlock, blockColorIndex, colorForward}, changeCount);
    nowColorBlock = next.nowColorBlock;
    blockColorIndex = next.blockColorIndex;
    colorForward = next.colorForward;
    const int step = std::clamp(blockColorIndex, 0, 3);
    auto* block = static_cast<BlockBase*>(PoolMgr::Get(kBlockPools[step][SceneColumn()]));
    if (!block) return nullptr;
    const bool changed = lastBlock && lastBlock->blockColor() != block->blockColor();
    // A change is known only once the next block exists, so the mark goes back onto the previous
    // one. ArriveLogic changes the scene colour when a block so marked is missed.
    if (changed) lastBlock->blockColorPos = BlockColorPos::EndColor;
    block->blockColorPos = (!lastBlock || changed) ? BlockColorPos::FirstColor : BlockColorPos::None;
    return block;
}

BlockBase* BlockLogic::ColorLongBlock() {
    const int step = std::clamp(blockColorIndex, 0, 3);
    return static_cast<BlockBase*>(PoolMgr::Get(kLongBlockPools[step][SceneColumn()]));
}

// ---- arrival and removal -----------------------------------------------------------------

void BlockLogic::ArriveLogic(BlockBase* block) {
    // Set first, so the search for the next due block in MoveLogic passes over this one.
    block->isMiss = true;
    ++counters.misses;
    if (GameLogic::Instance().State() == GameState::GoldRun) ++counters.missesAfterSong;
    if (AimsDirectly()) {
        const bool isLong = block->entity_Type() == Entity_Type::LongBlock;
        const judge::MissOutcome outcome =
            judge::OnMiss(isLong, isLong ? static_cast<LongBlock*>(block)->part : LongBlockParts::Head);
        EffectMgr& fx = EffectMgr::Instance();
        const EffectType effect = HitEffectOf(*block);
        if (outcome.effect == judge::MissEffect::Hide)
            fx.HideEffect(effect);
        else
            fx.PlayEffect(effect, EffectDimensionality::_3D, block->_Pos(), eng::Vec3::Zero(), 1,
                          outcome.effect == judge::MissEffect::OverOld, false, false);
        if (outcome.breaksCombo) PlayerLogic::Instance().ResetCombo();
        if (outcome.slowsDown) SpeedCutSwitch = true;
    }
    // Comes after the effects, which still need the block's position and kind. The list entry is
    // left for MoveLogic, which is in the middle of a walk over Blocks when it calls this.
    PoolMgr::Reset(block);
    RunScreens().Shake();
    RunScreens().ShowSuiPing();
    // Read after the block went back to the pool, so the pool's reset has to leave blockColorPos
    // as it was.
    if (block->blockColorPos == BlockColorPos::EndColor) SceneMgr::Instance().ChangeSceneColor();
    GameLogic::Instance().Vibrate();
    UserDataCtrl& user = UserDataCtrl::Instance();
    if (NoviceGuide::IsNoviceGuide() && user.IsFirstMiss()) {
        // Equality rather than at least, so the pause comes on the third miss and not on later
        // ones. Reset sets the count back.
        if (++missCount == 3) {
            GameLogic::Instance().GamePause();
            RunScreens().OpenMiss();
            user.ChangeFirstMiss();
            // Not one of the game's original events: the dashboard's tutorial funnel needs the
            // step between the tutorial's start and its results.
            FireBaseMgr::Instance().LoginEvent("Tutorial_ThirdMiss");
        }
    }
}

// currentIndex, lastcurrentIndex and songPlayTime have to go back together: a cursor left ahead
// would make GetSongTime return 0 and bunch the first notes at one time. bombIndex is set back in
// GameStart instead.
void BlockLogic::Reset() {
    currentIndex = 0;
    lastcurrentIndex = 0;
    runClock.Reset();
    songPlayTime = 0;
    End = false;
    createBlockCount = 0;
    ClearBlock();
    GoldLogic::Instance().ClearGold();
    PlayerLogic::Instance().ResetCombo();
    speedScale = 1;
    colorForward = true;
    nowColorBlock = 0;
    blockColorIndex = 0;
    missCount = 0;
    counters = {};
    PlayerLogic::Instance().ResetTally();
}

void BlockLogic::ClearBlock() {
    for (BlockBase* b : Blocks)
        if (b->IsActive()) PoolMgr::Reset(b);
    for (BombBase* b : Bombs)
        if (b->IsActive()) PoolMgr::Reset(b);
    Blocks.clear();
    Bombs.clear();
}

// Leaves the block in the list, where MoveLogic drops it later, so this can be called while Blocks
// is being walked.
void BlockLogic::SignRemoveBlock(BlockBase* block) { PoolMgr::Reset(block); }

namespace {
std::string PosText(eng::Vec3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}
}  // namespace

// Gives the bomb back and takes it off the list at once. A bomb that is not listed is logged and
// left alone; null is ignored.
void BlockLogic::RemoveBomb(BombBase* bomb) {
    auto it = std::find(Bombs.begin(), Bombs.end(), bomb);
    if (it == Bombs.end()) {
        if (bomb) eng::Log::Info("bomb not on the track at " + PosText(bomb->_Pos()));
        return;
    }
    PoolMgr::Reset(bomb);
    Bombs.erase(it);
}

// Returns the bomb to the pool but keeps its list entry, so a loop over Bombs is not disturbed.
void BlockLogic::SignRemoveBomb(BombBase* bomb) {
    if (!bomb) return;
    bomb->isMiss = true;
    PoolMgr::Reset(bomb);
}

// Takes the block off the list without returning it to the pool, unlike RemoveBomb; that stays
// with the caller.
void BlockLogic::RemoveBock(BlockBase* block) {
    auto it = std::find(Blocks.begin(), Blocks.end(), block);
    if (it == Blocks.end()) {
        if (block) eng::Log::Info("block not on the track at " + PosText(block->_Pos()));
        return;
    }
    Blocks.erase(it);
}

// ---- galaxy, settings --------------------------------------------------------------------

void BlockLogic::ShowGalaxy() {
    // Fetched once and kept, so later stars reuse the same object.
    if (!_Galaxy) _Galaxy = static_cast<Galaxy*>(PoolMgr::Get(PoolType::Galaxy));
    if (!_Galaxy) return;
    _Galaxy->SetPosition({25, 0, show});
    _Galaxy->PlayEffect();
    GalaxyMove = true;
}

void BlockLogic::HideGalaxy() {
    if (!_Galaxy) return;
    _Galaxy->SetPosition({-5000, 5000, 0});
    _Galaxy->Stop();
    GalaxyMove = false;
}

void BlockLogic::SetDifficultyModel(DifficultyModel model) {
    m_DifficultyModel = model;
    eng::Log::Info(std::string("  困难模式设置   ") + DifficultyModelName(model));
}

void BlockLogic::SetRandomSceneId() {
    const int count = static_cast<int>(SceneListMgr::Instance().GetData().size());
    // The upper bound is exclusive and one below the row count: with seven rows the draw is 0 to
    // 5, which leaves out 6, the id that itself means random.
    RandomSceneID = eng::Random::Range(0, count - 1);
}

// The large number is beyond the notes of any song, so the colour run in effect does not change.
void BlockLogic::ChangeColor(bool change) { changeCount = change ? 32 : 9999999; }

void BlockLogic::AddBlockSpeed(float speed) {
    // From 2.3, adding 0.5 stops at 2.5. Blocks already on the track keep the speed they were
    // given.
    speedScale = std::clamp(speedScale + speed, kMinSpeedScale, kMaxSpeedScale);
}
