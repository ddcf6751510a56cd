#include "app/bot/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "app/bot/StoreDriver.h"
#include "app/replay/Replays.h"
#include "core/ScriptSupport.h"
#include "core/UIManager.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "data/SceneData.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/net/http.h"
#include "engine/random.h"
#include "engine/script.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/SongStart.h"
#include "music/LoadingMp3.h"
#include "screens/Account/AccountsView.h"
#include "screens/GameRun/PatternView.h"
#include "screens/Song/SongListDriver.h"
#include "services/AdsLoadView.h"
#include "services/FireBaseRemote.h"
#include "services/HouseAds.h"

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
    bool startTouchDown = false;             // a handed-over run: the start tap's finger is down
    bool resultsPaid = false;                // the run ended on the results screen, which paid it
    bool revived = false;                    // an advertisement revived the run
    bool tripled = false;                    // an advertisement tripled the results' coins
    bool claimed = false;                    // the day's sign-in gift was claimed on the way
    const eng::FrameClock* clock = nullptr;  // the clock the run's frames move
};

std::optional<Session>& Slot() {
    static std::optional<Session> s{std::in_place};
    return s;
}
Session& S() { return *Slot(); }
// Built in place for each run (assigning a temporary made GCC's optimiser warn about it).
Session& NewSession() { return Slot().emplace(); }

// Before a run or a hand-over names its clock (a report asked for early), the loop's.
const eng::FrameClock& Clk() { return S().clock ? *S().clock : eng::FrameLoop::Get().clock(); }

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
    s.readyAt = Clk().time();
    s.readyWall = Clock::now();
}

void MarkEnd(const char* result) {
    Session& s = S();
    s.result = result;
    s.ended = true;
    s.endAt = Clk().time();
    s.endWall = Clock::now();
}

bool MusicFailed() {
    // The song-loading dialog shows its failure when the music cannot be had.
    return LoadingMp3Ctrl::HasInstance() && LoadingMp3Ctrl::Instance().IsOpen && !LoadingMp3Ctrl::Instance().NetWork;
}

constexpr const char* kStartArea = "GameRunView:start";
constexpr double kPromptPopIn = 0.3;  // s a dialog takes to pop in
constexpr double kResultsLimit = 15;  // s: the death dialog's countdown (5 s) and the coins' flight, with room
// s from the gun's arrival to the start tap, whatever the bot answered meanwhile (the mode
// picker, a first-time explanation): the gun sways from its arrival on, and its tip is what
// strikes, so the start must fall at the same point of that sway in every run.
constexpr double kStartAfterArrival = 1.0;

// Frames until game time reaches `at`; false when the game quit meanwhile.
eng::Task<bool> WaitUntil(double at) {
    while (!Clk().Reached(at))
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return false;
    co_return true;
}

eng::Task<bool> WaitSeconds(double seconds) { return WaitUntil(Clk().time() + seconds); }

// A real touch on a screen's node, through hit testing: down on one frame, up on the next.
eng::Task<bool> Tap(const std::string& path, std::string* why) {
    const auto p = ScriptSupport::TapTarget(path, why);
    if (!p) co_return false;
    eng::Input::QueueTouchDown(*p);
    const bool alive = co_await eng::NextFrame{};
    eng::Input::QueueTouchUp();
    if (alive) {
        const bool lifted = co_await eng::NextFrame{};
        if (lifted) co_return true;
    }
    *why = "the game quit during a tap on " + path;
    co_return false;
}

// A run ends on the results screen: after the gun's exit, or when the death dialog's countdown
// runs out (nobody declines or revives). Waits until the screen has paid the run and its coins
// have landed; false when it did not open in time.
eng::Task<bool> WaitForResults() {
    const double until = Clk().time() + kResultsLimit;
    while (Clk().time() < until) {
        const ViewBase* results = UIManager::Instance().GetView(UIView::AccountsView);
        if (results && results->isOpen() && GameLogic::Instance().State() != GameState::UIGoldPlay) co_return true;
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return false;
    }
    co_return false;
}

