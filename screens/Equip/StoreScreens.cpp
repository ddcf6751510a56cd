/*
 * Binds the store, settings, sign-in and small dialog screens to their UIView ids, and builds a
 * JSON snapshot of the store, sign-in, settings and audio. Registration also hooks notices to the
 * tip dialog, so it has to run before a notice can show there. The snapshot joins two sources: the
 * rows of a built store view give state and marker, while the data tables and saved records give
 * price and progress. Store and sign-in controllers are only looked up, not created, so a dump
 * does not open or build a screen.
 */
#include "screens/Equip/StoreScreens.h"

#include "core/Notice.h"
#include "core/UIManager.h"
#include "data/AppSetData.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "data/SceneData.h"
#include "data/SingInData.h"
#include "data/UserData.h"
#include "engine/storage.h"
#include "engine/ui/widgets.h"
#include "gameplay/GameLogic.h"
#include "music/AudioMgr.h"
#include "screens/Equip/EquipView.h"
#include "screens/Equip/SceneEquipView.h"
#include "screens/Setting/CalibrationView.h"
#include "screens/Setting/SettingView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/SingIn/SingInView.h"

void RegisterStoreScreens() {
    ViewRegistry::Register<EquipView>(UIView::EquipView);
    ViewRegistry::Register<SettingView>(UIView::SettingView);
    ViewRegistry::Register<SensitivitySetView>(UIView::SensitivitySetView);
    ViewRegistry::Register<CalibrationView>(UIView::CalibrationView);
    ViewRegistry::Register<QuitView>(UIView::QuitView);
    ViewRegistry::Register<TipsView>(UIView::TipsView);
    ViewRegistry::Register<CoinsView>(UIView::CoinsView);
    ViewRegistry::Register<EquipCoinsView>(UIView::EquipCoinsView);
    ViewRegistry::Register<SongInforView>(UIView::SongInforView);
    ViewRegistry::Register<SingInView>(UIView::SingInView);
    ViewRegistry::Register<SceneEquipView>(UIView::SceneEquipView);
    // The lambda captures nothing and looks up the controller at each call, so the hook stays
    // valid when a tip view or its controller is replaced.
    Notice::SetTipShower([](const std::string& text) { TipsViewViewCtrl::Instance().SetDes(text); });
}

namespace {
// The switch has no default, so a compiler can warn when a new unlock type is left out; a value
// outside the enum falls through to the empty string.
const char* EquipStateName(EquipItem::UnlockType t) {
    switch (t) {
        case EquipItem::UnlockType::AD: return "AD";
        case EquipItem::UnlockType::Buy: return "Buy";
        case EquipItem::UnlockType::Equip: return "Equip";
        case EquipItem::UnlockType::Equiped: return "Equiped";
    }
    return "";
}
const char* SceneStateName(SceneItem::SceneUnlockType t) {
    switch (t) {
        case SceneItem::SceneUnlockType::AD: return "AD";
        case SceneItem::SceneUnlockType::Buy: return "Buy";
        case SceneItem::SceneUnlockType::Install: return "Install";
    }
    return "";
}
// The first record with this id wins. A weapon without a record gives 0, the same as one with no
// progress yet.
int ProgressOf(const EquipDatas& d, int id) {
    for (const EquipData& e : d.equipDatas)
        if (e.id == id) return e.progress;
    return 0;
}
// Null means the row has no progress label; an empty string means the label exists but shows
// nothing.
nlohmann::json Progress(const StoreRow& r) {
    return r.sliderText ? nlohmann::json(r.sliderText->text) : nlohmann::json(nullptr);
}
}  // namespace

nlohmann::json StoreScreensDump() {
    nlohmann::json d = nlohmann::json::object();
    d["store"] = nullptr;
    // "store" stays null both when there is no controller and when the controller has no view.
    const EquipViewCtrl* store = EquipViewCtrl::InstanceOrNull();
    if (const EquipView* v = store ? store->view() : nullptr) {
        nlohmann::json weapons = nlohmann::json::array(), scenes = nlohmann::json::array();
        const EquipDatas& equips = EquipDataMgr::Instance().data();
        for (const EquipItem* r : v->equipRows) {
            // A row whose id is not in the weapon table is still listed, with price 0.
            const EquipList* t = EquipListMgr::Instance().GetSingleData(r->equipID);
            weapons.push_back({{"id", r->equipID},
                               {"state", EquipStateName(r->unlockType)},
                               {"progress", ProgressOf(equips, r->equipID)},
                               {"progressText", Progress(*r)},
                               {"price", t ? t->cost : 0},
                               {"equipped", r->MarkShown()}});
        }
        for (const SceneItem* r : v->sceneLists) {
            const SceneList* t = SceneListMgr::Instance().GetSingleData(r->sceneID);
            scenes.push_back({{"id", r->sceneID},
                              {"state", SceneStateName(r->unlockType)},
                              {"progress", SceneDataCtrl::Instance().GetProgress(r->sceneID)},
                              {"progressText", Progress(*r)},
                              {"price", t ? t->cost : 0},
                              {"equipped", r->MarkShown()}});
        }
        // A built store that is closed still dumps its rows, with "open" false; null is kept for a
        // store without a view.
        d["store"] = {{"open", v->isOpen()},
                      {"page", v->scenePage ? "Scene" : "Equip"},
                      {"weapons", std::move(weapons)},
                      {"scenes", std::move(scenes)},
                      {"selectedWeapon", v->lastItemIndex},
                      {"selectedScene", v->lastSceneEquipIndex},
                      {"equipID", equips.equipID},
                      {"sceneID", SceneDataCtrl::Instance().data().sceneID}};
    }
    d["signIn"] = nullptr;
    d["settings"] = nullptr;
    // Without a data directory both entries stay null, and the sign-in, settings and user records
    // are not read.
    if (!eng::Storage::DataDir().empty()) {
        SingInDataCtrl& sign = SingInDataCtrl::Instance();
        nlohmann::json dialog = nullptr;
        // The record is dumped even when the sign-in dialog has no view; then only "dialog" is
        // null.
        if (const SingInViewCtrl* c = SingInViewCtrl::InstanceOrNull(); c && c->view())
            dialog = {{"open", c->view()->isOpen()},
                      {"ticks", c->view()->TicksShown()},
                      {"highlighted", c->view()->Highlighted()},
                      {"buttons", c->view()->ButtonsShown()}};
        d["signIn"] = {{"day", sign.data().day},
                       {"lastSingInTime", sign.data().lastSingInTime},
                       {"canSignIn", sign.CanSingIn()},
                       {"dialog", dialog}};
        const AppSetData& set = AppSetDataCtrl::Instance().data();
        d["settings"] = {{"sound", set.Sound},
                         {"vibration", set.Vibration},
                         {"moveSpeed", UserDataCtrl::Instance().data().moveSpeed}};
    }
    // HasInstance is asked first so that a dump does not create the audio manager. One mute flag
    // covers both music and effects, so the two fields are equal.
    const bool muted = AudioMgr::HasInstance() && AudioMgr::Instance().Muted();
    d["audio"] = {{"musicMuted", muted}, {"effectsMuted", muted}};
    return d;
}
