#pragma once
// The results screen's three suggestions for the next song: each item previews its song on a
// tap of its background and has its own play, buy and unlock buttons; the bottom bar acts on
// the selected song.
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Button;
class Image;
class Node;
class RectTransform;
class Text;
}  // namespace eng
class M_ScrollRect;

class AccountListItem {
public:
    enum class AuditionState { None = 0, Play = 1, Pause = 2 };
    static constexpr int kStars = 3;

    int SongID = 0;
    int currentIndex = 0;
    int goldCost = 0;
    AuditionState auditionState = AuditionState::None;

    eng::Node* node = nullptr;
    eng::Image* bg = nullptr;
    eng::Image* icon = nullptr;
    eng::Image* state = nullptr;
    eng::Image* mask = nullptr;
    eng::Text* name = nullptr;
    eng::Text* tips = nullptr;
    eng::Image* upRightTip = nullptr;
    eng::Node* PlayBtn = nullptr;
    eng::Node* BuyGoldBtn = nullptr;
    eng::Text* BuyGoldText = nullptr;
    eng::Node* ADBtn = nullptr;
    eng::Node* starFrame = nullptr;  // "star"
    std::array<eng::Node*, kStars> starBgs{};
    std::array<eng::Node*, kStars> starFgs{};

    // Finds the item's controls under its node and hooks its buttons.
    void Init(eng::Node* itemNode, int index, int songID);
    // Icon, badge, name, author, background, buttons, price, stars and preview icon.
    void RefeshList();
    // The buttons for an unlock kind (0 play, 1 buy, 2 advertisement; others leave them).
    void SetButtons(int isGet);
    void SetBg(const char* spriteName);
    // "stop" while this song's preview plays, "play" otherwise.
    void SetState(bool playing);
    void ShowMask(float fill);
    void HideMask();

    // A tap on the background: toggles the preview, bounces the icon, selects the song.
    void BGClick();
    void PlayClick();
    void BuyClick();
    void ADClick();

    // The unlock kind the item shows: the table's, 0 when owned.
    int UnlockKind() const;
    const char* ActionName() const;  // "Play", "Buy", "Watch" or ""
    bool maskShown() const;
};

class AccountList {
public:
    static constexpr int listCount = 3;

    eng::Node* Content = nullptr;  // "Scroll View/Viewport/Content"
    eng::RectTransform* RecContent = nullptr;
    M_ScrollRect* scroll = nullptr;  // "Scroll View"
    std::vector<std::unique_ptr<AccountListItem>> songItemViews;
    int nextSongID = 0;
    int isGet = 0;
    eng::Node* PlayBtn = nullptr;     // "bottom/NextSong/PlayBtn"
    eng::Node* BuyGoldBtn = nullptr;  // "bottom/NextSong/BuyGoldBtn"
    eng::Node* ADBtn = nullptr;       // "bottom/NextSong/ADBtn"
    eng::Text* nextName = nullptr;    // "bottom/next/nextName"

    AccountList();
    ~AccountList();

    // Looks up the list under the results view's root, picks the songs and fills the items.
    void Init(eng::Node* viewRoot);
    // The three suggestions over the recommendation table, skipping songs finished well.
    static std::vector<int> GetSongIds();

    // Selects a song: its item's background, the bottom buttons and the next-song text.
    void ClickListBG(int songID);
    // A song was bought or unlocked elsewhere: its item and, when selected, the bottom buttons.
    void RefeshList(int songID);
    void SetAuditionState(int songID, int state);
    void UpdateMask(int songID, float value);
    void HideMask(int songID);
    // Every item back to "play".
    void StopAudition();

    // The late-update pause after building (the screen steps it every frame).
    void Step(float seconds);

    AccountListItem* Item(int songID) const;

private:
    void SetBottomButtons(int kind);
    float scrollPause_ = 0;  // s left of the paused late update
};
