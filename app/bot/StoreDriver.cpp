/*
 * Walks the menus in coroutine steps: each step waits some frames, scrolls or taps through the
 * caller's tap function, then reads the game's own data to see whether it took effect. Outfit
 * opens the store tab, lets the weapon and then the scene go through the same buy-and-choose
 * sequence, and returns to the song list. CloseMenuDialogs works only on dialogs that are already
 * open. A step that fails writes its reason to why and returns false, and its callers pass that
 * straight up, so why must point to a string.
 */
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

constexpr const char* kQuit = "the game quit in the menus";

// Each wait that ends in false means the game is quitting, so the caller must stop at once instead
// of tapping on.
eng::Task<bool> Frames(int n, std::string* why) {
    for (int i = 0; i < n; ++i)
        if (const bool ok = co_await eng::NextFrame{}; !ok) {
            *why = kQuit;
            co_return false;
        }
    co_return true;
}

// Dialogs pop in and rows slide in; the taps wait for them, as a player's eye does.
constexpr int kSettleFrames = 45;

// HasInstance is asked first, so before the UI manager exists the answer is simply no.
bool Opened(UIView id) {
    const ViewBase* v = UIManager::HasInstance() ? UIManager::Instance().GetView(id) : nullptr;
    return v && v->isOpen();
}

// Drags the open page until the row is wholly inside its viewport.
eng::Task<bool> ScrollTo(EquipView& v, StoreRow& row, std::string* why) {
    // The viewport follows the page that is open now, so the page must be switched before a row of
    // it is scrolled to.
    eng::Node* port = v.scenePage ? v.sceneViewport : v.viewPort;
    eng::Rect view;
    if (!port || !list_drag::TopLeftRect(eng::RectTransform::Of(port), &view)) {
        *why = "the store has no viewport on screen";
        co_return false;
    }
    // The row is measured afresh on each of at most 30 drags. A row without a rectangle on screen
    // ends the loop early and gets the same failure text as one that never fits.
    for (int attempt = 0; attempt < 30; ++attempt) {
        eng::Rect r;
        if (!list_drag::TopLeftRect(row.rectTrans, &r)) break;
        // With a viewport from 300 to 1200, a row at 1150 of height 150 ends at 1300: it isn't
        // inside, and up becomes true. A row at 250 sticks out at the top and gives false.
        if (r.y >= view.y && r.y + r.height <= view.y + view.height) co_return true;
        const bool up = r.y + r.height > view.y + view.height;
        if (const bool ok = co_await list_drag::Drag(view, up, 0.4f); !ok) {
            *why = kQuit;
            co_return false;
        }
        // The next measurement waits 40 frames, so that it isn't taken straight after the drag
        // while the list may still be moving.
        if (const bool ok = co_await Frames(40, why); !ok) co_return false;
    }
    *why = "the store did not bring the row into view";
    co_return false;
}

// Rows are addressed by their place among their siblings. On the scene page, sibling index 2 and
// child ADBtn give "EquipView:Scroll View/SceneViewport/Content/#2/ADBtn". The path is built anew
// for each tap, so a changed order is picked up.
std::string RowPath(const EquipView& v, const StoreRow& row, const char* child) {
    const char* content = v.scenePage ? "Scroll View/SceneViewport/Content/#" : "Scroll View/Viewport/Content/#";
    return std::string("EquipView:") + content + std::to_string(row.node()->GetSiblingIndex()) + "/" + child;
}

// Watches videos for the row until it is owned; false when an advertisement did not pay.
eng::Task<bool> WatchUntilOwned(EquipView& v, StoreRow& row, int cost, const std::function<bool(void)>& owned,
                                const StoreDriver::Tap& tap, std::string* why) {
    // The bound allows one video more than the cost: a cost of 3 stops after 4 at the latest.
    // owned and tap are held by reference across the waits, so the caller must keep them alive
    // until this ends.
    for (int step = 0; step <= cost && !owned(); ++step) {
        // The counter is read before the tap, so a video that pays during the tap itself still
        // counts as a change.
        const int viewed = GoogleAdsMgr::Instance().viewed;
        if (const bool ok = co_await ScrollTo(v, row, why); !ok) co_return false;
        if (const bool ok = co_await tap(RowPath(v, row, "ADBtn"), why); !ok) co_return false;
        for (int i = 0; i < 600 && GoogleAdsMgr::Instance().viewed == viewed; ++i) {
            if (!AdsLoadViewCtrl::HasInstance()) break;  // the waiting dialog gave up
            if (const bool ok = co_await Frames(1, why); !ok) co_return false;
        }
        // Both ways out of the wait, 600 frames gone or the dialog closed, end here; only a moved
        // counter counts as a paid video.
        if (GoogleAdsMgr::Instance().viewed == viewed) {
            *why = "no advertisement was available";
            co_return false;
        }
        if (const bool ok = co_await Frames(2, why); !ok) co_return false;
    }
    if (!owned()) *why = "the advertisements did not unlock it";
    co_return owned();
}