// The house advertisement's close button, as a scene path from the root.
constexpr const char* kAdClose = "MainScript/UICamera/Canvas/TripleUIRoot/HouseAd/Close";

// After a reward button: the advertisement is watched to its end and closed as a player would.
// False with the reason when none came (no fill, or the service is not ours).
eng::Task<bool> WatchAdvertisement(std::string* why) {
    const double until = Clk().time() + AdsLoadViewCtrl::closeTime + 1;
    HouseAdService* house = HouseAdService::Installed();
    while (!(house && !house->showing().empty())) {
        const AdsLoadViewCtrl* wait = AdsLoadViewCtrl::InstanceOrNull();
        if (!(wait && wait->ISLoading) || Clk().time() > until) {
            *why = "no advertisement came";
            co_return false;
        }
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return false;
        house = HouseAdService::Installed();
    }
    const double shown = Clk().time() + HouseAdService::Config::FromSettings().seconds + 2;
    while (house->secondsLeft() > 0 || !house->page() || !house->page()->Find("Close")->activeSelf()) {
        if (Clk().time() > shown || house->showing().empty()) {
            *why = "the advertisement did not finish";
            co_return false;
        }
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return false;
    }
    if (const bool ok = co_await WaitSeconds(kPromptPopIn); !ok) co_return false;
    co_return co_await Tap(kAdClose, why);
}

// The remote values are fetched at start-up; a run waits for their answer (in wall time, as
// long as the fetch may take, without running frames), so that the groups they make decide
// the run whatever the machine's speed. The next frame applies them.
void WaitForRemoteValues() {
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (FireBaseRemote::HasInstance() && !FireBaseRemote::Instance().FetchSettled() && Clock::now() < until) {
        eng::net::Http::Wait(5);
        eng::net::Http::Pump();
    }
}

// The mode picker on screen, with its screen name; null when none is open.
const PatternView* OpenPicker(const char** name) {
    for (UIView id : {UIView::PatternView, UIView::PatternView1}) {
        const auto* p = dynamic_cast<const PatternView*>(UIManager::Instance().GetView(id));
        if (p && p->isOpen()) {
            *name = UIViewName(id);
            return p;
        }
    }
    return nullptr;
}

// Presses the picker's buttons for the asked-for mode, as a player would. The picker opens with
// short chosen, so short needs no press. False with the reason when the choice is not offered.
eng::Task<bool> PickMode(const AutoplayOptions& o, std::string* why) {
    if (!o.longMode && !o.expert) co_return true;
    const char* name = nullptr;
    const PatternView* picker = OpenPicker(&name);
    if (!picker) {
        *why = "no mode picker is open (the tutorial run has a fixed length)";
        co_return false;
    }
    const std::string screen = name;
    // The first expert offer explains expert mode over the picker; a player reads it first.
    if (UIManager::Instance().GetView(UIView::FirstDifficultyView)) {
        const bool read = co_await Tap("FirstDifficultyView:Continue", why);
        if (!read) co_return false;
    }
    if (o.expert) {
        const auto* expert = dynamic_cast<const PatternView1*>(picker);
        if (!expert) {
            *why = "--expert: this player's mode picker has no expert choice (the remote ExpertMd value is not 1)";
            co_return false;
        }
        if (expert->Greey && expert->Greey->activeSelf()) {
            *why = "--expert: song " + std::to_string(o.song) +
                   " has its expert mode locked (it opens after a three-star run)";
            co_return false;
        }
        if (const bool ok = co_await Tap(screen + ":Difficulty", why); !ok) co_return false;
    } else if (const bool ok = co_await Tap(screen + ":Full", why); !ok) {
        co_return false;
    }
    const BlockLogic& track = BlockLogic::Instance();
    const DifficultyModel model = o.expert ? DifficultyModel::Difficulty : DifficultyModel::None;
    if (track.songLenth != SongLenth::Long || track.m_DifficultyModel != model) {
        *why = "the mode picker did not take the choice";
        co_return false;
    }
    co_return true;
}

