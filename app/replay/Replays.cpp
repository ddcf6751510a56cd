/*
 * Records runs as they are played and feeds a recorded one back, both driven by BeforeFrame. When
 * recording, it takes the records as the song's loading begins, arms when the run waits for its
 * start, and hands the replay to a worker once the results are paid. While armed, OnTouch and
 * Reseeded add events numbered by frame from that start, and PlaybackStep gives them out by the
 * same count. RunReport serves both sides, so the two reports can be compared field by field. The
 * rest finds, keeps and prunes replay files and checks by hash that the song's files are those
 * played on.
 */
#include "app/replay/Replays.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "app/bot/Autoplay.h"
#include "core/AppConstant.h"
#include "core/UIManager.h"
#include "data/CsvTables.h"
#include "data/DataSave.h"
#include "data/EquipData.h"
#include "data/SceneData.h"
#include "data/UserSongs.h"
#include "engine/audio/audio_system.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/net/md5.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/worker.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/NoviceGuide.h"
#include "music/LoadingMp3.h"
#include "music/SongFiles.h"
#include "screens/Account/AccountsView.h"

namespace fs = std::filesystem;

namespace {

// The frame clock the game runs on.
const eng::FrameClock& Clock() { return eng::FrameLoop::Get().clock(); }

// Where a recording or a playback began: the first frame its run waited for the start.
struct Mark {
    bool armed = false;
    long long armFrame = 0;  // Time::frameCount then (the frame before the first event's)
    // The zero point for the events' times and for the report's simulatedSeconds.
    double armTime = 0;
    std::size_t stateMark = 0;  // the state history's length then
    bool tutorial = false;      // the run goes by the tutorial's rules

