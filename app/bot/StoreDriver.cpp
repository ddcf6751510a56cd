#include "app/bot/StoreDriver.h"

#include "core/UIManager.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/ui/layout.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "screens/Equip/EquipView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/SingIn/SingInView.h"
#include "screens/common/ListDrag.h"
#include "screens/common/M_ScrollRect.h"
#include "services/AdsLoadView.h"
#include "services/GoogleAdsMgr.h"

namespace {

bool Frames(int n, const std::function<bool()>& frame, std::string* why) {
    for (int i = 0; i < n; ++i)
        if (!frame()) {
            *why = "the game quit in the menus";
            return false;
        }
    return true;
}

// Dialogs pop in and rows slide in; the taps wait for them, as a player's eye does.
constexpr int kSettleFrames = 45;

bool Opened(UIView id) {
    const ViewBase* v = UIManager::HasInstance() ? UIManager::Instance().GetView(id) : nullptr;
    return v && v->isOpen();
}

// Drags the open page until the row is wholly inside its viewport.
bool ScrollTo(EquipView& v, StoreRow& row, const std::function<bool()>& frame, std::string* why) {
    eng::Node* port = v.scenePage ? v.sceneViewport : v.viewPort;
    eng::Rect view;
    if (!port || !list_drag::TopLeftRect(eng::RectTransform::Of(port), &view)) {
        *why = "the store has no viewport on screen";
        return false;
    }
    for (int attempt = 0; attempt < 30; ++attempt) {
        eng::Rect r;
        if (!list_drag::TopLeftRect(row.rectTrans, &r)) break;
        if (r.y >= view.y && r.y + r.height <= view.y + view.height) return true;
        const bool up = r.y + r.height > view.y + view.height;
        if (!list_drag::Drag(view, up, 0.4f, [&](int n) { return Frames(n, frame, why); })) return false;
        if (!Frames(40, frame, why)) return false;
    }
    *why = "the store did not bring the row into view";
    return false;
}

std::string RowPath(const EquipView& v, const StoreRow& row, const char* child) {
    const char* content = v.scenePage ? "Scroll View/SceneViewport/Content/#" : "Scroll View/Viewport/Content/#";
    return std::string("EquipView:") + content + std::to_string(row.node()->GetSiblingIndex()) + "/" + child;
}

// Watches videos for the row until it is owned; false when an advertisement did not pay.
bool WatchUntilOwned(EquipView& v, StoreRow& row, int cost, const std::function<bool(void)>& owned,
                     const std::function<bool()>& frame, const StoreDriver::Tap& tap, std::string* why) {
    for (int step = 0; step <= cost && !owned(); ++step) {
        const int viewed = GoogleAdsMgr::Instance().viewed;
        if (!ScrollTo(v, row, frame, why) || !tap(RowPath(v, row, "ADBtn"), why)) return false;
        for (int i = 0; i < 600 && GoogleAdsMgr::Instance().viewed == viewed; ++i) {
            if (!AdsLoadViewCtrl::HasInstance()) break;  // the waiting dialog gave up
            if (!Frames(1, frame, why)) return false;
        }
        if (GoogleAdsMgr::Instance().viewed == viewed) {
            *why = "no advertisement was available";
            return false;
        }
        if (!Frames(2, frame, why)) return false;
    }
    if (!owned()) *why = "the advertisements did not unlock it";
    return owned();
}

bool OutfitWeapon(int id, bool buy, const std::function<bool()>& frame, const StoreDriver::Tap& tap, std::string* why) {
    EquipView* v = EquipViewCtrl::InstanceOrNull() ? EquipViewCtrl::Instance().view() : nullptr;
    const EquipList* t = EquipListMgr::Instance().GetSingleData(id);
    EquipItem* row = v && t ? v->RowOfEquip(id) : nullptr;
    if (!row) {
        *why = "weapon " + std::to_string(id) + " is not in the store";
        return false;
    }
    if (!OwnsEquip(id)) {
        if (!buy) {
            *why = "weapon " + std::to_string(id) + " is not owned (add --buy)";
            return false;
        }
        if (row->unlockType == EquipItem::UnlockType::Buy) {
            if (UserDataCtrl::Instance().data().goldCount < t->cost) {
                *why = "weapon " + std::to_string(id) + " costs " + std::to_string(t->cost) + " coins; the player has " +
                       std::to_string(UserDataCtrl::Instance().data().goldCount);
                return false;
            }
            if (!ScrollTo(*v, *row, frame, why) || !tap(RowPath(*v, *row, "BuyGoldBtn"), why) || !Frames(2, frame, why))
                return false;
        } else if (!WatchUntilOwned(*v, *row, t->cost, [id] { return OwnsEquip(id); }, frame, tap, why)) {
            return false;
        }
    }
    if (EquipDataMgr::Instance().data().equipID != id) {
        if (!ScrollTo(*v, *row, frame, why) || !tap(RowPath(*v, *row, "bg"), why) || !Frames(2, frame, why)) return false;
    }
    if (EquipDataMgr::Instance().data().equipID != id) {
        *why = "weapon " + std::to_string(id) + " could not be equipped";
        return false;
    }
    return true;
}

bool OutfitScene(int id, bool buy, const std::function<bool()>& frame, const StoreDriver::Tap& tap, std::string* why) {
    EquipView* v = EquipViewCtrl::InstanceOrNull() ? EquipViewCtrl::Instance().view() : nullptr;
    const SceneList* t = SceneListMgr::Instance().GetSingleData(id);
    SceneItem* row = v && t ? v->RowOfScene(id) : nullptr;
    if (!row) {
        *why = "scene " + std::to_string(id) + " is not in the store";
        return false;
    }
    if (!tap("EquipView:Switch/Scene", why) || !Frames(kSettleFrames, frame, why)) return false;
    if (!OwnsScene(id)) {
        if (!buy) {
            *why = "scene " + std::to_string(id) + " is not owned (add --buy)";
            return false;
        }
        if (row->unlockType == SceneItem::SceneUnlockType::Buy) {
            if (UserDataCtrl::Instance().data().goldCount < t->cost) {
                *why = "scene " + std::to_string(id) + " costs " + std::to_string(t->cost) + " coins; the player has " +
                       std::to_string(UserDataCtrl::Instance().data().goldCount);
                return false;
            }
            if (!ScrollTo(*v, *row, frame, why) || !tap(RowPath(*v, *row, "BuyGoldBtn"), why) || !Frames(2, frame, why))
                return false;
        } else if (!WatchUntilOwned(*v, *row, t->cost, [id] { return OwnsScene(id); }, frame, tap, why)) {
            return false;
        }
    }
    if (SceneDataCtrl::Instance().data().sceneID != id) {
        if (!ScrollTo(*v, *row, frame, why) || !tap(RowPath(*v, *row, "EquipBtn"), why) || !Frames(2, frame, why)) return false;
    }
    if (SceneDataCtrl::Instance().data().sceneID != id) {
        *why = "scene " + std::to_string(id) + " could not be installed";
        return false;
    }
    return true;
}

}  // namespace

