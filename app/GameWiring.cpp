/*
 * Joins the lower layers to the screens and services they must reach without including them. Small
 * adapter classes implement the interfaces those layers declare and pass each call on to the
 * controller or manager in charge. One object of each adapter lives at file scope, and WireGame
 * hands out its address, so control runs from a lower layer through its interface to the adapter
 * and on to a screen. WireGame also declares the parts of the game context and registers
 * components and script conditions; it has to run before the lower layers use their listeners.
 */
#include "app/GameWiring.h"

#include "app/GameComponents.h"
#include "app/GameStart.h"
#include "app/replay/ReplayPlayback.h"
#include "core/AppConstant.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "core/MainScript.h"
#include "core/PicturesAhead.h"
#include "core/Preloaded.h"
#include "data/InstallId.h"
#include "data/UserData.h"
#include "engine/context.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/RunScreens.h"
#include "music/AuditionMgr.h"
#include "music/IEnumeratorMgr.h"
#include "music/LoadingMp3.h"
#include "music/SongServerConfig.h"
#include "screens/Account/AccountsView.h"
#include "screens/Died/DiedView.h"
#include "screens/Died/FirstTimeViews.h"
#include "screens/Equip/SceneEquipView.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "screens/Main/MainView.h"
#include "screens/Setting/CalibrationView.h"
#include "screens/Setting/SettingView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/SingIn/SingInView.h"
#include "screens/Song/SongListDriver.h"
#include "screens/Song/SongView.h"
#include "screens/common/AdRequests.h"
#include "services/AdsLoadView.h"
#include "services/AnalyticsDelivery.h"
#include "services/GoogleAdsMgr.h"
#include "services/HouseAds.h"

namespace {

// The root's start-up phases and the application's pause.
class RootWiring final : public IMainScriptListener {
public:
    void Awake(MainScript& root) override { GameStart::Phase1(root); }
    void Start() override { GameStart::Phase2(); }
    void OnApplicationPause(bool paused) override { GameLogic::Instance().OnApplicationPause(paused); }
};

// Hands over the list of warming steps without running them, so the caller decides when each one
// runs.
class EffectWarmupWiring final : public IEffectWarmup {
public:
    std::vector<std::function<void()>> EffectWarmSteps() override { return EffectMgr::WarmSteps(); }
};

// Lets the user data learn which song is playing and report changes, without knowing the track or
// the screens.
class UserDataWiring final : public IUserDataListener {
public:
    int PlayingSongId() override { return BlockLogic::Instance().ToPalyMp3Id; }
    void SongGivenByAd(int songId) override { LoadingMp3Ctrl::Instance().SetTitle(true, songId, false); }
    void RecordCleared() override {
        // A song list not yet made has nothing to refresh, and is not created just for this.
        if (SongViewCtrl::HasInstance()) SongViewCtrl::Instance().RefeshData();
    }
};

// The song list (which forwards to the results list) is told only while it exists.
class AuditionWiring final : public IAuditionListener {
public:
    void HideMask(int songId) override {
        if (SongViewCtrl* s = SongViewCtrl::InstanceOrNull()) s->HideMask(songId);
    }
    void UpdateMask(int songId, float value) override {
        if (SongViewCtrl* s = SongViewCtrl::InstanceOrNull()) s->UpdateMask(songId, value);
    }
    void SetAuditionState(int songId, int state) override {
        if (SongViewCtrl* s = SongViewCtrl::InstanceOrNull()) s->SetAuditionState(songId, state);
    }
};

// The run's view of the screens. Methods that open something use Instance() and may create the
// controller; those that close or merely ask check first that it exists, so a question or a close
// has no screen as a side effect.
class RunScreensWiring final : public IRunScreens {
public:
    // Every HUD call goes through here, so whichever comes first makes the controller.
    static GameRunViewCtrl& Hud() { return GameRunViewCtrl::Instance(); }