    void Set() {
        armed = true;
        armFrame = Clock().frameCount();
        armTime = Clock().time();
        stateMark = GameLogic::Instance().stateHistory().size();
        tutorial = NoviceGuide::IsNoviceGuide();
    }
};

struct Recorder : Mark {
    bool on = true;
    // The records as the song's preparation began (its loading dialog opened): the mode
    // picker, which opens before the run waits for its start, may change them (the first
    // expert offer's explanation is shown once).
    std::optional<nlohmann::json> preparing;
    // Whether the dialog was open on the frame before, so that only its opening takes a snapshot.
    bool wasLoading = false;
    ReplayData data;
};

struct Playback : Mark {
    // Set by StartPlayback; armed follows later, when the run waits for its start.
    bool active = false;
    // Index of the first event not yet given out.
    std::size_t next = 0;
    ReplayData data;
};

Recorder& Rec() {
    static Recorder r;
    return r;
}
Playback& Play() {
    static Playback p;
    return p;
}

// The best runs on disk by song and score, made on first need and again after a change.
struct BestRunIndex {
    bool made = false;
    fs::path folder;
    // Pairs of song and score, as read from the file names.
    std::set<std::pair<int, int>> runs;
};
BestRunIndex& Index() {
    static BestRunIndex i;
    return i;
}
// Only marks the index stale; HasBestRun reads the folder again when next asked.
void ForgetIndex() { Index().made = false; }

// The song and score a replay's name carries: "...-SONG-SCORE.lsr".
std::optional<std::pair<int, int>> SongAndScore(const std::string& name) {
    // Read from the end, so what stands before the song does not matter:
    // "kept-replay-T-12-345.lsr" gives song 12 and score 345.
    const std::size_t ext = name.rfind('.');
    const std::size_t b = name.rfind('-', ext);
    const std::size_t a = b == std::string::npos || b == 0 ? std::string::npos : name.rfind('-', b - 1);
    if (ext == std::string::npos || a == std::string::npos) return std::nullopt;
    try {
        return std::make_pair(std::stoi(name.substr(a + 1, b - a - 1)), std::stoi(name.substr(b + 1, ext - b - 1)));
    } catch (const std::exception&) {
        // std::stoi throws on text that is no number or is too large; such a file has no place in
        // the index.
        return std::nullopt;
    }
}

// The frame the next events belong to, counted from the recording's start.
long long UpcomingFrame(long long armFrame) { return Clock().frameCount() - armFrame + 1; }

void OnTouch(eng::Input::TouchEdge edge, eng::Vec2 p) {
    Recorder& r = Rec();
    if (!r.armed) return;
    ReplayEvent e;
    // No + 1 here, unlike in UpcomingFrame: a touch is reported when the count has already moved
    // on to its frame, so at armFrame + 1 it belongs to frame 1.
    e.frame = Clock().frameCount() - r.armFrame;
    // Rounded to whole microseconds and kept as milliseconds: 1.2345678 seconds becomes 1234.568.
    e.tMs = std::round((Clock().time() - r.armTime) * 1e6) / 1e3;
    e.kind = edge == eng::Input::TouchEdge::Down   ? ReplayEvent::Down
             : edge == eng::Input::TouchEdge::Move ? ReplayEvent::Move
                                                   : ReplayEvent::Up;
    e.x = p.x;
    e.y = p.y;
    r.data.events.push_back(e);
}

const char* ModeName() { return BlockLogic::Instance().songLenth == SongLenth::Long ? "long" : "short"; }

// Starts a recording in an order that matters. The launch seed is read before the generator is
// seeded anew, and the run's seed is drawn from the old sequence. Set comes last: until it arms
// the recorder, OnTouch and Reseeded add nothing, so the seeding done here does not become an
// event.
void Arm() {
    Recorder& r = Rec();
    const BlockLogic& track = BlockLogic::Instance();
    r.data = ReplayData{};
    r.data.gameVersion = AppConstant::Version;
    r.data.launchSeed = eng::Random::seed();
    // A run begins its own sequence, so a replay needs only its seed, not the whole session.
    r.data.runSeed = static_cast<std::uint64_t>(eng::Random::Range(1, INT_MAX));
    eng::Random::Seed(r.data.runSeed);
    r.data.song = track.ToPalyMp3Id;
    r.data.beatMapHash = Replays::BeatMapHash(r.data.song);
    r.data.weapon = EquipDataMgr::Instance().data().equipID;
    r.data.scene = SceneDataCtrl::Instance().data().sceneID;
    r.data.audioOffsetMs = eng::Audio::OffsetMs();
    // Rounding takes care of the inexact step: 1 / 0.016667 is about 59.999 and gives 60. A clock
    // without a step counts as 60.
    r.data.fps = Clock().deltaTime() > 0 ? static_cast<int>(std::lround(1.0 / Clock().deltaTime())) : 60;
    r.data.records = r.preparing ? std::move(*r.preparing) : DataSave::Snapshot();
    // An optional that was moved from still holds a value, so without the reset the next run could
    // take the emptied one for its records.
    r.preparing.reset();
    r.Set();
}

std::string FileName(const ReplayData& d) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    char stamp[32];
    // Thirteen digits with leading zeros, so that sorting the names as text also sorts them by
    // time. The score comes from the report, which therefore has to be filled in before the name
    // is made.
    std::snprintf(stamp, sizeof stamp, "%013lld", static_cast<long long>(ms));
    return std::string("replay-") + stamp + "-" + std::to_string(d.song) + "-" +
           std::to_string(d.report.value("score", 0)) + Replays::kExtension;
}

// The run ended on the results: the replay goes to a worker, which hashes the music, packs
// the file, writes it atomically and drops the oldest beyond the cap.
void Finish() {
    Recorder& r = Rec();
    // Disarmed first, so the results screen staying open does not write the same run again on the
    // next frame.
    r.armed = false;
    r.data.mode = ModeName();
    r.data.expert = BlockLogic::Instance().m_DifficultyModel == DifficultyModel::Difficulty;
    // The report and both paths are settled here, while the game still holds this run's state; the
    // worker gets its own copies.
    r.data.report = Replays::RunReport();
    const fs::path dir = Replays::Folder();
    const fs::path audio = Replays::AudioFile(r.data.song);
    eng::Workers::Run([data = std::move(r.data), dir, audio]() mutable -> eng::Workers::Commit {
        // If the music cannot be read the hash stays empty, and CheckPlayable will refuse the
        // replay.
        if (auto bytes = eng::ReadFile(audio)) data.audioHash = eng::net::Sha256Hex(*bytes);
        std::error_code ec;
        fs::create_directories(dir, ec);
        const fs::path file = dir / FileName(data);
        std::string error;
        const std::string packed = ReplayFile::Encode(data);
        const bool ok = eng::WriteFileAtomic(file, packed, &error);
        // Only after the new file is written, so a failed write does not cost an old replay. The
        // new one counts towards the cap.
        if (ok) Replays::Prune(dir);
        return [ok, file, error, size = packed.size()] {
            // Left to the commit, after the write and the pruning, so that the index is not made
            // again from the folder as it was before them.
            ForgetIndex();
            if (ok)
                eng::Log::Info("replay: " + file.filename().string() + " (" + std::to_string(size) + " bytes)");
            else
                eng::Log::Warning("replay: not written: " + error);
        };
    });
}

