#include "app/GameStart.h"

#include "app/GameComponents.h"
#include "core/AppConstant.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/PicturesAhead.h"
#include "core/RootTools.h"
#include "core/TimeMgr.h"
#include "data/ABTestCtrl.h"
#include "data/AppSetData.h"
#include "data/FireBaseMgr.h"
#include "data/LogEventData.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/storage.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "gameplay/GameLogic.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/SongStart.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"
#include "music/SongImport.h"
#include "screens/Equip/EquipView.h"
#include "screens/GM/GMView.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "screens/Main/MainView.h"
#include "screens/Setting/SettingView.h"
#include "screens/SingIn/SingInView.h"
#include "screens/Song/ImportView.h"
#include "services/AnalyticsDelivery.h"
#include "services/FireBaseRemote.h"
#include "services/GoogleAdsMgr.h"

// Where a step below names a manager of a later subsystem, the call is made there once that
// subsystem exists; until then the step does what it can and says what it waits for.

void GameStart::Phase1(MainScript& script) {
    eng::Log::SetEnabled(script.logEnabled);
    RegisterGameComponents();
    AppSet::AppConstSet();
    AddScripts();
    AppLayers::InitLayers();
}

void GameStart::AddScripts() {
    CommonComs::MainObj = eng::World::Get().Find("MainScript");
    if (!CommonComs::MainObj) return;
    CommonComs::MainObj->AddComponent<DontDestoryOnLoadScript>();
    CommonComs::MainObj->AddComponent<IEnumeratorMgr>();
    CommonComs::MainObj->AddComponent<TimeMgr>()->RunOn(eng::FrameLoop::Get().clock());
}

void GameStart::Phase2() {
    AddRoot();
    // A file dropped on the window is imported as a song; what an import cut short left is
    // cleaned first. The dialog's controller listens from the start (a row's long press asks it).
    SongImport::CleanLeftovers(eng::Storage::DataDir());
    ImportViewCtrl::Instance();
    eng::FrameLoop::Get().onFileDrop = [](const std::string& path) { ImportViewCtrl::Instance().Import(path); };
    InitSDK();
    InitDefaultWind();
    CheckNoviceGuide();
    InitScript();
}

void GameStart::AddRoot() {
    eng::World& w = eng::World::Get();
    eng::Node* main = CommonComs::MainObj;
    if (!main) return;
    CommonComs::MainScript = main->GetComponent<MainScript>();
    CommonComs::MainCamera = eng::Camera::main();
    CommonComs::AudioObj = w.Find("MainScript/CameraParent/MainCamera/Audio Source");
    if (eng::Node* n = w.Find("MainScript/CameraParent/MainCamera/Camera"))
        CommonComs::Effect3DCamera = n->GetComponent<eng::Camera>();
    if (CommonComs::AudioObj) CommonComs::AudioSour = CommonComs::AudioObj->GetComponent<eng::AudioSource>();
    if (eng::Node* n = w.Find("MainScript/CameraParent/MainCamera/Audio Shot"))
        CommonComs::AudioShot = n->GetComponent<eng::AudioSource>();
    if (eng::Node* n = w.FindAnywhere("UICamera")) CommonComs::UICamera = n->GetComponent<eng::Camera>();
    CommonComs::CanvasRoot = w.Find("MainScript/UICamera/Canvas");
    CommonComs::Reporter = main->Find("Reporter");
    CommonComs::CanvasRectTran = eng::RectTransform::Of(CommonComs::CanvasRoot);
    if (CommonComs::CanvasRectTran) {
        const eng::Rect r = CommonComs::CanvasRectTran->rect();
        AppConstant::CanvasWidth = r.width;
        AppConstant::CanvasHeight = r.height;
    }
    if (!CommonComs::CanvasRoot) return;
    CommonComs::MainUIRoot = RootTools::CreatCanvasChildRoot("MainUIRoot");
    CreateMainImage();
    CommonComs::SecondUIRoot = RootTools::CreatCanvasChildRoot("TipsUIRoot");
    CommonComs::TripleUIRoot = RootTools::CreatCanvasChildRoot("TripleUIRoot");
    SpecialRoot();
    CommonComs::EffectRoot3D = RootTools::Create3DEffectRoot();
    CommonComs::EffectRoot2D = RootTools::Create2DEffectRoot();
}