    void OpenHud() override { Hud().OpenFrom(); }
    void CloseHud() override { Hud().CloseFrom(); }
    void SetGuideState(bool state) override { Hud().SetGuideState(state); }
    void SetPauseBtn(bool on) override { Hud().SetPauseBtn(on); }
    void HiedText(bool state) override { Hud().HiedText(state); }
    void PauseHud() override { Hud().Pause(); }
    void SetBar(float value) override { Hud().SetBar(value); }
    void SetStar(int star) override { Hud().SetStar(star); }
    void Shake() override { Hud().Shake(); }
    void ShowSuiPing() override { Hud().ShowSuiPing(); }
    void RefeshGold() override { Hud().RefeshGold(); }
    void HitLogic() override { Hud().HitLogic(); }
    void SetComboValue(int count, bool doing) override { Hud().SetComboValue(count, doing); }

    void CloseMainMenuIfOpen() override {
        if (MainViewCtrl::HasInstance()) MainViewCtrl::Instance().CloseFrom();
    }
    // The menu is opened before the song list.
    void OpenMainMenuAndSongs() override {
        MainViewCtrl::Instance().OpenFrom();
        SongViewCtrl::Instance().OpenFrom();
    }
    void OpenResults() override {
        AccountViewCtrl::Instance().OpenFrom();
        // The way back to the menus: their pictures, given back during the run, return now.
        PicturesAhead::View(UIView::MainView);
        PicturesAhead::View(UIView::SongView);
    }
    void ResultsRunReady() override { AccountViewCtrl::RunReady(); }
    // The died screen opens first and the menu pictures are requested after it, as for the
    // results.
    void OpenDied() override {
        DiedViewCtrl::Instance().OpenFrom();
        // Unless the player continues, the menus come next.
        PicturesAhead::View(UIView::MainView);
        PicturesAhead::View(UIView::SongView);
    }
    void CloseDiedIfOpen() override {
        if (DiedViewCtrl* died = DiedViewCtrl::InstanceOrNull()) died->CloseFrom();
    }
    void OpenFirstDied() override { FirstDiedViewCtrl::Instance().OpenFrom(); }
    void OpenMiss() override { MissViewCtrl::Instance().OpenFrom(); }
    void PlayMenuMusic() override { MainBGViewCtrl::Instance().PlayBGMusic(); }
    // No value means that there is no main menu to measure, which a caller must tell apart from a
    // real position.
    std::optional<eng::Vec2> CoinCounterPos() override {
        if (!MainViewCtrl::HasInstance()) return std::nullopt;
        return MainViewCtrl::Instance().GoldRectPos();
    }
    void PreloadInterstitial() override { GoogleAdsMgr::Instance().PrelodInterstitial(); }
    void OpenQuitDialog() override { QuitViewCtrl::Instance().OpenFrom(); }
    // Closes at most one dialog per call and reports whether it did. With the coins dialog open
    // over the settings, the first call closes the coins and the second the settings. The order of
    // the tests is therefore the stacking order, and a new dialog must be put in at its own
    // height. A tip without the settings screen is not handled here and gives false.
    bool CloseTopDialog() override {
        auto open = [](UIView id) {
            // GetView may give null, which counts as closed.
            const ViewBase* v = UIManager::Instance().GetView(id);
            return v && v->isOpen();
        };
        // The top-most roots first; each closes as its own close button does.
        if (open(UIView::QuitView))
            QuitViewCtrl::Instance().QuitClose();
        else if (open(UIView::CoinsView))
            CoinsViewCtrl::Instance().DisposeFrom();
        else if (open(UIView::EquipCoinsView))
            EquipCoinsViewCtrl::Instance().DisposeFrom();
        else if (open(UIView::CalibrationView))
            CalibrationViewCtrl::Instance().Close();
        else if (open(UIView::SensitivitySetView))
            SensitivitySetViewCtrl::Instance().Exit();
        else if (open(UIView::SongInforView))
            SongInforViewCtrl::Instance().DisposeFrom();
        else if (open(UIView::SingInView))
            SingInViewCtrl::Instance().DisposeFrom();
        else if (open(UIView::SettingView)) {
            // The settings screen goes as its close button takes it, and a tip rising over it too.
            if (open(UIView::TipsView)) TipsViewViewCtrl::Instance().Dismiss();
            // Goes out as a message and not as a call to the controller, unlike the other dialogs.
            MessageSend::Send(SettingMes::SettingClose);
        } else
            return false;
        return true;
    }
    bool OutfitPickerOpen() override {
        // The existence test comes first, so that asking does not create the picker.
        return SceneEquipViewCtrl::HasInstance() && SceneEquipViewCtrl::Instance().IsOpen;
    }
};

// Carries the screens' advertisement requests to the ads manager; the banner's height comes from
// the house service instead.
class AdsWiring final : public IAdRequests {
public:
    void UserChoseToWatchAd(ADRewardType type, int number) override {
        GoogleAdsMgr::Instance().UserChoseToWatchAd(type, number);
    }
    void WatchBanner() override { GoogleAdsMgr::Instance().WatchBanner(); }
    void HideBanner() override { GoogleAdsMgr::Instance().HideBanner(); }
    float BannerHeight() override {
        const HouseAdService* house = HouseAdService::Installed();
        // With no house service installed the height is 0, so a layout that subtracts it keeps its
        // full space.
        return house ? house->bannerHeight() : 0;
    }
    bool WatchInterstitial(InterstitialRewardType type) override {
        return GoogleAdsMgr::Instance().WatchInterstitial(type);
    }
    // Three answers: true or false from the loading screen's controller, and no value while that
    // controller does not exist.
    std::optional<bool> AdWaiting() override {
        if (const AdsLoadViewCtrl* w = AdsLoadViewCtrl::InstanceOrNull()) return w->ISLoading;
        return std::nullopt;
    }
};

// The listeners are registered by address, so these objects must outlive every use. At file scope
// they last until the process ends, and as they hold no fields of their own, the order in which
// they are built does not matter.
RootWiring gRoot;
EffectWarmupWiring gEffectWarmup;
UserDataWiring gUserData;
AuditionWiring gAudition;
RunScreensWiring gRunScreens;
AdsWiring gAds;

// The game's parts of the context, bottom-up. The foundation's static fields stay where the
// whole game reads them and are reset at their place; the install id, the song server and
// the analytics setup live in their part; the single instances come last, each made at its
// first use. Teardown runs the parts top-down, the instances first.
std::vector<eng::Context::Part> GameParts() {
    // Each entry has a name, a function that sets the part up and one that resets it; {} marks a
    // step the part does not need. The position in the list is the order of set-up, so a part that
    // relies on another goes below it.
    return {
        {"common components", {}, &CommonComs::Reset},
        {"app constants", {}, &AppConstant::Reset},
        {"app settings",
         {},
         [] {
             // Two resets share one entry, so the settings and the scene constants go back to
             // their defaults together.
             AppSet::Reset();
             SceneConst::Reset();
         }},
        {"atlas statics", {}, &AtlasMgr::ResetStatics},
        {"install id", &InstallId::Reserve, {}},
        {"song server config", &SongServerConfig::Reserve, {}},
        {"analytics setup", &AnalyticsSetup::Reserve, {}},
        {"scene loader", {}, [] { IEnumeratorMgr::sceneLoader = nullptr; }},
        {"single instances", &ReserveSingleInstances, {}},
    };
}

}  // namespace

void WireGame() {
    static bool wired = false;
    if (wired) return;
    // Set before the work starts, so a call made from within the wiring returns at once. The flag
    // is a plain bool: the first call must not race with another thread.
    wired = true;
    eng::SetGameParts(GameParts());
    GameLogic::RegisterScriptConditions();
    BlockLogic::RegisterScriptConditions();
    SongListDriver::RegisterScriptConditions();
    // Start-up calls this again in its first phase, where it then has no effect.
    RegisterGameComponents();
    // Must be in place before the root object is created, since the first start-up phase runs from
    // its Awake.
    MainScript::SetListener(&gRoot);
    Preloaded::SetEffectWarmup(&gEffectWarmup);
    UserDataCtrl::SetListener(&gUserData);
    AuditionMgr::SetListener(&gAudition);
    IRunScreens::Register(&gRunScreens);
    IAdRequests::Register(&gAds);
    ReplayPlayback::WireBestRuns();
}