// Still in the run: a run state, or the in-run screen open (an advertisement shown to revive
// passes through the menus' state). The END button leaves it.
bool InRun() {
    // These three states count as outside the run unless its screen is still open.
    const GameState s = GameLogic::Instance().State();
    if (s != GameState::None && s != GameState::Wind && s != GameState::SensitivitySet) return true;
    const ViewBase* hud = UIManager::Instance().GetView(UIView::GameRunView);
    return hud && hud->isOpen();
}

void PlaybackStep() {
    Playback& p = Play();
    if (!p.armed) {
        // The recorder arms in this same state, which is what makes the two frame counts line up.
        if (!GameLogic::HasInstance() || GameLogic::Instance().State() != GameState::RunWait) return;
        p.Set();
        eng::Random::Seed(p.data.runSeed);
    }
    // Armed at frame count 500, the first step looks for events of frame 1; at count 503 it looks
    // for those of frame 4.
    const long long frame = UpcomingFrame(p.armFrame);
    // Several events may share a frame and go out in their recorded order. A seed takes effect at
    // once, while a touch is queued for the input.
    while (p.next < p.data.events.size() && p.data.events[p.next].frame <= frame) {
        const ReplayEvent& e = p.data.events[p.next++];
        switch (e.kind) {
            case ReplayEvent::Seed: eng::Random::Seed(e.seed); break;
            case ReplayEvent::Down: eng::Input::QueueTouchAt(eng::Input::TouchEdge::Down, {e.x, e.y}); break;
            case ReplayEvent::Move: eng::Input::QueueTouchAt(eng::Input::TouchEdge::Move, {e.x, e.y}); break;
            case ReplayEvent::Up: eng::Input::QueueTouchAt(eng::Input::TouchEdge::Up, {e.x, e.y}); break;
        }
    }
}

}  // namespace

void Replays::Install() { eng::Input::SetTouchListener(&OnTouch); }

// Turning it off also drops a recording under way; turning it on waits for the next run's start.
void Replays::SetRecording(bool on) {
    Rec().on = on;
    if (!on) Rec().armed = false;
}

// An open results screen is not enough: while the state is UIGoldPlay the answer is still no. It
// is also no while either manager does not exist yet.
bool Replays::ResultsPaid() {
    if (!UIManager::HasInstance() || !GameLogic::HasInstance()) return false;
    const ViewBase* results = UIManager::Instance().GetView(UIView::AccountsView);
    return results && results->isOpen() && GameLogic::Instance().State() != GameState::UIGoldPlay;
}

void Replays::BeforeFrame() {
    // Playback comes before all recording, so a replayed run is not recorded as a new one.
    if (Play().active) {
        PlaybackStep();
        return;
    }
    Recorder& r = Rec();
    if (!r.on || !GameLogic::HasInstance()) return;
    if (!r.armed) {
        const bool loading = LoadingMp3Ctrl::HasInstance() && LoadingMp3Ctrl::Instance().IsOpen;
        if (loading && !r.wasLoading) r.preparing = DataSave::Snapshot();  // each preparation afresh
        r.wasLoading = loading;
        if (GameLogic::Instance().State() == GameState::RunWait) Arm();
        return;
    }
    if (ResultsPaid())
        Finish();
    else if (!InRun())
        r.armed = false;  // left the run (its END button): nothing to keep
}

void Replays::Reseeded(std::uint64_t seed) {
    Recorder& r = Rec();
    if (!r.armed) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Seed;
    // One ahead of the current count, as the new seed holds from the coming frame on. PlaybackStep
    // seeds just before that same frame.
    e.frame = Clock().frameCount() - r.armFrame + 1;
    e.tMs = std::round((Clock().time() - r.armTime) * 1e6) / 1e3;
    e.seed = seed;
    r.data.events.push_back(e);
}

// Saves a run whose results are paid but which BeforeFrame has not yet seen as finished; a run
// still going on is dropped.
void Replays::Flush() {
    if (Rec().armed && ResultsPaid()) Finish();
    Rec().armed = false;
}

