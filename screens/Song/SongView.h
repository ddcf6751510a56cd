#pragma once
// The song list: two pages, Main (every song of the table) and New (the songs marked new),
// each a recycling list whose few live rows are re-bound as it scrolls. Rows preview, play,
// buy and unlock songs; scrolling cross-fades the menu's background pictures.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ViewCtrl.h"
#include "data/CsvTables.h"
#include "gameplay/SongStart.h"
#include "screens/common/ItemView.h"

namespace eng {
class Button;
class Image;
struct Sprite;
}  // namespace eng
class M_VerticalScrollRect;
class SongItemView;
class UserData;
class VerticalItem;

class SongView : public ListView {
public:
    std::string _path() const override { return ViewBase::_path(); }
    eng::Node* _root() const override { return ViewBase::_root(); }
    UIView _UIType() const override { return UIView::SongView; }
    void InitCommponent() override;

    M_VerticalScrollRect* scrollRect = nullptr;
    eng::RectTransform* viewPort = nullptr;
    float viewPortHeight = 0;
    M_VerticalScrollRect* newScrollRect = nullptr;
    eng::RectTransform* newViewPort = nullptr;
    eng::Button* MainBtn = nullptr;
    eng::Button* NewBtn = nullptr;
    eng::Image* sceneImage = nullptr;

    std::vector<SongList*> songsData;     // the table's rows, in table order
    std::vector<SongList*> newSongsData;  // those whose isNew is 1, same order
    std::unordered_map<VerticalItem*, SongItemView*> verticalDic;
    std::unordered_map<VerticalItem*, SongItemView*> newVerticalDic;
    std::vector<ItemView*> newList;

    UserData* userData = nullptr;
    int length = 0;
    int checkIDOld = 2015;  // the song last acted on; its row is highlighted
    bool isFirst = true;
    float moveHeight = 0;
    float lastContentPosY = 0;

    void SetUserData(UserData* data) { userData = data; }
    void InitList(std::vector<SongList>& rows);
    void DataChange(VerticalItem* item);
    void NewDataChange(VerticalItem* item);
    void PlayMain();
    void MainClick();
    void NewClick();
    void ScrollChange(eng::Vec2 pos);
    // Every Main row's badge again (marks won in a run appear).
    void RefeshItem();
    // The highlight moves to id; every row shows "play"; false when the walk ended early.
    bool ResetRows(int id);
    SongItemView* GetSongItemByID(int id) const;
    SongItemView* GetNewSongItemByID(int id) const;
    SongList* SongByID(int id) const;
    // The selected scene's title picture.
    void SetSceneImage(const std::string& sceneTitle);

    // The song icon, or the placeholder cover when the atlas lacks it (said once per song).
    std::shared_ptr<const eng::Sprite> CoverOf(const SongList& song);
    void ForgetUserCovers() { userCovers_.clear(); }

private:
    void Bind(SongItemView* row, const SongList& song, int index, bool newPage);
    const char* BgName(const SongList& song, int diff, bool newPage, int highlighted) const;
    std::unordered_set<int> coverReported_;
    std::unordered_map<int, std::shared_ptr<const eng::Sprite>> userCovers_;
};

class SongViewCtrl : public ViewCtrl<SongViewCtrl>, public ISongPurchaseListener {
public:
    // Registers the advertisement rewards this owner pays.
    static void RegisterAdRewards();
    std::vector<SongList>* songLis = nullptr;  // the table's rows, read on first use and kept
    bool firstOpen = true;

    UIView _UIType() const override { return UIView::SongView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    void OpenFrom() override;
    // Saves the player record, then closes.
    void CloseFrom() override;

    void PlaySong(int id);
    // The price from the table; the purchase itself, and the start of the song, are the song
    // start's, which reports back through PurchaseEnded.
    void GoldBuy(int id);
    // The rows (or the coin dialog) follow the purchase; the preview stops.
    void PurchaseEnded(int songId, Outcome outcome) override;
    void ClickAD(int id);
    void RefeshListData(int id);
    void AuditionClick(int id);
    void StopAudition(int _songID);

    // Called by the preview manager, the results screen, the advertisement rewards and the
    // player record.
    void ADrefesh(int _songID);
    void SetAuditionState(int id, int _State);
    void UpdateMask(int _songID, float _value);
    void HideMask(int _songID);
    void RefeshData();
    SongItemView* GetSongItemByID(int id) const;
    SongItemView* GetNewSongItemByID(int id) const;

    std::vector<SongList>& Songs();
    // The tables read again after a song was imported or removed, and the list re-bound.
    void ReloadSongs();

private:
    SongView* view() const { return ViewAs<SongView>(); }
    // The table row of that song in the controller's rows, or null.
    SongList* SongRow(int id);
};