// What buying and choosing one store row takes; weapons and scenes differ only in these.
struct Outfit {
    std::string name;  // "weapon 3", for the failure lines
    // Coins when sold is true; otherwise it bounds the number of videos watched.
    int cost = 0;
    bool sold = false;  // bought with coins; otherwise unlocked by advertisements
    // Functions rather than stored flags, because the answers change with the taps and are asked
    // again after them.
    std::function<bool()> owned, chosen;
    const char* chooseButton = "";  // the row's child that chooses it
    const char* chosenWord = "";    // "equipped", "installed"
};

// Buys the row (with coins or advertisements) when it is not owned and --buy allows, then
// chooses it.
eng::Task<bool> BuyAndChoose(EquipView& v, StoreRow& row, Outfit o, bool buy, const StoreDriver::Tap& tap,
                             std::string* why) {
    // A row already owned skips the buying, and one already chosen skips the second half too, so
    // asking for the present outfit taps nothing on the row.
    if (!o.owned()) {
        if (!buy) {
            *why = o.name + " is not owned (add --buy)";
            co_return false;
        }
        if (o.sold) {
            const int coins = UserDataCtrl::Instance().data().goldCount;
            // Having exactly the price is enough: 500 coins buy a row that costs 500. With fewer,
            // nothing is tapped.
            if (coins < o.cost) {
                *why = o.name + " costs " + std::to_string(o.cost) + " coins; the player has " + std::to_string(coins);
                co_return false;
            }
            if (const bool ok = co_await ScrollTo(v, row, why); !ok) co_return false;
            if (const bool ok = co_await tap(RowPath(v, row, "BuyGoldBtn"), why); !ok) co_return false;
            if (const bool ok = co_await Frames(2, why); !ok) co_return false;
        } else if (const bool ok = co_await WatchUntilOwned(v, row, o.cost, o.owned, tap, why); !ok) {
            co_return false;
        }
    }
    // Asked again after the purchase, as the row may be chosen by now. A coin purchase that did
    // not go through isn't checked by itself; it shows up below as a row that could not be chosen.
    if (!o.chosen()) {
        if (const bool ok = co_await ScrollTo(v, row, why); !ok) co_return false;
        if (const bool ok = co_await tap(RowPath(v, row, o.chooseButton), why); !ok) co_return false;
        if (const bool ok = co_await Frames(2, why); !ok) co_return false;
    }
    if (!o.chosen()) {
        *why = o.name + " could not be " + o.chosenWord;
        co_return false;
    }
    co_return true;
}

eng::Task<bool> OutfitWeapon(int id, bool buy, const StoreDriver::Tap& tap, std::string* why) {
    EquipView* v = EquipViewCtrl::InstanceOrNull() ? EquipViewCtrl::Instance().view() : nullptr;
    const EquipList* t = EquipListMgr::Instance().GetSingleData(id);
    // The row is looked up only with both the view and the table entry at hand, so one null test
    // covers a closed store, an unknown id and an id without a row.
    EquipItem* row = v && t ? v->RowOfEquip(id) : nullptr;
    if (!row) {
        *why = "weapon " + std::to_string(id) + " is not in the store";
        co_return false;
    }
    // The fields are filled by position and must keep the order of Outfit. The lambdas copy id and
    // read the player's data anew at each call.
    Outfit o{"weapon " + std::to_string(id),
             t->cost,
             row->unlockType == EquipItem::UnlockType::Buy,
             [id] { return OwnsEquip(id); },
             [id] { return EquipDataMgr::Instance().data().equipID == id; },
             "bg",
             "equipped"};
    const bool ok = co_await BuyAndChoose(*v, *row, std::move(o), buy, tap, why);
    co_return ok;
}