void GameStart::CreateMainImage() {
    CommonComs::MainImage1 = RootTools::CreateImage(CommonComs::MainUIRoot);
    CommonComs::MainImage1->raycastTarget = false;
    CommonComs::MainImage2 = RootTools::CreateImage(CommonComs::MainUIRoot);
    CommonComs::MainImage2->raycastTarget = false;
    // Its own canvas lets the menu ornaments draw between the two images.
    eng::Node* n2 = CommonComs::MainImage2->node();
    n2->set_layer(AppLayers::UILayer);
    n2->AddComponent<eng::Canvas>();
}

void GameStart::SpecialRoot() {
    CommonComs::TipsImage = RootTools::CreateImage(CommonComs::SecondUIRoot);
    CommonComs::UICanMoveRoot = RootTools::CreatCanvasChildRoot("UICanMoveRoot");
    auto* rt = CommonComs::UICanMoveRoot->AddComponent<eng::RectTransform>();
    rt->SetSize(AppConstant::CanvasWidth, AppConstant::CanvasHeight);
    CommonComs::UICanMoveRoot->AddComponent<eng::Canvas>();
    CommonComs::UICanMoveRoot->AddComponent<eng::GraphicRaycaster>();
    CommonComs::CanMoveImage = RootTools::CreateImage(CommonComs::UICanMoveRoot);
    CommonComs::CanMoveImage->color = {1, 1, 1, 0};
    CommonComs::CanMoveImage->raycastTarget = true;
}

void GameStart::InitSDK() {
    // The remote values may enable the test panel once they are applied.
    ABTestCtrl::enableTestPanel = [] { GameStart::InitGM(); };
    AnalyticsSetup::Install();
    FireBaseMgr& analytics = FireBaseMgr::Instance();
    // Held-back events go out one per frame through the task host.
    analytics.replay = [](std::vector<std::string> names, std::function<void(const std::string&)> send) {
        if (IEnumeratorMgr::Instance) IEnumeratorMgr::Instance->CacheLog(std::move(names), std::move(send));
    };
    // The stored groups first; the remote part fetches from the start (so a run's groups never
    // wait on the service check), applies the fetched groups and then closes the event cache.
    analytics.initGroups = [] { ABTestCtrl::Instance().InitABTestGroup(); };
    analytics.applyGroups = [] { FireBaseRemote::Instance().ApplyGroups(); };
    analytics.startRemote = [] {};
    analytics.InitFireBase();
    FireBaseRemote::Instance().InitializeRemote();
    if (!AppSet::IsExcludedDevice) GoogleAdsMgr::Instance().InitGoogleAds(true);
}

void GameStart::InitDefaultWind() {
    GameLogic::Instance().SetState(GameState::Wind);
    MainViewCtrl::Instance().OpenFrom();
    // The song list and a run are where the menu leads.
    PicturesAhead::View(UIView::SongView);
    SongStart::AskRunPictures();
    // Built once, hidden: the settings and the store (which selects the installed scene).
    SettingViewCtrl::Instance().OpenFrom();
    SettingViewCtrl::Instance().CloseFrom();
    EquipViewCtrl::Instance().OpenFrom();
    EquipViewCtrl::Instance().CloseFrom();
    AudioMgr::Instance().ApplySoundSetting();
    if (NoviceGuide::IsNoviceGuide()) {
        MainBGViewCtrl::Instance().Close();
        MainViewCtrl::Instance().CloseFrom();
        if (AppSet::memorySize == MemorySize::LessThree || AppSet::memorySize == MemorySize::LessOne)
            AppSetDataCtrl::Instance().SetSoundAndVibration(0, 1);
    }
    LogEventDataCtrl::Instance().LogPlayCountAtSceondDay();
}

void GameStart::CheckNoviceGuide() {
    if (NoviceGuide::IsNoviceGuide())
        NoviceGuide::PlaySong();
    else if (SingInViewCtrl::CanSingIn())
        SingInViewCtrl::Instance().OpenFrom();
}

void GameStart::InitScript() {
    PlayerLogic::Instance().Init();
    GameLogic::Instance().Init();
}

void GameStart::InitGM() {
    if (CommonComs::MainObj && !CommonComs::MainObj->GetComponent<GMCommand>())
        CommonComs::MainObj->AddComponent<GMCommand>();
    if (CommonComs::Reporter) CommonComs::Reporter->SetActive(true);
}