// From the song list's Play button when the list is on screen (Buy first with --buy), else
// as that button would (a first launch's tutorial holds the screen, or the caller asked to go
// straight to the run); then the music, the scene and the gun's flight in, and the mode
// picker's choice. False with the reason.
eng::Task<bool> PrepareRun(const AutoplayOptions& o, bool fromList, std::string* why, double* arrived) {
    BlockLogic& track = BlockLogic::Instance();
    if (fromList && SongListDriver::Open()) {
        if (const bool ok = co_await SongListDriver::Start(o.song, o.buy, Tap, why); !ok) co_return false;
    } else {
        if (fromList)
            eng::Log::Info(
                "autoplay: no song list on screen (the first launch's tutorial); preparing the song directly");
        SongStart::Start(o.song, SongStart::Dialog::Play);
    }

    // The music loads (perhaps fetched first), the scene loads, the gun flies in.
    constexpr double kPrepareLimit = 180;  // s of game time
    const double prepareStart = Clk().time();
    while (GameLogic::Instance().State() != GameState::RunWait) {
        if (GameLogic::Instance().State() == GameState::GameReady) MarkReady();
        if (!track.mapError.empty()) {
            *why = "song " + std::to_string(o.song) + ": " + track.mapError;
            co_return false;
        }
        if (MusicFailed()) {
            *why = "song " + std::to_string(o.song) + ": the music could not be loaded";
            co_return false;
        }
        if (Clk().time() - prepareStart > kPrepareLimit) {
            *why = "song " + std::to_string(o.song) + " did not become ready";
            co_return false;
        }
        if (const bool ok = co_await eng::NextFrame{}; !ok) {
            *why = "the game quit while the song was prepared";
            co_return false;
        }
        // A headless frame takes no time: give a fetch in flight the wall time a frame would
        // have, or the limit above would pass before a slow server could answer.
        eng::net::Http::Wait(1000 / 60);
    }
    MarkReady();
    *arrived = Clk().time();
    co_return co_await PickMode(o, why);
}

// What a player does on the menu before choosing the song: closes what opened by itself (or
// claims the day's gift) and, for a run that asks for them, outfits it in the store.
eng::Task<bool> BeforeTheList(const AutoplayOptions& o, bool outfit, std::string* why, bool* claimed) {
    const bool tutorial = NoviceGuide::IsNoviceGuide();
    if (tutorial && outfit && (o.weapon >= 0 || o.scene >= 0)) {
        *why = "the first launch's tutorial holds the menus: no store before it";
        co_return false;
    }
    if (tutorial) co_return true;
    const bool claim = outfit && o.claim;
    if (const bool ok = co_await StoreDriver::CloseMenuDialogs(claim, Tap, why, claimed); !ok) co_return false;
    if (!outfit) co_return true;
    co_return co_await StoreDriver::Outfit(o.weapon, o.scene, o.buy, Tap, why);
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
    const double simEnd = s.ended ? s.endAt : Clk().time();
    const auto wallEnd = s.ended ? s.endWall : Clock::now();
    const double sim = s.readyAt ? simEnd - *s.readyAt : 0;
    const double wall = s.readyAt ? std::chrono::duration<double>(wallEnd - s.readyWall).count() : 0;
    const int weapon = EquipDataMgr::HasInstance() ? EquipDataMgr::Instance().data().equipID : 0;
    int scene = SceneDataCtrl::HasInstance() ? SceneDataCtrl::Instance().data().sceneID : 0;
    if (scene == 6) scene = track.RandomSceneID;  // what the run used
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
        // What the results screen paid; before it opens, what the run would pay.
        {"coinsPaid",
         s.resultsPaid && AccountViewCtrl::HasInstance() ? AccountViewCtrl::Instance().coins() : run.FinallyGetGold()},
        {"results", s.resultsPaid},
        {"revived", s.revived},
        {"tripled", s.tripled},
        {"hitOffsetMs",
         {{"median", Round3(Quantile(t.hitOffsetsMs, 0.5))}, {"p95", Round3(Quantile(t.hitOffsetsMs, 0.95))}}},
        {"simulatedSeconds", Round3(sim)},
        {"wallSeconds", wall},
        {"weapon", weapon},
        {"scene", scene},
        {"claimed", s.claimed},
    };
}

