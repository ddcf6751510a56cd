/*
 * Finds a song on the open list, drags its row into view, taps the row's button by screen path and
 * reports the menus' state as JSON. Start turns the song id into a data index, lets ScrollTo bring
 * the row in, reads which button the row shows, taps it and then checks BlockLogic for the chosen
 * song. These steps are coroutines that run over many frames, and a failure travels up as false
 * with its reason in why, which must not be null. No state is kept between calls: views and rows
 * are looked up again, because scrolling re-binds rows to other songs.
 */
#include "screens/Song/SongListDriver.h"

#include <cmath>

#include "core/ScriptSupport.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/raycast.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "music/AuditionMgr.h"
#include "screens/Main/MainView.h"
#include "screens/Song/SongItemView.h"
#include "screens/Song/SongView.h"
#include "screens/common/AdRequests.h"
#include "screens/common/ListDrag.h"
#include "screens/common/M_VerticalScrollRect.h"

namespace {

// Null when the controller or its view does not exist yet, or the view is closed; callers treat
// these alike.
SongView* OpenList() {
    SongViewCtrl* c = SongViewCtrl::InstanceOrNull();
    auto* v = c ? c->ViewAs<SongView>() : nullptr;
    return v && v->isOpen() ? v : nullptr;
}

// The live Main row showing the data index, or null.
SongItemView* LiveRow(SongView& v, int dataIndex) {
    // Walks the list's chain of items, then maps the item to its row view. An item that has no row
    // view yet also gives null.
    for (VerticalItem* it = v.scrollRect ? v.scrollRect->FirstItem : nullptr; it; it = it->Next)
        if (it->dataIndex == dataIndex) {
            auto found = v.verticalDic.find(it);
            return found == v.verticalDic.end() ? nullptr : found->second;
        }
    return nullptr;
}

constexpr const char* kQuit = "the game quit while the song list was scrolled";

// A false from NextFrame is taken as the game quitting, so the wait ends at once and the caller
// must stop too.
eng::Task<bool> Frames(int n, std::string* why) {
    for (int i = 0; i < n; ++i)
        if (const bool ok = co_await eng::NextFrame{}; !ok) {
            *why = kQuit;
            co_return false;
        }
    co_return true;
}

const char* StateName(SongItemView::AuditionState s) {
    switch (s) {
        case SongItemView::AuditionState::Play: return "Play";
        case SongItemView::AuditionState::Pause: return "Pause";
        case SongItemView::AuditionState::None: break;
    }
    return "None";
}

nlohmann::json Rows(const M_VerticalScrollRect* list, const std::unordered_map<VerticalItem*, SongItemView*>& dic) {
    nlohmann::json rows = nlohmann::json::array();
    for (VerticalItem* it = list ? list->FirstItem : nullptr; it; it = it->Next) {
        // An item without a row view has nothing to report and is left out.
        auto found = dic.find(it);
        if (found == dic.end()) continue;
        const SongItemView& r = *found->second;
        rows.push_back({{"index", it->dataIndex},
                        {"songID", r.SongID},
                        {"button", r.ActionName()},
                        {"price", r.goldCost},
                        {"bestRun", r.bestRunShown()},
                        {"stars", r.FilledStars()},
                        {"emptyStars", r.EmptyStarsShown()},
                        {"preview", StateName(r.auditionState)},
                        {"mask", r.maskShown()},
                        {"name", r.name ? r.name->text : ""}});
    }
    return rows;
}

// Headless scripts wait for a song's preview to play: {"wait_for": {"preview": 2023}}.
// Registered by the game's wiring, before any script is loaded and checked.
void RegisterPreviewCondition() {
    // The first function is polled while a script waits, and stays false until that song is really
    // playing. The second checks the script's value beforehand, so a wrong type is reported
    // instead of waiting for a match that cannot come.
    ScriptSupport::RegisterCondition(
        "preview",
        [](const nlohmann::json& cond, std::string*) -> std::optional<bool> {
            const AuditionMgr* a = AuditionMgr::InstanceOrNull();
            return a && a->isPlaying && cond["preview"] == a->ClickID;
        },
        [](const nlohmann::json& cond, std::string* error) {
            if (cond["preview"].is_number_integer()) return true;
            if (error) *error = "wait_for: \"preview\" takes a song id";
            return false;
        });
}

}  // namespace