bool StoreDriver::CloseMenuDialogs(bool claim, const std::function<bool()>& frame, const Tap& tap, std::string* why,
                                   bool* claimed) {
    if (claimed) *claimed = false;
    if (Opened(UIView::SingInView)) {
        if (!Frames(kSettleFrames, frame, why)) return false;
        const int coins = UserDataCtrl::Instance().data().goldCount;
        if (claim && SingInViewCtrl::CanSingIn()) {
            if (!tap("SingInView:Claim", why)) return false;
            // The coins fly to the counter; the claim is recorded when they land.
            for (int i = 0; i < 600 && Opened(UIView::SingInView); ++i)
                if (!Frames(1, frame, why)) return false;
            if (claimed) *claimed = UserDataCtrl::Instance().data().goldCount > coins;
        }
        if (Opened(UIView::SingInView) && !tap("SingInView:bg/Close", why)) return false;
        if (!Frames(2, frame, why)) return false;
    }
    // A rising tip closes itself; wait for it rather than tap through it.
    for (int i = 0; i < 600 && Opened(UIView::TipsView); ++i)
        if (!Frames(1, frame, why)) return false;
    return true;
}

bool StoreDriver::Outfit(int weapon, int scene, bool buy, const std::function<bool()>& frame, const Tap& tap,
                         std::string* why) {
    if (weapon < 0 && scene < 0) return true;
    if (!tap("MainView:Bottom/Equip", why) || !Frames(kSettleFrames, frame, why)) return false;
    bool ok = (weapon < 0 || OutfitWeapon(weapon, buy, frame, tap, why)) && (scene < 0 || OutfitScene(scene, buy, frame, tap, why));
    // Whatever happened, back to the song list (a coin dialog that opened goes first).
    if (Opened(UIView::EquipCoinsView)) EquipCoinsViewCtrl::Instance().DisposeFrom();
    if (Opened(UIView::CoinsView)) CoinsViewCtrl::Instance().DisposeFrom();
    std::string backWhy;
    if (!tap("MainView:Bottom/Music", &backWhy) || !Frames(kSettleFrames, frame, &backWhy)) {
        if (ok) *why = backWhy;
        return false;
    }
    return ok;
}