eng::Task<int> Autoplay::Run(AutoplayOptions o, const eng::FrameClock& clock, std::string* error) {
    Session& s = NewSession();
    s.options = o;
    s.clock = &clock;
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
    if (const bool ok = co_await eng::NextFrame{}; !ok) co_return fail("the game quit before the song was prepared");
    WaitForRemoteValues();
    GameLogic::Instance().ClearStateHistory();
    std::string why;
    double arrived = 0;
    if (const bool ok = co_await BeforeTheList(o, true, &why, &s.claimed); !ok) co_return fail(why);
    if (const bool ok = co_await PrepareRun(o, /*fromList=*/true, &why, &arrived); !ok) co_return fail(why);
    BlockLogic& track = BlockLogic::Instance();
    s.options.longMode = track.songLenth == SongLenth::Long;  // the expert choice is the full song
    PlayerLogic::Instance().ResetTally();
    if (const bool ok = co_await WaitUntil(arrived + kStartAfterArrival); !ok)
        co_return fail("the game quit before the run started");
    // A fetch and a scene load last as many frames as the machine takes, and the menu's taps
    // draw from the game's generator (a button's sound): the run's sequence starts afresh from
    // the seed, so the seed alone decides the run.
    eng::Random::Seed(o.seed);
    Replays::Reseeded(o.seed);
    s.tutorial = NoviceGuide::IsNoviceGuide();
    if (const bool ok = co_await Tap(kStartArea, &why); !ok) co_return fail(why);
    if (GameLogic::Instance().State() != GameState::BlockRun) co_return fail("the run did not start");

    AutoplayBot bot(o.bot, o.seed, clock);
    const double runStart = Clk().time();
    const double limit = track.audioLenth / 1000.0 + 120;  // the song, the coin run and the exit, with room
    Bullet* gun = PlayerLogic::Instance().bullet();
    bool exitSeen = false;
    for (;;) {
        const GameState st = GameLogic::Instance().State();
        if (st == GameState::Died && o.revive && !s.revived) {
            // Continue on the death dialog, once it has popped in, and watch the advertisement;
            // the revive waits for a touch, which the bot gives as a player would.
            bot.Release();
            std::string adWhy;
            if (const bool ok = co_await WaitSeconds(kPromptPopIn); !ok)
                co_return fail(adWhy.empty() ? "the game quit on the death dialog" : adWhy);
            if (const bool ok = co_await Tap("DiedView:ContinueAdBtn", &adWhy); !ok)
                co_return fail(adWhy.empty() ? "the game quit on the death dialog" : adWhy);
            if (const bool watched = co_await WatchAdvertisement(&adWhy); watched) {
                const double until = Clk().time() + 2;
                while (GameLogic::Instance().State() == GameState::Died && Clk().time() < until)
                    if (const bool ok = co_await eng::NextFrame{}; !ok)
                        co_return fail("the game quit during the revive");
            } else {
                eng::Log::Info("autoplay: no revive (" + adWhy + ")");
            }
            if (GameLogic::Instance().State() == GameState::AdsWait) {
                s.revived = true;
                if (const bool ok = co_await Tap(kStartArea, &adWhy); !ok) co_return fail(adWhy);
                continue;
            }
        }
        if (GameLogic::Instance().State() == GameState::Died) {
            MarkEnd("died");
            break;
        }
        if (st == GameState::Pause) {
            // A first-time prompt paused the run (the first bomb, the tutorial's misses); its
            // continue button resumes it, pressed as a player would once it has popped in.
            eng::Log::Info("autoplay: the run was paused by a prompt; continuing");
            const char* prompt = UIManager::Instance().GetView(UIView::FirstDiedView) ? "FirstDiedView:Continue"
                                 : UIManager::Instance().GetView(UIView::MissView)    ? "MissView:Continue"
                                                                                      : nullptr;
            if (!prompt) {
                GameLogic::Instance().GameContinue();
            } else {
                bot.Release();  // the finger lifts to press the button
                std::string tapWhy;
                if (const bool ok = co_await WaitSeconds(kPromptPopIn); !ok)
                    co_return fail(tapWhy.empty() ? "the game quit during a prompt" : tapWhy);
                if (const bool ok = co_await Tap(prompt, &tapWhy); !ok)
                    co_return fail(tapWhy.empty() ? "the game quit during a prompt" : tapWhy);
            }
        }
        if (gun && gun->exitRunning()) exitSeen = true;
        if (exitSeen && gun->exitDone()) {
            MarkEnd("finished");
            break;
        }
        if (Clk().time() - runStart > limit) co_return fail("the run did not end in time");
        bot.BeforeFrame();
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return fail("the game quit during the run");
    }
    bot.Release();
    if (const bool ok = co_await WaitForResults(); !ok) {
        s.ended = false;
        co_return fail("the results screen did not open after the run");
    }
    s.resultsPaid = true;
    if (o.triple) {
        // The results' advertisement button triples the coins the screen paid.
        std::string adWhy;
        if (const bool ok = co_await Tap("AccountsView:DoubleBtn", &adWhy); !ok) co_return fail(adWhy);
        if (const bool watched = co_await WatchAdvertisement(&adWhy); watched) {
            const double until = Clk().time() + 2;
            while (!AccountViewCtrl::Instance().tripled() && Clk().time() < until)
                if (const bool ok = co_await eng::NextFrame{}; !ok)
                    co_return fail("the game quit while the coins were tripled");
            s.tripled = AccountViewCtrl::Instance().tripled();
        } else {
            eng::Log::Info("autoplay: the coins were not tripled (" + adWhy + ")");
        }
    }
    co_return finish(0);
}

