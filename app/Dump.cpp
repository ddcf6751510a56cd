/*
 * Takes a snapshot of the running game as one JSON object by reading the managers, controllers and
 * views that exist at that moment. Most are asked for through InstanceOrNull or HasInstance, so
 * that taking a dump does not bring them to life. A part that does not exist either leaves its key
 * null or leaves the key out, and a reader must be ready for both. BuildDump fills the object from
 * top to bottom, and AdsDump supplies the advertisements' part. Order matters where a value is
 * assigned whole and then extended, and where the keys of other dumps are merged in.
 */
#include "app/Dump.h"

#include <algorithm>
#include <filesystem>

#include "core/CommonComs.h"
#include "core/ScriptSupport.h"
#include "data/FireBaseMgr.h"
#include "data/UserData.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/res/scene.h"
#include "engine/storage.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/RunTally.h"
#include "gameplay/entities/BlockBase.h"
#include "gameplay/entities/Bombs.h"
#include "music/OffsetCalibration.h"
#include "screens/Account/ResultScreens.h"
#include "screens/Equip/StoreScreens.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/GameRun/PatternView.h"
#include "screens/Setting/CalibrationView.h"
#include "screens/Setting/SettingView.h"
#include "screens/Song/ImportView.h"
#include "screens/Song/SongListDriver.h"
#include "services/AdsLoadView.h"
#include "services/FireBaseRemote.h"
#include "services/GoogleAdsMgr.h"
#include "services/HouseAds.h"

namespace {

// The advertisements: the shared state, the request pending, what shows, and the counts.
nlohmann::json AdsDump() {
    // Without a manager the whole "ads" value is null, not an object of zeros.
    const GoogleAdsMgr* ads = GoogleAdsMgr::InstanceOrNull();
    if (!ads) return nullptr;
    // Starts as an object, so that a session without rewards gives {} and not null.
    nlohmann::json paid = nlohmann::json::object();
    // Type 0 is passed over, and so are types with a count of zero: counts of 0, 2 and 0 for types
    // 1 to 3 give one entry, with the value 2.
    for (int t = 1; t < kADRewardTypeCount; ++t)
        if (ads->paidByType[t]) paid[ADRewardTypeName(static_cast<ADRewardType>(t))] = ads->paidByType[t];
    // No controller means that nobody waits: the && below then gives false without touching the
    // null pointer.
    const AdsLoadViewCtrl* wait = AdsLoadViewCtrl::InstanceOrNull();
    nlohmann::json d = {{"state", GoogleAdsMgr::AdsStateName(ads->stimulate)},
                        {"pending", ADRewardTypeName(ads->aDRewardType)},
                        {"waiting", wait && wait->ISLoading},
                        {"requested", ads->requested},
                        {"viewed", ads->viewed},
                        {"paid", paid},
                        {"service", nullptr}};
    // The keys set in this block exist only while a house service is installed. Otherwise
    // "service" keeps the null given above, which is what a reader should test first.
    if (const HouseAdService* house = HouseAdService::Installed()) {
        const auto& c = house->counts();
        // The position in the array is the kind of advertisement, so {4, 1, 2} reads as 4
        // rewarded, 1 banner and 2 interstitial. A change to that order must be made here too.
        auto byKind = [](const std::array<int, 3>& a) {
            return nlohmann::json{{"rewarded", a[0]}, {"banner", a[1]}, {"interstitial", a[2]}};
        };
        d["service"] = "house";
        d["showing"] = house->showing();
        d["secondsLeft"] = house->secondsLeft();
        // Both branches are wrapped in json because the two sides of ?: need a common type. The
        // song is asked for only while something is showing.
        d["song"] = house->showing().empty() ? nlohmann::json(nullptr) : nlohmann::json(house->songShown());
        d["banner"] = house->bannerShown();
        d["loads"] = byKind(c.loads);
        d["fills"] = byKind(c.fills);
        d["noFills"] = byKind(c.noFills);
        d["shows"] = byKind(c.shows);
        d["rewardsEarned"] = c.rewardsEarned;
        d["earlyCloses"] = c.earlyCloses;
    }
    return d;
}

}  // namespace

