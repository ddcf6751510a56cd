#include "gameplay/bot/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "app/MessageCtrl.h"
#include "data/CsvTables.h"
#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/random.h"
#include "engine/script.h"
#include "engine/time.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/PlayerLogic.h"
#include "music/LoadingMp3.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Session {
    AutoplayOptions options;
    std::unique_ptr<AutoplayBot> bot;  // the one a script handed the run to
    std::string result = "failed";
    bool tutorial = false;  // the run went by the first-run tutorial's rules
    // Measured from the first frame of the ready run.
    std::optional<double> readyAt;
    Clock::time_point readyWall;
    double endAt = 0;
    Clock::time_point endWall;
    bool ended = false;
};

Session& S() {
    static Session s;
    return s;
}

// |hit time − note time| at fraction q of the sorted list (nearest rank).
double Quantile(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - (q > 0 ? 1 : 0);
    return v[std::min(i, v.size() - 1)];
}

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

void MarkReady() {
    Session& s = S();
    if (s.readyAt) return;
    s.readyAt = eng::Time::time;
    s.readyWall = Clock::now();
}

void MarkEnd(const char* result) {
    Session& s = S();
    s.result = result;
    s.ended = true;
    s.endAt = eng::Time::time;
    s.endWall = Clock::now();
}

bool MusicFailed() {
    // The song-loading dialog shows its failure when the music cannot be had.
    return LoadingMp3Ctrl::HasInstance() && LoadingMp3Ctrl::Instance().IsOpen && !LoadingMp3Ctrl::Instance().NetWork;
}

// Starts the run the way the start area does: the message first, and until the in-run screen
// listens for it, what its controller does on it.
void StartRun() {
    MessageSend::Send(RunningMes::GameStart);
    if (GameLogic::Instance().State() == GameState::RunWait) GameLogic::Instance().GameStart();
}

}  // namespace

bool Autoplay::KnownSong(int song) { return SongListMgr::Instance().GetSong(song) != nullptr; }

nlohmann::json Autoplay::Report() {
    const Session& s = S();
    const BlockLogic& track = BlockLogic::Instance();
    const PlayerLogic::Tally& t = PlayerLogic::Instance().tally;
    const GameRunData& run = GameRunData::Instance();
    nlohmann::json states = nlohmann::json::array();
    for (GameState st : GameLogic::Instance().stateHistory()) states.push_back(GameStateName(st));
    const double simEnd = s.ended ? s.endAt : eng::Time::time;
    const auto wallEnd = s.ended ? s.endWall : Clock::now();
    const double sim = s.readyAt ? simEnd - *s.readyAt : 0;
    const double wall = s.readyAt ? std::chrono::duration<double>(wallEnd - s.readyWall).count() : 0;
    return {
        {"song", s.options.song},
        {"mode", s.options.longMode ? "long" : "short"},
        {"expert", s.options.expert},
        {"bot", BotLevelName(s.options.bot)},
        {"seed", s.options.seed},
        {"tutorial", s.tutorial},
        {"result", s.result},
        {"states", states},
        {"runLengthMs", track.audioLenth},
        {"blocksSpawned", track.counters.blocksSpawned},
        {"tailPieces", track.counters.tailPieces},
        {"bombsSpawned", track.counters.bombsSpawned},
        {"movingBlocks", track.counters.movingBlocks},
        {"hits", t.hits},
        {"misses", track.counters.misses},
        {"missesAfterSong", track.counters.missesAfterSong},
        {"bombsStruck", t.bombsStruck},
        {"maxCombo", t.maxCombo},
        {"score", run.sorce},
        {"stars", run.nowstarCount()},
        {"coinsHit", run.hitGoldCount},
        {"coinsPaid", run.FinallyGetGold()},
        {"hitOffsetMs", {{"median", Round3(Quantile(t.hitOffsetsMs, 0.5))}, {"p95", Round3(Quantile(t.hitOffsetsMs, 0.95))}}},
        {"simulatedSeconds", Round3(sim)},
        {"wallSeconds", wall},
    };
}