void SongListDriver::RegisterScriptConditions() { RegisterPreviewCondition(); }

bool SongListDriver::Open() { return OpenList() != nullptr; }

std::string SongListDriver::RowPath(int song, bool newPage) {
    SongView* v = OpenList();
    const M_VerticalScrollRect* list = v ? (newPage ? v->newScrollRect : v->scrollRect) : nullptr;
    if (!list || !list->m_Content) return "";
    const eng::Node* content = list->m_Content->node();
    // The number in the path counts active, undestroyed children only. With an inactive child,
    // then song 5, then song 8, the path for song 8 ends in "#1", not "#2". An active child
    // without a row view still counts.
    int live = 0;
    for (std::size_t i = 0; i < content->childCount(); ++i) {
        const eng::Node* c = content->child(i);
        if (!c->activeSelf() || c->destroyed()) continue;
        const auto* row = c->GetComponent<SongItemView>();
        if (row && row->SongID == song)
            return std::string("SongView:") + (newPage ? "NewSongList" : "SongList") + "/Viewport/Content/#" +
                   std::to_string(live);
        ++live;
    }
    return "";
}

eng::Task<bool> SongListDriver::ScrollTo(int dataIndex, std::string* why) {
    SongView* v = OpenList();
    if (!v || !v->scrollRect || !v->viewPort) {
        *why = "the song list is not open";
        co_return false;
    }
    eng::Rect view;
    if (!list_drag::TopLeftRect(v->viewPort, &view)) {
        *why = "the song list has no viewport on screen";
        co_return false;
    }
    // The cap makes a row that cannot be reached end in a reason instead of endless dragging. The
    // row is looked up anew on each pass, as the last drag may have given its node another song.
    for (int attempt = 0; attempt < 60; ++attempt) {
        eng::Rect row;
        SongItemView* r = LiveRow(*v, dataIndex);
        if (r && list_drag::TopLeftRect(r->rectTrans, &row) && row.y >= view.y &&
            row.y + row.height <= view.y + view.height)
            co_return true;
        // Which way: the first live row tells where the window is.
        const int first = v->scrollRect->FirstItem ? v->scrollRect->FirstItem->dataIndex : 0;
        // A live row is judged by its bottom edge: in a view from 100 to 900, a row at 850 of
        // height 120 ends at 970, so the drag goes up. Without a live row the indexes decide:
        // target 30 with first live row 12 also goes up.
        const bool up = r ? row.y + row.height > view.y + view.height : dataIndex > first;
        // Half a viewport per drag.
        if (const bool ok = co_await list_drag::Drag(view, up, 0.5f); !ok) {
            *why = kQuit;
            co_return false;
        }
        if (const bool ok = co_await Frames(1, why); !ok) co_return false;
        // Lets the list glide to a stop, for at most 120 frames, so the next pass does not measure
        // or drag a moving list.
        for (int i = 0; i < 120 && (v->scrollRect->m_Velocity != 0); ++i)
            if (const bool ok = co_await Frames(1, why); !ok) co_return false;
        if (const bool ok = co_await Frames(2, why); !ok) co_return false;
    }
    *why = "the song list did not bring row " + std::to_string(dataIndex) + " into view";
    co_return false;
}

