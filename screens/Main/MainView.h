#pragma once
// The main menu: the coin total and four buttons on the top bar (coin shop, gift, daily
// sign-in, settings) and two tabs on the bottom bar (Music: the song list; Equip: the store).
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"

namespace eng {
class Button;
class Image;
class Node;
class Text;
}  // namespace eng

// Which page of the main menu is active; only written and compared.
enum class MainSwitch { None = 0, Music = 1, Equip = 2, Store = 3, Scene = 4, Setting = 5 };

class MainView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::MainView; }
    void InitCommponent() override;

    eng::Button* SettingBtn = nullptr;
    eng::Button* addGoldBtn = nullptr;
    eng::Button* gifBtn = nullptr;
    eng::Button* singIn = nullptr;
    eng::Image* singInImage = nullptr;  // the sign-in button's picture
    eng::Text* goldText = nullptr;
    eng::Node* goldIcon = nullptr;
    eng::Text* giftText = nullptr;
    int giftNumber = 5;

    eng::Button* MusicBtn = nullptr;
    eng::Image* MusicBG = nullptr;
    eng::Image* darkMusic = nullptr;
    eng::Image* MusicIcon = nullptr;
    eng::Button* EquipBtn = nullptr;
    eng::Image* EquipBG = nullptr;
    eng::Image* darkEquip = nullptr;
    eng::Image* EquipIcon = nullptr;

    // Each button sends its message with an empty payload.
    void SettingClick();
    void SingInClick();
    void AddGold();
    void GiftBtn();
    void MusicClick();
    void EquipClick();
    void StoreClick();
    void MusicEnable();
    void EquipEnable();
    void StoreEnable();
    void SetGoldText(int _value);
    // One gift fewer; the button goes when none is left (until the next launch).
    void UpdateTitle();
    // The coin icon in the screen canvas's local coordinates.
    eng::Vec2 GoldRectPos() const;
};

class MainViewCtrl : public ViewCtrl<MainViewCtrl> {
public:
    // Registers the advertisement rewards this owner pays.
    static void RegisterAdRewards();
    bool firstOpen = true;
    bool firstClick = true;  // the first Music selection makes no click sound
    MainSwitch mainSwitch = MainSwitch::None;
    bool Play = false;  // false while the Equip tab is being entered (read by the store)

    UIView _UIType() const override { return UIView::MainView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    void OpenFrom() override;
    // Closes the main screen, then the song list and the store.
    void CloseFrom() override;
    // The gift advertisement paid: the coins, and one gift fewer.
    void UpdateTitle(int goldCount);
    void SetMianSwitch(MainSwitch _switch) { mainSwitch = _switch; }
    // The settings screen closed: the tabs show Music, nothing is sent.
    void SettingBack();
    // Where flying coins land; stored half a second after the menu opens.
    eng::Vec2 GoldRectPos() const { return goldRectPos_; }

private:
    MainView* view() const { return ViewAs<MainView>(); }
    void RefeshGold();
    eng::Vec2 goldRectPos_{-230, 700};  // the counter's place in the template, until measured
    int opened_ = 0;
};