nlohmann::json BuildDump() {
    nlohmann::json d = nlohmann::json::object();
    // The run state and tally; null before start-up made them.
    d["state"] = nullptr;
    d["lastState"] = nullptr;
    if (const GameLogic* game = GameLogic::InstanceOrNull()) {
        d["state"] = GameStateName(game->State());
        d["lastState"] = GameStateName(game->LastState());
    }
    // Unlike "state", these keys are left out altogether while there is no run data.
    if (const GameRunData* run = GameRunData::InstanceOrNull()) {
        d["score"] = run->sorce;
        d["health"] = run->health;
        d["stars"] = run->nowstarCount();
        d["hitGold"] = run->hitGoldCount;
    }
    if (const PlayerLogic* player = PlayerLogic::InstanceOrNull()) d["combo"] = player->combo;
    // Live entities on the track.
    if (const BlockLogic* track = BlockLogic::InstanceOrNull()) {
        // Counts the active entities and not the length of the lists: five blocks of which two are
        // active give 2. The lists must not hold null pointers, since each entry is dereferenced.
        int blocks = 0, bombs = 0;
        for (const BlockBase* b : track->Blocks) blocks += b->IsActive() ? 1 : 0;
        for (const BombBase* b : track->Bombs) bombs += b->IsActive() ? 1 : 0;
        d["blocks"] = blocks;
        d["bombs"] = bombs;
    }
    // The in-run screen as the player sees it (null while it does not exist) and the run
    // length and model the mode picker chose for the track.
    {
        const OffsetCalibration::Estimate e = OffsetCalibration::Active().estimate();
        // Assigns the whole "calibration" object, so it has to come before the lines that add
        // "phase", "lagsMs", "row" and "dialog", or it would wipe them out.
        d["calibration"] = {{"taken", e.taken},       {"trusted", e.trusted},
                            {"medianMs", e.medianMs}, {"spreadMs", e.spreadMs},
                            {"enough", e.enough},     {"offsetMs", OffsetCalibration::Current()}};
        // The dialog, when it is up: its step and what it shows.
        const CalibrationViewCtrl* cal = CalibrationViewCtrl::InstanceOrNull();
        // A dialog that was never made reports the same phase as one that is idle.
        d["calibration"]["phase"] =
            CalibrationViewCtrl::PhaseName(cal ? cal->phase() : CalibrationViewCtrl::Phase::Idle);
        d["calibration"]["lagsMs"] = OffsetCalibration::Active().lags();
        const SettingViewCtrl* set = SettingViewCtrl::InstanceOrNull();
        // The row belongs to the settings screen, so it needs both the controller and its view;
        // with either one absent "row" is null.
        const SettingView* row = set ? set->view() : nullptr;
        d["calibration"]["row"] = row ? nlohmann::json(row->offset()) : nlohmann::json(nullptr);
        // A view can only have come from a controller, so cal is not null inside this branch.
        if (const CalibrationView* v = cal ? cal->view() : nullptr)
            d["calibration"]["dialog"] = {{"value", v->value()},        {"progress", v->progress()},
                                          {"hint", v->hint()},          {"tapShown", v->tapShown()},
                                          {"blocks", v->blocksShown()}, {"flash", v->flash()},
                                          {"result", cal->result()}};
    }
    // The tally is taken only when both the track and the player exist; before that "runTally" is
    // absent.
    if (BlockLogic::HasInstance() && PlayerLogic::HasInstance()) {
        const RunTally t = RunTally::Current();
        d["runTally"] = {{"struck", t.struck},       {"came", t.came},         {"misses", t.misses},
                         {"accuracy", t.accuracy()}, {"maxCombo", t.maxCombo}, {"text", t.text()}};
    }
    d["hud"] = nullptr;
    // The controller can exist without its view, and both are needed before any text can be read.
    if (const GameRunViewCtrl* hud = GameRunViewCtrl::InstanceOrNull(); hud && hud->view()) {
        const GameRunView& v = *hud->view();
        d["hud"] = {{"open", v.isOpen()},
                    {"score", v.scoreText()},
                    {"combo", v.comboText()},
                    {"gold", v.goldText()},
                    {"stars", v.starsShown()},
                    {"pauseWindow", v.pauseWindowShown()},
                    {"pauseTally", v.pauseTallyText()},
                    {"guide", v.guideShown()}};
    }
    d["mode"] = nullptr;
    if (const BlockLogic* track = BlockLogic::InstanceOrNull()) {
        // Stays null unless one of the two picker screens is open. If both were, the second would
        // replace the first. The cast gives null for a view that is absent or of another type, so
        // one test covers both cases.
        nlohmann::json picker = nullptr;
        for (UIView id : {UIView::PatternView, UIView::PatternView1})
            if (UIManager::HasInstance())
                if (const auto* p = dynamic_cast<const PatternView*>(UIManager::Instance().GetView(id));
                    p && p->isOpen())
                    picker = {{"screen", UIViewName(id)}, {"chosen", PatternChoiceName(p->chosen())}};
        d["mode"] = {{"songLenth", SongLenthName(track->songLenth)},
                     {"difficultyModel", DifficultyModelName(track->m_DifficultyModel)},
                     {"picker", picker}};
    }
    const eng::FrameClock& clock = eng::FrameLoop::Get().clock();
    d["frames"] = clock.frameCount();
    // The cast drops any fraction, so the time is a whole number of milliseconds.
    d["timeMs"] = static_cast<long long>(clock.ms());
    d["screens"] = ScriptSupport::Screens();
    // The main menu and the song list: what they show.
    d["menu"] = SongListDriver::Dump();
    // The import dialog: where a dropped file's import stands.
    if (const ImportViewCtrl* imp = ImportViewCtrl::InstanceOrNull())
        d["import"] = {
            {"phase", ImportViewCtrl::PhaseName(imp->phase())}, {"song", imp->songId()}, {"message", imp->message()}};
    else
        d["import"] = nullptr;
    // Kept in a named variable because items() refers to the object it is called on: a temporary
    // here would be gone before the loop read it. The keys land at the top level, where an equal
    // key written earlier is replaced.
    const nlohmann::json resultScreens = ResultScreensDump();  // "died", "results", "grade"
    for (const auto& [key, value] : resultScreens.items()) d[key] = value;
    // Merged after the result screens, so on an equal key the store's value wins.
    const nlohmann::json storeScreens = StoreScreensDump();  // "store", "signIn", "settings", "audio"
    for (const auto& [key, value] : storeScreens.items()) d[key] = value;
    // The 3-D world: the scene loaded (null before the first) and where the camera rig and the
    // camera stand (world positions; the camera's also local to the rig).
    d["scene"] =
        eng::Scenes::ActiveName().empty() ? nlohmann::json(nullptr) : nlohmann::json(eng::Scenes::ActiveName());
    d["cameraRigPos"] = nullptr;
    d["cameraPos"] = nullptr;
    d["cameraLocalPos"] = nullptr;
    if (CommonComs::MainCamera) {
        auto xyz = [](eng::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); };
        const eng::Node* cam = CommonComs::MainCamera->node();
        // A camera without a parent leaves the rig position null, while the two camera positions
        // are still given.
        if (cam->parent()) d["cameraRigPos"] = xyz(cam->parent()->position());
        d["cameraPos"] = xyz(cam->position());
        d["cameraLocalPos"] = xyz(cam->localPosition());
    }
    // The player's coins and songs as the save file holds them (read at first use, like
    // start-up does).
    d["coins"] = nullptr;
    d["songs"] = nlohmann::json::array();
    // Without a data directory the coins stay null and the songs stay an empty list. This is one
    // of the places that use Instance(), so a dump may be the first to ask for the user data.
    if (!eng::Storage::DataDir().empty()) {
        const UserData& user = UserDataCtrl::Instance().data();
        d["coins"] = user.goldCount;
        for (const auto& s : user.songDatas)
            d["songs"].push_back({{"songID", s.songID},
                                  {"Stars", s.Stars},
                                  {"topScore", s.topScore},
                                  {"difficultyModle", s.difficultyModle}});
    }
    // Every event name handed to the analytics service, in order (held-back ones once sent).
    d["analytics"] = nlohmann::json::array();
    if (const FireBaseMgr* events = FireBaseMgr::InstanceOrNull())
        for (const auto& n : events->sent()) d["analytics"].push_back(n);
    // The sum over both caches: 2 events in one and 3 in the other give 5. The key is absent
    // without a manager, whereas "analytics" is then an empty list.
    if (const FireBaseMgr* events = FireBaseMgr::InstanceOrNull())
        d["analyticsHeld"] = events->logCach.size() + events->logCachTwo.size();
    // Built apart and moved in once complete, which spares a copy of the whole history.
    nlohmann::json log = nlohmann::json::array();
    for (const auto& l : eng::Log::history()) log.push_back({{"level", eng::LogLevelName(l.level)}, {"text", l.text}});
    d["log"] = std::move(log);
    d["ads"] = AdsDump();
    d["remote"] = FireBaseRemote::HasInstance() ? FireBaseRemote::Instance().Describe() : nlohmann::json(nullptr);
    nlohmann::json saves = nlohmann::json::array();
    // With an error code is_directory reports a failure instead of throwing, so a missing folder
    // simply gives an empty list.
    std::error_code ec;
    const auto dir = eng::Storage::DataDir() / "json";
    // The data directory is tested as well because an empty one would turn dir into the relative
    // path "json", and the dump would list a folder under the working directory.
    if (!eng::Storage::DataDir().empty() && std::filesystem::is_directory(dir, ec)) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().filename().string().front() != '.')
                names.push_back(e.path().filename().string());
        // The file system lists entries in no particular order; sorting makes two dumps of the
        // same files comparable.
        std::sort(names.begin(), names.end());
        for (auto& n : names) saves.push_back(n);
    }
    d["saveFiles"] = std::move(saves);
    return d;
}