nlohmann::json Replays::RunReport() {
    nlohmann::json r = Autoplay::Report();
    // Neither field belongs to the run itself, so they must not take part in the comparison.
    r.erase("bot");
    r.erase("wallSeconds");
    const Recorder& rec = Rec();
    const Playback& p = Play();
    // The start that counts is the playback's own while one is active, otherwise the recording's.
    const Mark& m = p.active ? static_cast<const Mark&>(p) : rec;
    const auto& history = GameLogic::Instance().stateHistory();
    // The run as the bot's report has it: from its GameReady on.
    std::size_t from = std::min(m.stateMark, history.size());
    while (from > 0 && history[from - 1] != GameState::GameReady) --from;
    // The loop stops just behind a GameReady, and this steps back onto it. With the history None,
    // GameReady, RunWait and a mark of 3, it stops at 2 and the list begins at 1. Without a
    // GameReady it begins at 0.
    if (from > 0) --from;
    nlohmann::json states = nlohmann::json::array();
    bool died = false, revived = false;
    for (std::size_t i = from; i < history.size(); ++i) {
        states.push_back(GameStateName(history[i]));
        if (history[i] == GameState::Died) died = true;
        if (history[i] == GameState::AdsWait) revived = true;  // waits for a touch after the revive
        // The later state decides: Died, AdsWait, GoldRun ends as "finished" and revived, while a
        // Died after the last GoldRun ends as "died".
        if (history[i] == GameState::GoldRun) died = false;
    }
    r["revived"] = revived;
    r["tripled"] = AccountViewCtrl::HasInstance() && AccountViewCtrl::Instance().tripled();
    r["states"] = std::move(states);
    r["result"] = died ? "died" : "finished";
    r["song"] = p.active ? p.data.song : rec.data.song;
    // The launch seed, not the run's seed, in the recording and the playback alike.
    r["seed"] = p.active ? p.data.launchSeed : rec.data.launchSeed;
    r["mode"] = ModeName();
    r["expert"] = BlockLogic::Instance().m_DifficultyModel == DifficultyModel::Difficulty;
    r["tutorial"] = m.tutorial;
    // From the wait for the start to the results (the bot's report counts from GameReady to
    // the run's end): what a playback must take too.
    r["simulatedSeconds"] = std::round((Clock().time() - m.armTime) * 1000.0) / 1000.0;
    if (AccountViewCtrl::HasInstance()) r["coinsPaid"] = AccountViewCtrl::Instance().coins();
    r["results"] = ResultsPaid();
    return r;
}

// Worked out anew from the data directory on each call, which is why HasBestRun also compares the
// folder it read.
fs::path Replays::Folder() { return eng::Storage::DataDir() / kDir; }

namespace {
bool IsReplayName(const std::string& name, const char* prefix) {
    // The prefix has to stand at the very start, so "replay-" does not match a "kept-replay-"
    // name. Prune relies on this to leave kept files alone.
    return name.rfind(prefix, 0) == 0 && name.size() > std::string(Replays::kExtension).size() &&
           name.compare(name.size() - std::string(Replays::kExtension).size(), std::string::npos,
                        Replays::kExtension) == 0;
}

// The replays in dir with the given prefix, newest first (the names begin with the time).
std::vector<fs::path> ListIn(const fs::path& dir, const char* prefix) {
    std::vector<fs::path> out;
    // With an error code, a folder that does not exist yet gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && IsReplayName(e.path().filename().string(), prefix)) out.push_back(e.path());
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
    return out;
}
}  // namespace

std::vector<fs::path> Replays::List() {
    std::vector<fs::path> all = ListIn(Folder(), "replay-");
    for (fs::path& p : ListIn(Folder(), "kept-replay-")) all.push_back(std::move(p));
    // Newest first, kept or not: the names after "kept-" sort the same way.
    auto key = [](const fs::path& p) {
        const std::string n = p.filename().string();
        // Drops the five characters of "kept-", so that a kept replay sorts by its time among the
        // others.
        return n.rfind("kept-", 0) == 0 ? n.substr(5) : n;
    };
    std::sort(all.begin(), all.end(), [&](const fs::path& a, const fs::path& b) { return key(a) > key(b); });
    return all;
}

// Renames the file within its folder, out of Prune's reach. One already kept comes back unchanged;
// a name that is no replay's, or a failed rename, gives nullopt.
std::optional<fs::path> Replays::Keep(const fs::path& file) {
    const std::string name = file.filename().string();
    if (IsReplayName(name, "kept-replay-")) return file;
    if (!IsReplayName(name, "replay-")) return std::nullopt;
    const fs::path kept = file.parent_path() / ("kept-" + name);
    std::error_code ec;
    fs::rename(file, kept, ec);
    if (ec) return std::nullopt;
    ForgetIndex();
    return kept;
}

