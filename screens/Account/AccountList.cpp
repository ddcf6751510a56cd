/*
 * Fills the recommended song list and keeps its rows and the bottom bar for the next song in step
 * with the player's data. Init picks the song ids, binds them to item nodes already in the view
 * and selects the first. Later updates look rows up by SongID, so a song listed twice changes in
 * both places. Clicks on the play, buy and ad buttons only send messages. nextSongID is the shared
 * selection: it decides the row backgrounds and which song the bottom buttons act on.
 */
#include "screens/Account/AccountList.h"

#include <algorithm>
#include <set>

#include "core/LoadMgr.h"
#include "core/MessageCtrl.h"
#include "data/AccountSongData.h"
#include "data/CsvTables.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "music/AuditionMgr.h"
#include "screens/common/M_ScrollRect.h"
#include "screens/common/ViewNodes.h"

namespace {

constexpr const char* kScreen = "AccountsView";
constexpr float kScrollPause = 0.3f;  // s the list holds still after it is built
constexpr const char* kSelectedBg = "js_lb";
constexpr const char* kPlainBg = "liebiaodi";
constexpr const char* kPlaceholderIcon = "cover";

void Send(SongMes id, int songID) { MessageSend::Send(Id(id), {MessageValue::Int(songID)}); }

void Show(eng::Node* n, bool shown) {
    if (n) n->SetActive(shown);
}

bool Shown(const eng::Node* n) { return n && n->activeSelf(); }

// A cover the song atlas lacks shows the placeholder; each missing name is logged once.
std::shared_ptr<const eng::Sprite> Cover(const std::string& icon) {
    if (auto s = AtlasMgr::Instance().GetSongSprite(icon)) return s;
    static std::set<std::string> logged;
    if (logged.insert(icon).second) eng::Log::Warning("song cover \"" + icon + "\" is not in the song atlas");
    return AtlasMgr::GetAccountSprite(kPlaceholderIcon);
}

void OnClick(eng::Node* n, std::function<void()> fn) {
    // A missing node or Button is skipped, so callers may pass nodes that were not found.
    if (auto* b = n ? n->GetComponent<eng::Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

}  // namespace

// ---- item --------------------------------------------------------------------------------

void AccountListItem::Init(eng::Node* itemNode, int index, int songID) {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    node = itemNode;
    currentIndex = index;
    SongID = songID;
    bg = CompAt<eng::Image>(node, kScreen, "bg");
    icon = CompAt<eng::Image>(node, kScreen, "icon");
    state = CompAt<eng::Image>(node, kScreen, "icon/state");
    mask = CompAt<eng::Image>(node, kScreen, "icon/mask");
    name = CompAt<eng::Text>(node, kScreen, "name");
    tips = CompAt<eng::Text>(node, kScreen, "tips");
    upRightTip = CompAt<eng::Image>(node, kScreen, "upRightTip");
    PlayBtn = NodeAt(node, kScreen, "PlayBtn");
    BuyGoldBtn = NodeAt(node, kScreen, "BuyGoldBtn");
    BuyGoldText = CompAt<eng::Text>(node, kScreen, "BuyGoldBtn/gold");
    ADBtn = NodeAt(node, kScreen, "ADBtn");
    starFrame = NodeAt(node, kScreen, "star");
    // Stops at kStars even if the layout holds more children, the same bound RefeshList uses when
    // it lights the stars.
    if (eng::Node* content = NodeAt(node, kScreen, "star/Scroll View/Viewport/Content"))
        for (std::size_t i = 0; i < content->childCount() && i < kStars; ++i) {
            starBgs[i] = content->child(i)->Find("bg");
            starFgs[i] = content->child(i)->Find("fg");
        }
    // The listeners capture this, so the item must keep its address while its buttons can be
    // clicked. AccountList holds items by unique_ptr, so growth of its vector does not move them.
    OnClick(bg ? bg->node() : nullptr, [this] { BGClick(); });
    OnClick(PlayBtn, [this] { PlayClick(); });
    OnClick(BuyGoldBtn, [this] { BuyClick(); });
    OnClick(ADBtn, [this] { ADClick(); });
    HideMask();
}

// Selects the button: 0 play, 1 buy with gold, 2 watch an ad. Ownership goes before the table, so
// a song with isGet 1 turns to 0 once the player has it. A song missing from the table also gives
// 0.
int AccountListItem::UnlockKind() const {
    if (UserDataCtrl::Instance().data().HasSong(SongID)) return 0;
    const SongList* row = SongListMgr::Instance().GetSong(SongID);
    return row ? row->isGet : 0;
}

void AccountListItem::RefeshList() {
    const SongList* row = SongListMgr::Instance().GetSong(SongID);
    if (!row) {
        eng::Log::Error("AccountsView: no song " + std::to_string(SongID) + " in the song table");
        Show(node, false);
        return;
    }
    Show(node, true);
    if (icon) icon->sprite = Cover(row->icon);
    if (upRightTip) {
        // Hot goes before new for the badge, while the background below looks at isNew alone. A
        // row with both set shows the "hot" badge on the "dujia_di" background.
        const char* badge = row->isHot == 1 ? "hot" : row->isNew == 1 ? "sole" : nullptr;
        upRightTip->node()->SetActive(badge != nullptr);
        if (badge) {
            upRightTip->sprite = AtlasMgr::GetAccountSprite(badge);
            // The size comes from the sprite, so the sprite has to be assigned first.
            upRightTip->SetNativeSize();
        }
    }
    if (name) name->text = row->name;
    if (tips) tips->text = row->author;
    UserDataCtrl& user = UserDataCtrl::Instance();
    if (row->isNew == 1)
        SetBg("dujia_di");
    else {
        const int expert = user.GetDifficultyModel(SongID);
        SetBg(expert == 2 ? "dujia_di3" : expert == 1 ? "dujia_di2" : kPlainBg);
    }
    const int kind = UnlockKind();
    SetButtons(kind);
    // Other kinds leave goldCost and the price text as they were; the buy button that shows them
    // is hidden then.
    if (kind == 1) {
        goldCost = row->unlock_val;
        if (BuyGoldText) BuyGoldText->text = std::to_string(row->unlock_val);
    }
    Show(starFrame, kind == 0);
    const int got = user.data().GetSongStar(SongID);
    // With 2 stars earned, indexes 0 and 1 are lit and the rest are hidden; a count above kStars
    // just lights all of them.
    for (int i = 0; i < kStars; ++i) Show(starFgs[i], i < got);
    // Sets only the icon, from the song the audition manager holds as clicked. The auditionState
    // that BGClick tests is changed by SetAuditionState and StopAudition.
    SetState(AuditionMgr::Instance().ClickID == SongID);
}

void AccountListItem::SetButtons(int isGet) {
    // An unknown kind leaves the buttons as they are instead of hiding all three.
    if (isGet < 0 || isGet > 2) return;
    Show(PlayBtn, isGet == 0);
    Show(BuyGoldBtn, isGet == 1);
    Show(ADBtn, isGet == 2);
}

void AccountListItem::SetBg(const char* spriteName) {
    if (bg) bg->sprite = AtlasMgr::GetAccountSprite(spriteName);
}

void AccountListItem::SetState(bool playing) {
    if (state) state->sprite = AtlasMgr::GetAccountSprite(playing ? "stop" : "play");
}

void AccountListItem::ShowMask(float fill) {
    if (!mask) return;
    mask->node()->SetActive(true);
    mask->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

void AccountListItem::HideMask() { Show(mask ? mask->node() : nullptr, false); }

bool AccountListItem::maskShown() const { return mask && mask->node()->activeSelf(); }

void AccountListItem::BGClick() {
    // The click only requests a change; auditionState stays as it is until the list is told the
    // outcome through SetAuditionState. When starting a preview, the full mask goes up at once,
    // before any progress is known, and stays until UpdateMask or HideMask changes it.
    if (auditionState == AuditionState::Play) {
        MessageSend::Send(Id(SongMes::CloseAudition), {MessageValue::Int(-1)});
    } else {
        ShowMask(1);
        Send(SongMes::Audition, SongID);
    }
    if (icon) {
        eng::Node* n = icon->node();
        // Running tweens are killed before the scale is set, so a quick second tap starts over
        // from 1.1. The icon then shrinks to 0.9 in 0.1 s and settles at 1.0 in another 0.05 s.
        eng::Tweens::Kill(n);
        n->set_localScale({1.1f, 1.1f, 1.1f});
        eng::Sequence s = eng::Tweens::NewSequence();
        s.Append(eng::Tweens::Scale(n, 0.9f, 0.1f));
        s.Append(eng::Tweens::Scale(n, 1.0f, 0.05f));
        s.SetLink(n);
    }
    // Sent on both branches, so a tap that stops a preview still reports the row as clicked.
    MessageSend::Send(Id(AccountMes::ClickBg), {MessageValue::Int(SongID)});
}

void AccountListItem::PlayClick() { Send(SongMes::PlaySongClick, SongID); }
void AccountListItem::BuyClick() { Send(SongMes::GoldBuyClick, SongID); }
void AccountListItem::ADClick() { Send(SongMes::SongADClick, SongID); }

const char* AccountListItem::ActionName() const {
    if (Shown(PlayBtn)) return "Play";
    if (Shown(BuyGoldBtn)) return "Buy";
    if (Shown(ADBtn)) return "Watch";
    return "";
}

// ---- list --------------------------------------------------------------------------------

AccountList::AccountList() = default;
AccountList::~AccountList() = default;

// Takes songs in table order, leaving out those already in the record, until listCount is reached.
// A partly filled list is topped up at random, and an empty one restarts the cycle.
std::vector<int> AccountList::GetSongIds() {
    const std::vector<AccountSongList1>& table = AccountSongList1Mgr::Instance().GetData();
    AccountSongDataCtrl& record = AccountSongDataCtrl::Instance();
    std::vector<int> ids;
    for (const AccountSongList1& row : table) {
        if (record.HasIdInFirst(row.id)) continue;
        ids.push_back(row.id);
        if (ids.size() == listCount) break;
    }
    if (!ids.empty() && ids.size() < listCount) {
        // Two more drawn from every row but the last; the same song may come twice.
        const int rows = std::max(1, static_cast<int>(table.size()) - 1);
        // The table has at least one row here because ids is not empty, and the minimum of 1 keeps
        // index 0 drawable when it has exactly one. If listCount - 1 songs were found, this makes
        // listCount + 1 ids, of which Init uses the first listCount.
        for (int i = 0; i < 2; ++i) ids.push_back(table[static_cast<std::size_t>(eng::Random::Range(0, rows))].id);
    } else if (ids.empty()) {
        // Every row is in the record, so it is cleared and the list starts again from the top of
        // the table. An empty table also ends up here and returns no ids.
        record.ClearData1();
        for (std::size_t i = 0; i < table.size() && i < listCount; ++i) ids.push_back(table[i].id);
        eng::Log::Info(" 列表1 刷新数据。。。。。 ");
    }
    return ids;
}

void AccountList::Init(eng::Node* viewRoot) {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    Content = NodeAt(viewRoot, kScreen, "Scroll View/Viewport/Content");
    RecContent = eng::RectTransform::Of(Content);
    scroll = CompAt<M_ScrollRect>(viewRoot, kScreen, "Scroll View");
    PlayBtn = NodeAt(viewRoot, kScreen, "bottom/NextSong/PlayBtn");
    BuyGoldBtn = NodeAt(viewRoot, kScreen, "bottom/NextSong/BuyGoldBtn");
    ADBtn = NodeAt(viewRoot, kScreen, "bottom/NextSong/ADBtn");
    nextName = CompAt<eng::Text>(viewRoot, kScreen, "bottom/next/nextName");
    // nextSongID is read at the time of the click, so one registration serves every later
    // selection.
    OnClick(PlayBtn, [this] { Send(SongMes::PlaySongClick, nextSongID); });
    OnClick(BuyGoldBtn, [this] { Send(SongMes::GoldBuyClick, nextSongID); });
    OnClick(ADBtn, [this] { Send(SongMes::SongADClick, nextSongID); });

    const std::vector<int> ids = GetSongIds();
    // Child k is paired with id k. A missing child skips its song rather than shifting the
    // following ones, so songItemViews can be shorter than ids.
    for (int k = 0; k < listCount; ++k) {
        eng::Node* itemNode =
            Content && static_cast<std::size_t>(k) < Content->childCount() ? Content->child(k) : nullptr;
        if (!itemNode) {
            eng::Log::Error("AccountsView: the list has no item " + std::to_string(k));
            continue;
        }
        if (static_cast<std::size_t>(k) >= ids.size()) {
            itemNode->SetActive(false);  // a recommendation table shorter than the list
            continue;
        }
        auto item = std::make_unique<AccountListItem>();
        item->Init(itemNode, k, ids[static_cast<std::size_t>(k)]);
        item->RefeshList();
        songItemViews.push_back(std::move(item));
    }
    // Must follow the loop, since the selection searches the finished items for the unlock kind
    // and repaints the backgrounds that RefeshList gave them.
    if (!ids.empty()) ClickListBG(ids.front());
    if (RecContent) RecContent->set_anchoredPosition({RecContent->anchoredPosition().x, 0});
    if (scroll) scroll->SetLateUpdateState(false);
    scrollPause_ = kScrollPause;
}

// Counts down the pause set by Init and turns the scroll's late update back on once. With steps of
// 0.2 s, 0.3 falls to 0.1 and then below zero, so the second step does it; later calls return at
// once.
void AccountList::Step(float seconds) {
    if (scrollPause_ <= 0) return;
    scrollPause_ -= seconds;
    if (scrollPause_ <= 0 && scroll) scroll->SetLateUpdateState(true);
}

// Returns the first match, still owned by the list, or null when the song has no row.
AccountListItem* AccountList::Item(int songID) const {
    for (const auto& item : songItemViews)
        if (item->SongID == songID) return item.get();
    return nullptr;
}

void AccountList::SetBottomButtons(int kind) {
    if (kind < 0 || kind > 2) return;
    Show(PlayBtn, kind == 0);
    Show(BuyGoldBtn, kind == 1);
    Show(ADBtn, kind == 2);
}

void AccountList::ClickListBG(int songID) {
    // Choosing the selected song again changes nothing, so a new unlock state reaches the bottom
    // bar through RefeshList, not through here.
    if (songID == nextSongID) return;
    nextSongID = songID;
    for (const auto& item : songItemViews) item->SetBg(item->SongID == songID ? kSelectedBg : kPlainBg);
    const AccountListItem* selected = Item(songID);
    // A song without a row counts as kind 0 and gets the play button.
    isGet = selected ? selected->UnlockKind() : 0;
    SetBottomButtons(isGet);
    const SongList* row = SongListMgr::Instance().GetSong(songID);
    if (nextName) nextName->text = "Next: " + (row ? row->name : std::string());
}

// Call after a song's data changes. The loop does not stop at the first match, because the random
// top-up can list a song twice.
void AccountList::RefeshList(int songID) {
    for (const auto& item : songItemViews) {
        if (item->SongID != songID) continue;
        item->RefeshList();
        // Once a song was selected its background follows the selection, not the fill rule.
        if (nextSongID != 0) item->SetBg(songID == nextSongID ? kSelectedBg : kPlainBg);
    }
    // An unlock changes the kind, for example from 1 to 0, so the bottom bar must swap its buy
    // button for play as well.
    if (songID == nextSongID) {
        const AccountListItem* selected = Item(songID);
        isGet = selected ? selected->UnlockKind() : 0;
        SetBottomButtons(isGet);
    }
}

void AccountList::SetAuditionState(int songID, int stateValue) {
    for (const auto& item : songItemViews) {
        if (item->SongID != songID) continue;
        // 0 means playing; every other value counts as paused.
        const bool playing = stateValue == 0;
        item->auditionState = playing ? AccountListItem::AuditionState::Play : AccountListItem::AuditionState::Pause;
        item->SetState(playing);
    }
}

void AccountList::UpdateMask(int songID, float value) {
    for (const auto& item : songItemViews)
        if (item->SongID == songID) item->ShowMask(value);
}

void AccountList::HideMask(int songID) {
    for (const auto& item : songItemViews)
        if (item->SongID == songID) item->HideMask();
}

// Resets the icon of every row, whichever song was playing. Masks are left alone, so a row still
// showing one needs HideMask.
void AccountList::StopAudition() {
    for (const auto& item : songItemViews) {
        if (item->auditionState == AccountListItem::AuditionState::Play)
            item->auditionState = AccountListItem::AuditionState::Pause;
        item->SetState(false);
    }
}
