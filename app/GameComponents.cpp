/*
 * Fills the registries through which the game finds its types by name or id: template components,
 * views, and the functions that pay out advertisement rewards. The entries are made in one pass,
 * partly here and partly by the Register functions of the screens and entities themselves. The
 * pass runs at the first call and later calls do nothing.
 */
#include "app/GameComponents.h"

#include "core/AdRewards.h"
#include "core/M_GraphicRaycaster.h"
#include "data/EquipData.h"
#include "data/SceneData.h"
#include "engine/res/template.h"
#include "gameplay/WorldRegistry.h"
#include "gameplay/entities/EntityBase.h"
#include "music/LoadingMp3.h"
#include "screens/Account/AccountsView.h"
#include "screens/Account/ResultScreens.h"
#include "screens/Died/DiedView.h"
#include "screens/Equip/StoreScreens.h"
#include "screens/GM/GMView.h"
#include "screens/GameRun/GameRunScreens.h"
#include "screens/Main/MainView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/SingIn/SingInView.h"
#include "screens/Song/ImportView.h"
#include "screens/Song/SongView.h"
#include "screens/common/ListWidgets.h"
#include "services/AdsLoadView.h"

void RegisterGameComponents() {
    // A local static is initialised once, even if several threads arrive together. Nothing called
    // from this lambda may call RegisterGameComponents again, because re-entering the
    // initialisation is undefined behaviour.
    static const bool done = [] {
        eng::ComponentRegistry::Register<M_GraphicRaycaster>("M_GraphicRaycaster", nullptr);
        RegisterListWidgets();
        RegisterTrackEntities();
        RegisterWorldTypes();
        ViewRegistry::Register<LoadingMp3View>(UIView::LoadingMp3View);
        ViewRegistry::Register<MainView>(UIView::MainView);
        ViewRegistry::Register<SongView>(UIView::SongView);
        ViewRegistry::Register<ImportView>(UIView::ImportView);
        ViewRegistry::Register<AdsLoadView>(UIView::AdsLoadView);
        ViewRegistry::Register<GMView>(UIView::GMView);
        RegisterGameRunScreens();
        RegisterResultScreens();
        // Each advertisement reward's owner pays it.
        SongViewCtrl::RegisterAdRewards();
        MainViewCtrl::RegisterAdRewards();
        DiedViewCtrl::RegisterAdRewards();
        AccountViewCtrl::RegisterAdRewards();
        EquipDataMgr::RegisterAdRewards();
        SceneDataCtrl::RegisterAdRewards();
        // The controller is looked up inside the lambda, when the reward is paid, so registering
        // does not create it.
        AdRewards::Register(ADRewardType::Gold, [](int n) { CoinsViewCtrl::Instance().AdsPaid(n); });
        AdRewards::Register(ADRewardType::EquipGold, [](int n) { EquipCoinsViewCtrl::Instance().AdsPaid(n); });
        AdRewards::Register(ADRewardType::SingIn, [](int n) { SingInViewCtrl::DoubledPaid(n); });
        RegisterStoreScreens();
        return true;
    }();
    (void)done;
}
