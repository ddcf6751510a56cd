#include "app/GameStart.h"

#include "core/AppConstant.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "app/GameComponents.h"
#include "core/MainScript.h"
#include "core/RootTools.h"
#include "core/TimeMgr.h"
#include "data/ABTestCtrl.h"
#include "data/AppSetData.h"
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
#include "music/IEnumeratorMgr.h"
#include "music/SongImport.h"
#include "screens/GM/GMView.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "screens/Main/MainView.h"
#include "screens/Song/ImportView.h"
#include "services/FireBaseMgr.h"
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
    CommonComs::MainObj->AddComponent<TimeMgr>();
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
    if (eng::Node* n = w.Find("MainScript/CameraParent/MainCamera/Camera")) CommonComs::Effect3DCamera = n->GetComponent<eng::Camera>();
    if (CommonComs::AudioObj) CommonComs::AudioSour = CommonComs::AudioObj->GetComponent<eng::AudioSource>();
    if (eng::Node* n = w.Find("MainScript/CameraParent/MainCamera/Audio Shot")) CommonComs::AudioShot = n->GetComponent<eng::AudioSource>();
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
    FireBaseMgr::Instance().InitFireBase();
    if (!AppSet::IsExcludedDevice) GoogleAdsMgr::Instance().InitGoogleAds(true);
}

void GameStart::InitDefaultWind() {
    GameLogic::Instance().SetState(GameState::Wind);
    MainViewCtrl::Instance().OpenFrom();
    // With the settings screen and the store: open and at once close SettingViewCtrl and
    // EquipViewCtrl, so both exist, hidden.
    if (NoviceGuide::IsNoviceGuide()) {
        MainBGViewCtrl::Instance().Close();
        MainViewCtrl::Instance().CloseFrom();
        if (AppSet::memorySize == MemorySize::LessThree || AppSet::memorySize == MemorySize::LessOne)
            AppSetDataCtrl::Instance().SetSoundAndVibration(0, 1);
    }
    // With analytics: LogEventDataCtrl::LogPlayCountAtSceondDay().
}

void GameStart::CheckNoviceGuide() {
    if (NoviceGuide::IsNoviceGuide()) NoviceGuide::PlaySong();
    // With the sign-in screen: otherwise open it when SingInViewCtrl::CanSingIn().
}

void GameStart::InitScript() {
    PlayerLogic::Instance().Init();
    GameLogic::Instance().Init();
}

void GameStart::InitGM() {
    if (CommonComs::MainObj && !CommonComs::MainObj->GetComponent<GMCommand>()) CommonComs::MainObj->AddComponent<GMCommand>();
    if (CommonComs::Reporter) CommonComs::Reporter->SetActive(true);
}