std::optional<fs::path> Replays::BestRun(int song, int score) {
    // The leading hyphen keeps songs apart: "-2-500.lsr" does not match the end of "-12-500.lsr".
    // If several runs match, the newest is returned, since List starts with it.
    const std::string tail = "-" + std::to_string(song) + "-" + std::to_string(score) + kExtension;
    for (const fs::path& p : List()) {
        const std::string n = p.filename().string();
        if (n.size() > tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0) return p;
    }
    return std::nullopt;
}

bool Replays::HasBestRun(int song, int score) {
    BestRunIndex& i = Index();
    // Answers come from the index so that the folder is not listed on each question. BestRun does
    // list it, so it can still find nothing if the file has gone since.
    if (!i.made || i.folder != Folder()) {
        i.runs.clear();
        i.folder = Folder();
        for (const fs::path& p : List())
            if (auto run = SongAndScore(p.filename().string())) i.runs.insert(*run);
        i.made = true;
    }
    return i.runs.count({song, score}) > 0;
}

void Replays::Prune(const fs::path& dir) {
    const std::vector<fs::path> unkept = ListIn(dir, "replay-");
    std::error_code ec;
    // The list is newest first, so everything from index kMaxKept on is older than the ones that
    // stay.
    for (std::size_t i = kMaxKept; i < unkept.size(); ++i) fs::remove(unkept[i], ec);
}

fs::path Replays::AudioFile(int song) {
    const std::string rel = SongFiles::SongPath(song);
    // If the streaming file is not found, the path where it would be is returned, so that
    // CheckPlayable can name it.
    if (!UserSongs::IsUserSong(song) && SongCommonData::InStreaming(song))
        return eng::Resources::StreamingFile(rel).value_or(eng::Resources::StreamingDir() / rel);
    return eng::Storage::DataDir() / rel;
}

std::string Replays::BeatMapHash(int song) {
    const std::string name = std::to_string(song) + "_all";
    const auto text = UserSongs::IsUserSong(song) ? eng::ReadFile(UserSongs::Folder(song) / UserSongs::kBeatMapFile)
                                                  : eng::Resources::LoadText("Json/song/" + name);
    // Empty stands for a beat map that could not be read; CheckPlayable tells that apart from a
    // changed one.
    return text ? eng::net::Sha256Hex(*text) : std::string();
}

std::string Replays::AudioHash(int song) {
    const auto bytes = eng::ReadFile(AudioFile(song));
    return bytes ? eng::net::Sha256Hex(*bytes) : std::string();
}

// Goes from the song list to the beat map to the music and stops at the first failure, so the
// whole music file is read only when the rest fits. The caller must pass a why, as it is written
// without a check.
bool Replays::CheckPlayable(const ReplayData& r, std::string* why) {
    const std::string s = "song " + std::to_string(r.song);
    if (!SongListMgr::Instance().GetSong(r.song)) {
        *why = s + " is not in this game's song list";
        return false;
    }
    const std::string map = BeatMapHash(r.song);
    // Tested before the comparison, as a missing map would otherwise equal a recorded hash that is
    // empty too.
    if (map.empty()) {
        *why = "the beat map of " + s + " is missing";
        return false;
    }
    if (map != r.beatMapHash) {
        *why = "the beat map of " + s + " has changed since the run";
        return false;
    }
    const std::string audio = AudioHash(r.song);
    if (audio.empty()) {
        *why = "the music of " + s + " is not on this machine (" + AudioFile(r.song).string() + ")";
        return false;
    }
    if (audio != r.audioHash) {
        *why = "the music of " + s + " has changed since the run";
        return false;
    }
    return true;
}

void Replays::StartPlayback(ReplayData r) {
    // Disarms the recorder too; OnTouch looks only at that flag, so replayed touches would
    // otherwise be added to a recording.
    SetRecording(false);
    Playback& p = Play();
    p = Playback{};
    p.active = true;
    p.data = std::move(r);
}

void Replays::EndPlayback() {
    Play() = Playback{};
    // A fresh Recorder has recording turned on, so the next run is recorded again.
    Rec() = Recorder{};
    ForgetIndex();
}

bool Replays::PlaybackDone() {
    const Playback& p = Play();
    // The armed test matters for a replay without events, which would otherwise count as done
    // before its run began. Done means given out: the run may still have to reach its results.
    return p.armed && p.next >= p.data.events.size();
}
