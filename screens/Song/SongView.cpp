/*
 * Fills the two pages of the song list and carries out what their rows ask for. SongView binds
 * songs to a small set of reused row nodes; SongViewCtrl receives the rows' messages, passes them
 * on to the purchase, advertisement and preview code, and writes the results back into the rows.
 * Both pages hold pointers into one song table, so a change to isGet or star there is seen by the
 * next bind on either page. checkIDOld, the highlighted song, links previews to binding: ResetRows
 * sets it and Bind reads it. The lists are built at the first OpenFrom and again by ReloadSongs.
 */
#include "screens/Song/SongView.h"

#include <cmath>

#include "core/AdRewards.h"
#include "core/LoadMgr.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "data/UserSongs.h"
#include "engine/log.h"
#include "engine/res/sprite.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "music/AudioMgr.h"
#include "music/AuditionMgr.h"
#include "music/ShotName.h"
#include "screens/Account/AccountsView.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/Song/SongItemView.h"
#include "screens/common/AdRequests.h"
#include "screens/common/M_VerticalScrollRect.h"

// Where a step names the results screen's rows or the coin dialog, which are not built yet,
// the step is left out (the coin dialog's opening is logged).

namespace {

// A hidden page is moved aside, not deactivated, so its rows keep their state and can still be
// updated.
constexpr float kHidden = -5000;  // a hidden page's viewport x

template <class T>
T* Child(eng::Node* root, const char* path) {
    eng::Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<T>() : nullptr;
}

void PlaceX(eng::RectTransform* rt, float x) {
    if (rt) rt->set_anchoredPosition({x, rt->anchoredPosition().y});
}

// The row is on its list's content (not parked for reuse).
bool Live(const SongItemView* row, const M_VerticalScrollRect* list) {
    // The row vectors keep parked rows too, and a parked row still holds its last SongID, so a
    // search by id needs this test or it could return a row nobody sees.
    return row && list && list->m_Content && row->node()->parent() == list->m_Content->node();
}

// The preview the player asked for and still wants.
bool IsCurrentPreview(int songId) {
    const AuditionMgr* a = AuditionMgr::InstanceOrNull();
    return a && a->ClickPlay && a->ClickID == songId;
}

// A message without a value counts as song 0.
int SongIdOf(const MessageBody& m) { return m.objs.empty() ? 0 : m.objs[0].AsInt(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// SongView

void SongView::InitCommponent() {
    if (auto* b = Child<eng::Button>(_ui, "Switch/Main")) {
        MainBtn = b;
        b->onClick.AddListener([this] { MainClick(); });
    }
    if (auto* b = Child<eng::Button>(_ui, "Switch/New")) {
        NewBtn = b;
        b->onClick.AddListener([this] { NewClick(); });
    }
    scrollRect = Child<M_VerticalScrollRect>(_ui, "SongList");
    viewPort = Child<eng::RectTransform>(_ui, "SongList/Viewport");
    // Measured once, here. ScrollChange divides by it and does nothing further when it is 0.
    viewPortHeight = viewPort ? viewPort->rect().height : 0;
    newScrollRect = Child<M_VerticalScrollRect>(_ui, "NewSongList");
    newViewPort = Child<eng::RectTransform>(_ui, "NewSongList/Viewport");
    sceneImage = Child<eng::Image>(_ui, "SceneImage");
    if (scrollRect) scrollRect->OnValueChange([this](eng::Vec2 pos) { ScrollChange(pos); });
}

// Stores addresses of the caller's elements, so the vector must not move or resize until the next
// InitList. A song with isNew 1 is on both pages.
void SongView::InitList(std::vector<SongList>& rows) {
    songsData.clear();
    newSongsData.clear();
    for (SongList& s : rows) {
        songsData.push_back(&s);
        if (s.isNew == 1) newSongsData.push_back(&s);
    }
    length = static_cast<int>(songsData.size());
    lists.reserve(16);
    newList.reserve(16);
    if (scrollRect) {
        // The callback is set before the count, so that rows brought up by the new count are bound
        // as well.
        scrollRect->OnDataChanged([this](VerticalItem* item) { DataChange(item); });
        scrollRect->SetItemCount(length);
    }
    if (newScrollRect) {
        newScrollRect->OnDataChanged([this](VerticalItem* item) { NewDataChange(item); });
        newScrollRect->SetItemCount(static_cast<int>(newSongsData.size()));
    }
}

std::shared_ptr<const eng::Sprite> SongView::CoverOf(const SongList& song) {
    // An imported song's cover is a picture in its folder, drawn whole.
    if (UserSongs::IsUserSong(song.id)) {
        // One sprite is kept per imported song, so scrolling does not build it again. ReloadSongs
        // has these forgotten, because the songs behind the ids may have changed.
        auto& cover = userCovers_[song.id];
        if (!cover) {
            auto s = std::make_shared<eng::Sprite>();
            s->name = "cover_" + std::to_string(song.id);
            s->texturePath = (UserSongs::Folder(song.id) / UserSongs::kCoverFile).string();
            s->width = s->height = 256;
            cover = s;
        }
        return cover;
    }
    if (auto s = AtlasMgr::Instance().GetSongSprite(song.icon)) return s;
    // insert tells whether the id is new to the set, so each missing cover is logged once and not
    // at every bind.
    if (coverReported_.insert(song.id).second)
        eng::Log::Warning("song " + std::to_string(song.id) + ": the song atlas has no cover \"" + song.icon +
                          "\"; the row shows the placeholder");
    return AtlasMgr::Instance().GetSongSprite("cover_default");
}

// The order of the tests is the priority: the highlighted song wins over a new one, and both win
// over difficulty. A new song of difficulty 2 gets "dujia_di", or "js_lb" while highlighted. The
// New page ignores difficulty.
const char* SongView::BgName(const SongList& song, int diff, bool newPage, int highlighted) const {
    if (song.id == highlighted) return "js_lb";
    if (song.isNew == 1) return "dujia_di";
    if (newPage) return "liebiaodi";
    if (diff == 2) return "dujia_di3";
    if (diff == 1) return "dujia_di2";
    return "liebiaodi";
}

// Puts a song on a row that may still show another one, so each visible part has to be set or
// cleared here. Anything added to the row needs a line here too, or it will carry over from the
// previous song while scrolling.
void SongView::Bind(SongItemView* row, const SongList& song, int index, bool newPage) {
    row->currentIndex = index;
    // Set ahead of the rest because SetBestRun looks up the replay by it, and the row's click
    // messages carry it.
    row->SongID = song.id;
    row->SetIcon(CoverOf(song));
    UserDataCtrl& user = UserDataCtrl::Instance();
    const int diff = user.GetDifficultyModel(song.id);
    row->SetBg(AtlasMgr::Instance().GetSongSprite(BgName(song, diff, newPage, checkIDOld)));
    row->SetUpRightTip(song.isHot, song.isNew, newPage ? 0 : diff);
    // Comes after SetUpRightTip, which would otherwise switch this badge off again.
    if (UserSongs::IsUserSong(song.id)) row->SetMineTip();
    const UserData* record = userData ? userData : &user.data();
    // Ownership in the player's record goes before the table: an owned song gives 0 (Play) even if
    // its isGet is 1 (Buy) or 2 (Watch).
    const int state = record->HasSong(song.id) ? 0 : song.isGet;
    // The stars live in the shared table row, as the results screen reads them there too.
    const_cast<SongList&>(song).star = record->GetSongStar(song.id);
    row->Setbtn_Image(state);
    // Empty stars are shown only for a song that can be played, and the price is set only where
    // the Buy button shows it.
    switch (state) {
        case 2: row->SetStars(song.star, false); break;
        case 1:
            row->SetPrice(song.unlock_val);
            row->SetStars(song.star, false);
            break;
        case 0: row->SetStars(song.star, true); break;
        default: break;
    }
    row->SetName(song.name, song.author);
    row->SetBestRun(record->GetTopScore(song.id));
    row->SetState(!IsCurrentPreview(song.id));
    // The download mask belongs to a song, not to the row node: a row re-bound from a song
    // whose preview is downloading must not carry its mask along.
    const AuditionMgr* a = AuditionMgr::InstanceOrNull();
    // The mask is only taken away here; for the song being downloaded, UpdateMask shows it with
    // the next progress value.
    if (!(a && a->IsUpdateProgress && a->SongID == song.id)) row->HideMask();
}

namespace {
// Makes the row view the first time an item is seen and returns the same one afterwards, so Init
// adds its click listeners once per node. The map and the vector must hold the same rows: one
// finds a row by item, the other is walked to update them.
SongItemView* RowFor(VerticalItem* item, std::unordered_map<VerticalItem*, SongItemView*>& dic,
                     std::vector<ItemView*>& rows, const std::vector<SongList*>& data) {
    auto it = dic.find(item);
    if (it != dic.end()) return it->second;
    auto* row = item->Item->node()->AddComponent<SongItemView>();
    const int i = item->dataIndex;
    row->Init(i, i >= 0 && i < static_cast<int>(data.size()) ? data[static_cast<std::size_t>(i)]->id : 0);
    dic.emplace(item, row);
    rows.push_back(row);
    return row;
}
}  // namespace

void SongView::DataChange(VerticalItem* item) {
    SongItemView* row = RowFor(item, verticalDic, lists, songsData);
    const int i = item->dataIndex;
    // A bad index is logged and the row keeps what it showed before; without the test the lookup
    // below would read outside the vector.
    if (i < 0 || i >= static_cast<int>(songsData.size())) {
        eng::Log::Error("song list: row bound to index " + std::to_string(i) + " of " +
                        std::to_string(songsData.size()));
        return;
    }
    Bind(row, *songsData[static_cast<std::size_t>(i)], i, false);
}

// The index counts within newSongsData, not the whole table: if songs 4 and 9 of the table are the
// new ones, they are 0 and 1 here.
void SongView::NewDataChange(VerticalItem* item) {
    SongItemView* row = RowFor(item, newVerticalDic, newList, newSongsData);
    const int i = item->dataIndex;
    if (i < 0 || i >= static_cast<int>(newSongsData.size())) {
        eng::Log::Error("song list: new row bound to index " + std::to_string(i) + " of " +
                        std::to_string(newSongsData.size()));
        return;
    }
    Bind(row, *newSongsData[static_cast<std::size_t>(i)], i, true);
}

// Shows the Main page without the click sound, so OpenFrom can use it as well as the tab button.
// The tab of the shown page cannot be pressed again, and only the shown list keeps its late
// update.
void SongView::PlayMain() {
    if (MainBtn) MainBtn->interactable = false;
    if (NewBtn) NewBtn->interactable = true;
    PlaceX(viewPort, 0);
    if (scrollRect) scrollRect->set_OpenLateUpdate(true);
    if (newScrollRect) {
        newScrollRect->StopMovement();
        newScrollRect->set_OpenLateUpdate(false);
    }
    PlaceX(newViewPort, kHidden);
    // The very first showing skips the row animation; later ones, from the tab or from reopening,
    // play it.
    if (isFirst) {
        isFirst = false;
        return;
    }
    PlayListAnmation(lists);
}

void SongView::MainClick() {
    AudioMgr::Instance().BtnSoun();
    PlayMain();
}

// The mirror of PlayMain: the list being left is stopped and its late update switched off before
// its page is moved aside.
void SongView::NewClick() {
    AudioMgr::Instance().BtnSoun();
    if (MainBtn) MainBtn->interactable = true;
    if (NewBtn) NewBtn->interactable = false;
    if (scrollRect) {
        scrollRect->StopMovement();
        scrollRect->set_OpenLateUpdate(false);
    }
    PlaceX(viewPort, kHidden);
    PlaceX(newViewPort, 0);
    if (newScrollRect) newScrollRect->set_OpenLateUpdate(true);
    PlayListAnmation(newList);
}

void SongView::ScrollChange(eng::Vec2 pos) {
    const float contentY = scrollRect ? scrollRect->RealContentPos().y : 0;
    // Adds signed steps, so this is the net shift and not the distance travelled: 300 down and 100
    // back leave 200.
    moveHeight += contentY - lastContentPosY;
    lastContentPosY = contentY;
    if (viewPortHeight <= 0) return;
    // Fades the background in and out over alternate screens of scrolling. With a viewport of
    // 1000, y 250 gives alpha 0.75, y 1000 gives 0, y 1250 gives 0.25 and y 2250 gives 0.75 again.
    // Turning the share round on odd screens keeps the alpha from jumping at the borders.
    const float c = std::floor(pos.y / viewPortHeight);
    const float r = std::fmod(pos.y, viewPortHeight) / viewPortHeight;
    // fmod keeps the sign of its first argument, so a negative position gives a negative share
    // here, and the alpha stays as it was.
    if (r < 0) return;
    const bool odd = std::fmod(std::fabs(c), 2.0f) == 1.0f;
    MainBGViewCtrl::Instance().SetAlpha(odd ? r : 1 - r);
}

void SongView::RefeshItem() {
    UserDataCtrl& user = UserDataCtrl::Instance();
    for (ItemView* iv : lists) {
        auto* row = static_cast<SongItemView*>(iv);
        // This walks every Main row made so far, parked ones included, so the stored index is
        // checked before it is used.
        if (row->currentIndex < 0 || row->currentIndex >= static_cast<int>(songsData.size())) continue;
        const SongList& s = *songsData[static_cast<std::size_t>(row->currentIndex)];
        row->SetUpRightTip(s.isHot, s.isNew, user.GetDifficultyModel(s.id));
    }
}

// Makes id the highlighted song and sets each row it visits back to the "play" icon; an id that no
// song has, such as -1, clears the highlight. Returns false if a Main row's song is not on the
// list, and the walk over Main ends there; the New page is still done.
bool SongView::ResetRows(int id) {
    checkIDOld = id;
    UserDataCtrl& user = UserDataCtrl::Instance();
    bool whole = true;
    for (ItemView* iv : lists) {
        auto* row = static_cast<SongItemView*>(iv);
        row->SetState(true);
        const SongList* s = SongByID(row->SongID);
        if (!s) {
            whole = false;
            break;
        }
        row->SetBg(AtlasMgr::Instance().GetSongSprite(BgName(*s, user.GetDifficultyModel(s->id), false, id)));
    }
    for (ItemView* iv : newList) {
        auto* row = static_cast<SongItemView*>(iv);
        row->SetState(true);
        // Two pictures are enough, since the songs on this page have isNew 1, for which BgName
        // would give the same result.
        row->SetBg(AtlasMgr::Instance().GetSongSprite(row->SongID == id ? "js_lb" : "dujia_di"));
    }
    return whole;
}

SongList* SongView::SongByID(int id) const {
    for (SongList* s : songsData)
        if (s->id == id) return s;
    return nullptr;
}

SongItemView* SongView::GetNewSongItemByID(int id) const {
    for (ItemView* iv : newList) {
        auto* row = static_cast<SongItemView*>(iv);
        if (row->SongID == id && Live(row, newScrollRect)) return row;
    }
    return nullptr;
}

// Falls back to the New page when Main has no live row for the song, so the result may belong to
// either. Code that must update both pages asks GetNewSongItemByID as well.
SongItemView* SongView::GetSongItemByID(int id) const {
    for (ItemView* iv : lists) {
        auto* row = static_cast<SongItemView*>(iv);
        if (row->SongID == id && Live(row, scrollRect)) return row;
    }
    return GetNewSongItemByID(id);
}

void SongView::SetSceneImage(const std::string& sceneTitle) {
    // An image that has no sprite yet is left alone, and the scene already shown is not fetched
    // again.
    if (!sceneImage || !sceneImage->sprite || sceneImage->sprite->name == sceneTitle) return;
    sceneImage->sprite = AtlasMgr::GetCommonSprite(sceneTitle);
}

// ---------------------------------------------------------------------------------------------
// SongViewCtrl

const std::vector<MsgId>& SongViewCtrl::msgIds() const {
    // Must agree with the cases in ProcessEvent: a message listed here without a case there is
    // dropped silently.
    static const std::vector<MsgId> ids{Id(SongMes::PlaySongClick), Id(SongMes::GoldBuyClick), Id(SongMes::SongADClick),
                                        Id(SongMes::RefeshSong),    Id(SongMes::RefeshStar),   Id(SongMes::Audition),
                                        Id(SongMes::CloseAudition)};
    return ids;
}

void SongViewCtrl::ProcessEvent(MessageBody& message) {
    const int id = SongIdOf(message);
    switch (static_cast<SongMes>(message.msgId)) {
        case SongMes::PlaySongClick: PlaySong(id); break;
        case SongMes::GoldBuyClick: GoldBuy(id); break;
        case SongMes::SongADClick: ClickAD(id); break;
        case SongMes::RefeshSong:
        case SongMes::RefeshStar: RefeshListData(id); break;
        case SongMes::Audition: AuditionClick(id); break;
        case SongMes::CloseAudition: StopAudition(id); break;
        default: break;
    }
}

std::vector<SongList>& SongViewCtrl::Songs() {
    // The table's address is kept after the first call; ReloadSongs clears it so that the next
    // call asks the manager again.
    if (!songLis) songLis = &SongListMgr::Instance().GetData();
    return *songLis;
}

// Searches the table itself, so it works before the view exists, unlike SongByID. It does not stop
// at a match, so the last of equal ids would win.
SongList* SongViewCtrl::SongRow(int id) {
    SongList* song = nullptr;
    for (SongList& s : Songs())
        if (s.id == id) song = &s;
    return song;
}

void SongViewCtrl::ReloadSongs() {
    UserSongs::Reload();
    // From here until InitList runs, the view's lists may still point at the old table, so nothing
    // in between may read a song through them.
    songLis = nullptr;
    if (SongView* v = view()) {
        v->ForgetUserCovers();
        // Before the first opening there are no lists to rebuild; OpenFrom will build them from
        // the new table.
        if (!firstOpen) {
            // The lists make their rows anew: the old rows' views go with their nodes.
            v->verticalDic.clear();
            v->newVerticalDic.clear();
            v->lists.clear();
            v->newList.clear();
            v->InitList(Songs());
        }
    }
}

void SongViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    SongView* v = view();
    if (!v) return;
    // Done once, and before PlayMain and RefeshItem, which work on the rows. Later openings keep
    // the existing rows.
    if (firstOpen) {
        v->SetUserData(&UserDataCtrl::Instance().data());
        v->InitList(Songs());
        firstOpen = false;
    }
    v->PlayMain();
    int sceneId = SceneDataCtrl::Instance().data().sceneID;
    // Scene 6 is not shown as such: the scene held in RandomSceneID takes its place.
    if (sceneId == 6) sceneId = BlockLogic::Instance().RandomSceneID;
    if (const SceneList* scene = SceneListMgr::Instance().GetSingleData(sceneId)) v->SetSceneImage(scene->sceneTitle);
    v->RefeshItem();
}

void SongViewCtrl::CloseFrom() {
    UserDataCtrl::Instance().WriteData();
    ViewCtrl::CloseFrom();
}

// Passing the song to StopAudition, and not -1, also leaves it highlighted for when the list is
// seen again.
void SongViewCtrl::PlaySong(int id) {
    AudioMgr::Instance().BtnSoun();
    SongStart::Start(id, SongStart::Dialog::Play);
    StopAudition(id);
}

void SongViewCtrl::GoldBuy(int id) {
    AudioMgr::Instance().Sound(ShotName::getGold);
    const SongList* song = SongRow(id);
    if (!song) {
        eng::Log::Error("song list: no song " + std::to_string(id) + " to buy");
        // The preview stops on this path too; on the normal one PurchaseEnded sees to it.
        StopAudition(id);
        return;
    }
    // The price comes from the table, not from the row. The result comes back through
    // PurchaseEnded, for which this object is passed along.
    SongStart::Buy(id, song->unlock_val, *this);
}

// Ends a purchase either way. When it succeeds, the table is changed as well as the live rows, so
// rows bound later also show Play; otherwise the coin dialog opens.
void SongViewCtrl::PurchaseEnded(int songId, Outcome outcome) {
    if (outcome == Outcome::Bought) {
        if (SongList* song = SongRow(songId)) song->isGet = 0;
        if (SongView* v = view()) {
            // Both lookups are needed: the first returns only one row, and a new song can be live
            // on both pages.
            if (SongItemView* row = v->GetSongItemByID(songId)) row->Setbtn_Image(0);
            if (SongItemView* row = v->GetNewSongItemByID(songId)) row->Setbtn_Image(0);
        }
        if (AccountViewCtrl* results = AccountViewCtrl::InstanceOrNull()) results->RefeshList(songId);
    } else {
        eng::Log::Info("song list: not enough coins for song " + std::to_string(songId));
        CoinsViewCtrl::Instance().OpenFrom();
    }
    StopAudition(songId);
}

// Nothing is unlocked here. The song id goes along with the request, and the handler from
// RegisterAdRewards adds the song if the advertisement pays.
void SongViewCtrl::ClickAD(int id) {
    AudioMgr::Instance().BtnSoun();
    BlockLogic::Instance().ToPalyMp3Id = id;
    StopAudition(id);
    Ads().UserChoseToWatchAd(ADRewardType::Song, id);
}

void SongViewCtrl::RefeshListData(int id) {
    SongView* v = view();
    if (!v) return;
    const UserData& user = UserDataCtrl::Instance().data();
    // Only an owned song gets the Play button, so a message about another one changes nothing.
    if (!user.HasSong(id)) return;
    // If only the New page has a live row, both lookups return it and it is set twice to the same
    // values, which does no harm.
    for (SongItemView* row : {v->GetSongItemByID(id), v->GetNewSongItemByID(id)}) {
        if (!row) continue;
        row->Setbtn_Image(0);
        // Hands back the row's own setting for empty stars, so only the filled count changes.
        row->SetStars(user.GetSongStar(id), row->EmptyStarsShown());
    }
}

// The stop has to come first: it moves the highlight to this song and resets the icons, and run
// after LoadAudition it would end the preview just asked for.
void SongViewCtrl::AuditionClick(int id) {
    StopAudition(id);
    if (AccountViewCtrl* results = AccountViewCtrl::InstanceOrNull()) results->StopAudition();
    AuditionMgr::Instance().LoadAudition(id);
}

void SongViewCtrl::StopAudition(int _songID) {
    // -1 means no song at all: it also forgets the preview asked for, so rows bound later do not
    // show "stop". Other ids leave ClickID alone.
    if (_songID == -1) AuditionMgr::Instance().ClickID = -1;
    if (SongView* v = view()) v->ResetRows(_songID);
    if (AccountViewCtrl* results = AccountViewCtrl::InstanceOrNull()) results->StopAudition();
    AuditionMgr::Instance().StopAudition();
}

void SongViewCtrl::ADrefesh(int _songID) {
    SongView* v = view();
    // Without a view there is nothing to repaint, and Bind looks at the player's record before
    // isGet.
    if (!v) return;
    if (SongItemView* row = v->GetSongItemByID(_songID)) row->Setbtn_Image(0);
    if (SongList* s = v->SongByID(_songID)) s->isGet = 0;
}

// State 0 means playing and gives the "stop" icon; other values give "play". Rows are matched by
// id on both pages, as one song can have a row on each.
void SongViewCtrl::SetAuditionState(int id, int _State) {
    if (AccountViewCtrl* results = AccountViewCtrl::InstanceOrNull()) results->SetAuditionState(id, _State);
    SongView* v = view();
    if (!v) return;
    for (ItemView* iv : v->lists)
        if (auto* row = static_cast<SongItemView*>(iv); row->SongID == id) row->SetState(_State != 0);
    for (ItemView* iv : v->newList)
        if (auto* row = static_cast<SongItemView*>(iv); row->SongID == id) row->SetState(_State != 0);
}

// Passes the download's progress to the results screen and to the rows on both pages. Parked rows
// may match too, which is harmless because Bind clears a mask that is not theirs.
void SongViewCtrl::UpdateMask(int _songID, float _value) {
    if (AccountViewCtrl* results = AccountViewCtrl::InstanceOrNull()) results->UpdateMask(_songID, _value);
    SongView* v = view();
    if (!v) return;
    for (ItemView* iv : v->lists)
        if (auto* row = static_cast<SongItemView*>(iv); row->SongID == _songID) row->ShowMask(_value);
    for (ItemView* iv : v->newList)
        if (auto* row = static_cast<SongItemView*>(iv); row->SongID == _songID) row->ShowMask(_value);
}

void SongViewCtrl::HideMask(int _songID) {
    if (AccountViewCtrl* results = AccountViewCtrl::InstanceOrNull()) results->HideMask(_songID);
    SongView* v = view();
    if (!v) return;
    for (ItemView* iv : v->lists)
        if (auto* row = static_cast<SongItemView*>(iv); row->SongID == _songID) row->HideMask();
    for (ItemView* iv : v->newList)
        if (auto* row = static_cast<SongItemView*>(iv); row->SongID == _songID) row->HideMask();
}

// Bind reads through this pointer, so call it whenever the player's data may have moved to another
// object.
void SongViewCtrl::RefeshData() {
    if (SongView* v = view()) v->SetUserData(&UserDataCtrl::Instance().data());
}

SongItemView* SongViewCtrl::GetSongItemByID(int id) const {
    const SongView* v = view();
    return v ? v->GetSongItemByID(id) : nullptr;
}

SongItemView* SongViewCtrl::GetNewSongItemByID(int id) const {
    const SongView* v = view();
    return v ? v->GetNewSongItemByID(id) : nullptr;
}

void SongViewCtrl::RegisterAdRewards() {
    // A song unlocked by an advertisement starts at once, unless the player had it already.
    AdRewards::Register(ADRewardType::Song, [](int songId) {
        // A false result ends here, so a song the player already had is not started.
        if (!UserDataCtrl::Instance().AdGetSong(songId)) return;
        eng::Log::Error(" 激励广告添加 歌曲 成功 !!! ");
        SongViewCtrl::Instance().ADrefesh(songId);
        BlockLogic::Instance().PrepareBlockAndSong(songId);
    });
}