int Autoplay::Run(const AutoplayOptions& o, const std::function<bool()>& frame, std::string* error) {
    Session& s = S();
    s = Session{};
    s.options = o;
    // The report is written however the run ended.
    auto finish = [&](int status) {
        if (o.report.empty()) return status;
        std::string why;
        if (!eng::WriteDump(o.report, Report(), &why)) {
            if (error && error->empty()) *error = "report " + o.report + ": " + why;
            return 1;
        }
        return status;
    };
    auto fail = [&](const std::string& why) {
        if (!s.ended) MarkEnd("failed");
        if (error) *error = why;
        return finish(1);
    };
    // Start-up finishes on the first frame.
    if (!frame()) return fail("the game quit before the song was prepared");

    // As the song list plays a song.
    GameLogic::Instance().ClearStateHistory();
    BlockLogic& track = BlockLogic::Instance();
    track.ToPalyMp3Id = o.song;
    LoadingMp3Ctrl::Instance().SetTitle(false, o.song, false);
    track.PrepareBlockAndSong(o.song);

    // The music loads (perhaps fetched first), the scene loads, the gun flies in.
    constexpr double kPrepareLimit = 180;  // s of game time
    const double prepareStart = eng::Time::time;
    while (GameLogic::Instance().State() != GameState::RunWait) {
        if (GameLogic::Instance().State() == GameState::GameReady) MarkReady();
        if (MusicFailed()) return fail("song " + std::to_string(o.song) + ": the music could not be loaded");
        if (eng::Time::time - prepareStart > kPrepareLimit) return fail("song " + std::to_string(o.song) + " did not become ready");
        if (!frame()) return fail("the game quit while the song was prepared");
        // A headless frame takes no time: give a fetch in flight the wall time a frame would
        // have, or the limit above would pass before a slow server could answer.
        eng::net::Http::Wait(1000 / 60);
    }
    MarkReady();

    // The mode pickers' choice, then the start area.
    track.songLenth = o.longMode ? SongLenth::Long : SongLenth::Short;
    track.SetDifficultyModel(o.expert ? DifficultyModel::Difficulty : DifficultyModel::None);
    PlayerLogic::Instance().ResetTally();
    // A fetch and a scene load last as many frames as the machine takes, and the menu and the
    // waiting gun draw from the game's generator meanwhile: the run's sequence starts afresh
    // from the seed, so the seed alone decides the run.
    eng::Random::Seed(o.seed);
    s.tutorial = NoviceGuide::IsNoviceGuide();
    StartRun();
    if (GameLogic::Instance().State() != GameState::BlockRun) return fail("the run did not start");

    AutoplayBot bot(o.bot, o.seed);
    const double runStart = eng::Time::time;
    const double limit = track.audioLenth / 1000.0 + 120;  // the song, the coin run and the exit, with room
    Bullet* gun = PlayerLogic::Instance().bullet();
    bool exitSeen = false;
    for (;;) {
        const GameState st = GameLogic::Instance().State();
        if (st == GameState::Died) {
            MarkEnd("died");
            break;
        }
        if (st == GameState::Pause) {
            // A first-time prompt paused the run (the first bomb, the tutorial's misses); its
            // continue button resumes it.
            eng::Log::Info("autoplay: the run was paused by a prompt; continuing");
            GameLogic::Instance().GameContinue();
        }
        if (gun && gun->exitRunning()) exitSeen = true;
        if (exitSeen && gun->exitDone()) {
            MarkEnd("finished");
            break;
        }
        if (eng::Time::time - runStart > limit) return fail("the run did not end in time");
        bot.BeforeFrame();
        if (!frame()) return fail("the game quit during the run");
    }
    bot.Release();
    frame();
    return finish(0);
}

void Autoplay::HandOver(BotLevel level, std::uint64_t seed) {
    Session& s = S();
    s.options.bot = level;
    s.options.seed = seed;
    s.bot = std::make_unique<AutoplayBot>(level, seed);
}

void Autoplay::BeforeFrame() {
    Session& s = S();
    if (!s.bot) return;
    // A run handed over while it waits for its start is started as a player would.
    if (GameLogic::Instance().State() == GameState::RunWait) StartRun();
    s.bot->BeforeFrame();
}