eng::Task<int> Autoplay::StartRun(AutoplayOptions o, const eng::FrameClock& clock, std::string* error) {
    Session& s = NewSession();
    s.options = o;
    s.clock = &clock;
    if (const bool ok = co_await eng::NextFrame{}; !ok) {
        if (error) *error = "the game quit before the song was prepared";
        co_return 1;
    }
    GameLogic::Instance().ClearStateHistory();
    std::string why;
    double arrived = 0;
    if (const bool ok = co_await BeforeTheList(o, false, &why, &s.claimed); !ok) {
        if (error) *error = why;
        co_return 1;
    }
    if (const bool ok = co_await PrepareRun(o, /*fromList=*/false, &why, &arrived); !ok) {
        if (error) *error = why;
        co_return 1;
    }
    // The player starts the run; from the same seed it goes the same way (screenshots).
    eng::Random::Seed(o.seed);
    co_return 0;
}

void Autoplay::HandOver(BotLevel level, std::uint64_t seed, const eng::FrameClock& clock) {
    Session& s = S();
    s.options.bot = level;
    s.options.seed = seed;
    s.clock = &clock;
    s.bot = std::make_unique<AutoplayBot>(level, seed, clock);
}

void Autoplay::BeforeFrame() {
    Session& s = S();
    if (!s.bot) return;
    // A run handed over while it waits for its start is started as a player would: a touch on
    // the start area, lifted on the next frame.
    if (s.startTouchDown) {
        eng::Input::QueueTouchUp();
        s.startTouchDown = false;
        return;
    }
    if (GameLogic::Instance().State() == GameState::RunWait) {
        std::string why;
        if (const auto p = ScriptSupport::TapTarget(kStartArea, &why)) {
            eng::Input::QueueTouchDown(*p);
            s.startTouchDown = true;
            return;
        }
        eng::Log::Error("autoplay: " + why);
    }
    s.bot->BeforeFrame();
}