eng::Task<bool> OutfitScene(int id, bool buy, const StoreDriver::Tap& tap, std::string* why) {
    EquipView* v = EquipViewCtrl::InstanceOrNull() ? EquipViewCtrl::Instance().view() : nullptr;
    const SceneList* t = SceneListMgr::Instance().GetSingleData(id);
    SceneItem* row = v && t ? v->RowOfScene(id) : nullptr;
    if (!row) {
        *why = "scene " + std::to_string(id) + " is not in the store";
        co_return false;
    }
    // The page must be switched first: ScrollTo and RowPath both go by scenePage, and would
    // otherwise use the weapon list's viewport.
    if (const bool ok = co_await tap("EquipView:Switch/Scene", why); !ok) co_return false;
    if (const bool ok = co_await Frames(kSettleFrames, why); !ok) co_return false;
    Outfit o{"scene " + std::to_string(id),
             t->cost,
             row->unlockType == SceneItem::SceneUnlockType::Buy,
             [id] { return OwnsScene(id); },
             [id] { return SceneDataCtrl::Instance().data().sceneID == id; },
             "EquipBtn",
             "installed"};
    const bool ok = co_await BuyAndChoose(*v, *row, std::move(o), buy, tap, why);
    co_return ok;
}

}  // namespace

eng::Task<bool> StoreDriver::CloseMenuDialogs(bool claim, const Tap& tap, std::string* why, bool* claimed) {
    // Cleared before anything can fail, so every early return leaves it false.
    if (claimed) *claimed = false;
    if (Opened(UIView::SingInView)) {
        if (const bool ok = co_await Frames(kSettleFrames, why); !ok) co_return false;
        // The balance before the claim is the yardstick: the gift counts as claimed only if the
        // coins have risen once the wait is over.
        const int coins = UserDataCtrl::Instance().data().goldCount;
        if (claim && SingInViewCtrl::CanSingIn()) {
            if (const bool ok = co_await tap("SingInView:Claim", why); !ok) co_return false;
            // The coins fly to the counter; the claim is recorded when they land.
            for (int i = 0; i < 600 && Opened(UIView::SingInView); ++i)
                if (const bool ok = co_await Frames(1, why); !ok) co_return false;
            if (claimed) *claimed = UserDataCtrl::Instance().data().goldCount > coins;
        }
        // Still open when no claim was asked for or possible, or when the claim did not close it
        // within 600 frames; then the close button does it.
        if (Opened(UIView::SingInView)) {
            const bool closed = co_await tap("SingInView:bg/Close", why);
            if (!closed) co_return false;
        }
        if (const bool ok = co_await Frames(2, why); !ok) co_return false;
    }
    // A rising tip closes itself; wait for it rather than tap through it.
    for (int i = 0; i < 600 && Opened(UIView::TipsView); ++i)
        if (const bool ok = co_await Frames(1, why); !ok) co_return false;
    co_return true;
}

eng::Task<bool> StoreDriver::Outfit(int weapon, int scene, bool buy, const Tap& tap, std::string* why) {
    // With nothing to change, the store tab isn't opened at all.
    if (weapon < 0 && scene < 0) co_return true;
    if (const bool ok = co_await tap("MainView:Bottom/Equip", why); !ok) co_return false;
    if (const bool ok = co_await Frames(kSettleFrames, why); !ok) co_return false;
    // A failed weapon skips the scene but doesn't return, because the way back to the song list
    // below must still be taken.
    bool ok = true;
    if (weapon >= 0) ok = co_await OutfitWeapon(weapon, buy, tap, why);
    if (ok && scene >= 0) ok = co_await OutfitScene(scene, buy, tap, why);
    // Whatever happened, back to the song list (a coin dialog that opened goes first).
    if (Opened(UIView::EquipCoinsView)) EquipCoinsViewCtrl::Instance().DisposeFrom();
    if (Opened(UIView::CoinsView)) CoinsViewCtrl::Instance().DisposeFrom();
    // The way back has its own reason string, so a failure there can't overwrite why the outfit
    // failed. It is copied to why only if the outfit had succeeded.
    std::string backWhy;
    bool back = co_await tap("MainView:Bottom/Music", &backWhy);
    if (back) back = co_await Frames(kSettleFrames, &backWhy);
    if (!back) {
        if (ok) *why = backWhy;
        co_return false;
    }
    co_return ok;
}