eng::Task<bool> SongListDriver::Start(int song, bool buy, const Tap& tap, std::string* why) {
    SongView* v = OpenList();
    if (!v) {
        *why = "the song list is not open";
        co_return false;
    }
    int index = -1;
    // The position in songsData is also the row's data index on the Main page, which is what
    // ScrollTo expects. If an id occurred twice, the last would count.
    for (std::size_t i = 0; i < v->songsData.size(); ++i)
        if (v->songsData[i]->id == song) index = static_cast<int>(i);
    if (index < 0) {
        *why = "song " + std::to_string(song) + " is not on the song list";
        co_return false;
    }
    if (const bool ok = co_await ScrollTo(index, why); !ok) co_return false;
    // Row and path are fetched only after the scroll, since both depend on which nodes are live
    // now.
    SongItemView* row = LiveRow(*v, index);
    const std::string path = RowPath(song);
    if (!row || path.empty()) {
        *why = "song " + std::to_string(song) + " has no row in view";
        co_return false;
    }
    // Copied before the tap, because a purchase changes the row's button to Play and the last
    // message must name the one tapped.
    const std::string button = row->ActionName();
    const std::string name = "song " + std::to_string(song);
    if (button == "Buy") {
        const int coins = UserDataCtrl::Instance().data().goldCount;
        if (!buy) {
            *why = name + " costs " + std::to_string(row->goldCost) + " coins and is not owned; --buy buys it first";
            co_return false;
        }
        // Checked before tapping, so the caller gets both amounts as the reason and no coin dialog
        // is left open.
        if (coins < row->goldCost) {
            *why = name + " costs " + std::to_string(row->goldCost) + " coins; the player has " + std::to_string(coins);
            co_return false;
        }
        if (const bool ok = co_await tap(path + "/BuyGoldBtn", why); !ok) co_return false;
    } else if (button == "Watch") {
        if (const bool ok = co_await tap(path + "/ADBtn", why); !ok) co_return false;
        // The advertisement unlocks and starts the song when it pays.
        for (int i = 0; i < 60 && !UserDataCtrl::Instance().data().HasSong(song); ++i)
            if (const bool ok = co_await Frames(1, why); !ok) co_return false;
        // The wait ends either on ownership or after 60 frames; asking again tells the two apart.
        if (!UserDataCtrl::Instance().data().HasSong(song)) {
            *why = name + " is unlocked by watching an advertisement, and none is available";
            co_return false;
        }
    } else if (button == "Play") {
        if (const bool ok = co_await tap(path + "/PlayBtn", why); !ok) co_return false;
    } else {
        *why = name + "'s row shows no button";
        co_return false;
    }
    // Shows that the tap took effect. For Watch it is not enough alone, as ClickAD sets this id
    // before the advertisement runs; there the ownership test above gives the proof.
    if (BlockLogic::Instance().ToPalyMp3Id != song) {
        *why = "the " + button + " button of " + name + " did not start it";
        co_return false;
    }
    co_return true;
}

// A section is present only if its controller or view exists, so a reader must allow for missing
// keys.
nlohmann::json SongListDriver::Dump() {
    nlohmann::json d = nlohmann::json::object();
    if (const MainViewCtrl* c = MainViewCtrl::InstanceOrNull()) {
        const auto* v = c->ViewAs<MainView>();
        d["main"] = {{"coinsText", v && v->goldText ? v->goldText->text : ""},
                     {"gifts", v ? v->giftNumber : 0},
                     {"giftShown", v && v->gifBtn && v->gifBtn->node()->activeSelf()},
                     {"tab", static_cast<int>(c->mainSwitch)}};
    }
    SongViewCtrl* sc = SongViewCtrl::InstanceOrNull();
    const auto* sv = sc ? sc->ViewAs<SongView>() : nullptr;
    if (sv) {
        // The page is told from the Main viewport's x: it is 0 while shown, and the view moves it
        // far to the left when the New page is up.
        d["songList"] = {{"page", sv->viewPort && sv->viewPort->anchoredPosition().x == 0 ? "Main" : "New"},
                         {"highlighted", sv->checkIDOld},
                         {"main", Rows(sv->scrollRect, sv->verticalDic)},
                         {"new", Rows(sv->newScrollRect, sv->newVerticalDic)}};
    }
    // "song" is the preview last asked for; "downloading" is 0 unless a download is reporting
    // progress.
    if (const AuditionMgr* a = AuditionMgr::InstanceOrNull())
        d["preview"] = {
            {"song", a->ClickID}, {"playing", a->isPlaying}, {"downloading", a->IsUpdateProgress ? a->SongID : 0}};
    if (const auto waiting = Ads().AdWaiting()) d["adWaiting"] = *waiting;
    return d;
}
