/*
 * Runs the main menu: the top bar with coins, gift, sign-in and settings, and the tabs at the
 * bottom. The view finds its widgets, switches the look of the tabs and sends a MainMes message
 * for each tap; the controller answers by opening and closing the other screens. mainSwitch
 * remembers the current tab and decides which coin window the coin button opens. Coins from the
 * gift take a longer way: an ad is requested, its registered reward starts the coin flight, and
 * the landing adds the gold and uses up one gift.
 */
#include "screens/Main/MainView.h"

#include <cstdio>

#include "core/AdRewards.h"
#include "core/DIYTool.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/UIGoldLogic.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"
#include "screens/Equip/EquipView.h"
#include "screens/Main/MainBGViewCtrl.h"
#include "screens/Setting/SettingView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/SingIn/SingInView.h"
#include "screens/Song/SongView.h"
#include "screens/common/AdRequests.h"

namespace {
// A null root, a missing node and a missing component all give null without a log entry, so each
// result is tested before use.
template <class T>
T* Child(eng::Node* root, const char* path) {
    eng::Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<T>() : nullptr;
}

void Show(eng::Component* c, bool on) {
    if (c) c->set_enabled(on);
}

// The highlight's tap animation: fade in from `alpha`, grow from 0.8.
void Flash(eng::Image* highlight, float alpha) {
    if (!highlight) return;
    // The fade runs on the image and the scaling on its node, so both must be stopped; a quick
    // second tap would otherwise leave old and new tweens writing the same values.
    eng::Tweens::Kill(highlight);
    eng::Tweens::Kill(highlight->node());
    highlight->color = {1, 1, 1, alpha};
    eng::Tweens::Fade(highlight, 1, 0.3f);
    highlight->node()->set_localScale({0.8f, 0.8f, 0.8f});
    eng::Tweens::Scale(highlight->node(), 1, 0.1f);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// MainView

void MainView::InitCommponent() {
    addGoldBtn = Child<eng::Button>(_ui, "Top/Gold");
    goldText = Child<eng::Text>(_ui, "Top/Gold/Text");
    goldIcon = _ui->Find("Top/Gold/Icon");
    gifBtn = Child<eng::Button>(_ui, "Top/Gift");
    giftText = Child<eng::Text>(_ui, "Top/Gift/Count/Text");
    singIn = Child<eng::Button>(_ui, "Top/SigInBtn");
    // Sits on the same node as the singIn button; the tabs switch this picture on and off.
    singInImage = Child<eng::Image>(_ui, "Top/SigInBtn");
    SettingBtn = Child<eng::Button>(_ui, "Top/Setting");
    MusicBtn = Child<eng::Button>(_ui, "Bottom/Music");
    MusicBG = Child<eng::Image>(_ui, "Bottom/Music/BG");
    darkMusic = Child<eng::Image>(_ui, "Bottom/Music/Dark");
    MusicIcon = Child<eng::Image>(_ui, "Bottom/Music/Icon");
    EquipBtn = Child<eng::Button>(_ui, "Bottom/Equip");
    EquipBG = Child<eng::Image>(_ui, "Bottom/Equip/BG");
    darkEquip = Child<eng::Image>(_ui, "Bottom/Equip/Dark");
    EquipIcon = Child<eng::Image>(_ui, "Bottom/Equip/Icon");
    if (addGoldBtn) addGoldBtn->onClick.AddListener([this] { AddGold(); });
    if (gifBtn) gifBtn->onClick.AddListener([this] { GiftBtn(); });
    if (singIn) singIn->onClick.AddListener([this] { SingInClick(); });
    if (SettingBtn) SettingBtn->onClick.AddListener([this] { SettingClick(); });
    if (MusicBtn) MusicBtn->onClick.AddListener([this] { MusicClick(); });
    if (EquipBtn) EquipBtn->onClick.AddListener([this] { EquipClick(); });
    if (giftText) giftText->text = std::to_string(giftNumber);
    // AppSet::IsInfinityDisplay is never set, so the top bar needs no adapting.
    MusicClick();
}

// These four only pass the tap on; the controller plays the click sound and does the work.
void MainView::SettingClick() { MessageSend::Send(MainMes::SettingClick); }
void MainView::SingInClick() { MessageSend::Send(MainMes::SingInClick); }
void MainView::AddGold() { MessageSend::Send(MainMes::AddGoldClick); }
void MainView::GiftBtn() { MessageSend::Send(MainMes::GiftClick); }

// Also called at the end of InitCommponent(), which makes the song list the starting tab.
void MainView::MusicClick() {
    MusicEnable();
    MessageSend::Send(MainMes::MusicClick);
    Flash(MusicBG, 0.4f);
}

void MainView::EquipClick() {
    EquipEnable();
    Flash(EquipBG, 0.5f);
    MessageSend::Send(MainMes::EquipClick);
}

void MainView::StoreClick() {
    StoreEnable();
    MessageSend::Send(MainMes::StoreClick);
}

void MainView::MusicEnable() {
    // The current tab's button stops taking touches, so its list cannot be opened again on top of
    // itself; the other one becomes free.
    if (MusicBtn) MusicBtn->interactable = false;
    if (EquipBtn) EquipBtn->interactable = true;
    Show(MusicBG, true);
    Show(MusicIcon, true);
    Show(EquipBG, false);
    Show(EquipIcon, false);
    Show(singInImage, true);
}

void MainView::EquipEnable() {
    if (MusicBtn) MusicBtn->interactable = true;
    if (EquipBtn) EquipBtn->interactable = false;
    Show(MusicBG, false);
    Show(MusicIcon, false);
    Show(EquipBG, true);
    Show(EquipIcon, true);
    // The sign-in picture belongs to the song tab and is hidden while the outfits are shown.
    Show(singInImage, false);
}

// Leaves both tabs tappable and neither highlighted, since the store is not one of the two.
void MainView::StoreEnable() {
    if (MusicBtn) MusicBtn->interactable = true;
    if (EquipBtn) EquipBtn->interactable = true;
    for (eng::Image* i : {MusicBG, MusicIcon, EquipBG, EquipIcon}) Show(i, false);
}

void MainView::SetGoldText(int _value) {
    if (!goldText) return;
    // Large enough for any 32-bit value: "-2147483648" takes 11 characters plus the closing zero.
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%d", _value);
    // snprintf returns a negative number on failure, which here gives an empty text instead of a
    // huge length.
    goldText->text.assign(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void MainView::UpdateTitle() {
    // Uses up one gift. Going from 1 to 0 writes "0" and then hides the whole gift button, so no
    // further ad can be asked for from it.
    giftNumber -= 1;
    if (giftText) giftText->text = std::to_string(giftNumber);
    if (giftNumber <= 0 && gifBtn) gifBtn->node()->SetActive(false);
}

eng::Vec2 MainView::GoldRectPos() const {
    return DIYTool::GetRectPosToOtherRect(_CanvasRect(), goldIcon ? eng::RectTransform::Of(goldIcon) : nullptr);
}

// ---------------------------------------------------------------------------------------------
// MainViewCtrl

const std::vector<MsgId>& MainViewCtrl::msgIds() const {
    // Every case in ProcessEvent() has its id here; a new message needs an entry in both places.
    static const std::vector<MsgId> ids{Id(MainMes::SettingClick), Id(MainMes::SingInClick), Id(MainMes::AddGoldClick),
                                        Id(MainMes::RefeshGold),   Id(MainMes::MusicClick),  Id(MainMes::EquipClick),
                                        Id(MainMes::StoreClick),   Id(MainMes::GiftClick)};
    return ids;
}

void MainViewCtrl::ProcessEvent(MessageBody& message) {
    switch (static_cast<MainMes>(message.msgId)) {
        case MainMes::SettingClick:
            AudioMgr::Instance().BtnSoun();
            // Closes the song and outfit lists along with the menu, so nothing of it stays behind
            // the settings.
            CloseFrom();
            SettingViewCtrl::Instance().OpenFrom();
            break;
        case MainMes::SingInClick:
            AudioMgr::Instance().BtnSoun();
            SingInViewCtrl::Instance().OpenFrom();
            break;
        case MainMes::AddGoldClick:
            AudioMgr::Instance().BtnSoun();
            // The outfit tab has its own coin window; the other tabs share the general one. The
            // banner is requested in both cases.
            if (mainSwitch == MainSwitch::Equip) {
                EquipCoinsViewCtrl::Instance().OpenFrom();
                EquipCoinsViewCtrl::Instance().ShowDetail(-1);
            } else {
                CoinsViewCtrl::Instance().OpenFrom();
            }
            Ads().WatchBanner();
            break;
        case MainMes::RefeshGold: RefeshGold(); break;
        case MainMes::MusicClick:
            // The other tab's list is closed first, and only if its controller exists, so that
            // closing never creates it.
            if (EquipViewCtrl::HasInstance()) EquipViewCtrl::Instance().CloseFrom();
            SongViewCtrl::Instance().OpenFrom();
            mainSwitch = MainSwitch::Music;
            // The view sends this message by itself while it is being set up, so the first one
            // passes without a click sound.
            if (!firstClick) AudioMgr::Instance().BtnSoun();
            firstClick = false;
            break;
        case MainMes::EquipClick:
            Play = false;
            if (SongViewCtrl::HasInstance()) SongViewCtrl::Instance().CloseFrom();
            EquipViewCtrl::Instance().OpenFrom();
            // Recorded for AddGoldClick, which picks its window by the current tab.
            mainSwitch = MainSwitch::Equip;
            AudioMgr::Instance().BtnSoun();
            break;
        case MainMes::StoreClick:
            mainSwitch = MainSwitch::Store;
            AudioMgr::Instance().BtnSoun();
            break;
        case MainMes::GiftClick:
            AudioMgr::Instance().BtnSoun();
            // No coins are added here. They come through the reward registered for TitleGold in
            // RegisterAdRewards().
            Ads().UserChoseToWatchAd(ADRewardType::TitleGold, 200);
            break;
        default: break;
    }
}

void MainViewCtrl::RefeshGold() {
    // The figure is read from the user data, so a caller must change the data before asking for a
    // refresh. Without a view nothing happens.
    if (MainView* v = view()) v->SetGoldText(UserDataCtrl::Instance().data().goldCount);
}

void MainViewCtrl::OpenFrom() {
    // Only the first opening sets the pictures, to bg0 and bg1; later ones keep those the song
    // list last selected.
    if (firstOpen) {
        firstOpen = false;
        MainBGViewCtrl::Instance().ChangeSprite(0);
    }
    ViewCtrl::OpenFrom();
    MainBGViewCtrl::Instance().Open();
    RefeshGold();
    // The coin icon's place is read once the layout has settled.
    if (IEnumeratorMgr::Instance)
        IEnumeratorMgr::Instance->InvokeCall(0.5, [n = ++opened_] {
            MainViewCtrl* c = MainViewCtrl::InstanceOrNull();
            // Each opening takes a new number, and a delayed call acts only if its number is still
            // the latest. If the menu opens twice within half a second, the first call holds 1
            // while opened_ is 2, so it does nothing and the second reads the position.
            if (c && c->opened_ == n)
                if (MainView* v = c->view()) c->goldRectPos_ = v->GoldRectPos();
        });
    for (int i = 0; i < 3; ++i) EffectMgr::Instance().HideEffect(EffectType::KX_Effect_GunSpeed_001);
}

void MainViewCtrl::CloseFrom() {
    ViewCtrl::CloseFrom();
    // The lists are views of their own and would stay on screen if only the menu were closed.
    if (SongViewCtrl::HasInstance()) SongViewCtrl::Instance().CloseFrom();
    if (EquipViewCtrl::HasInstance()) EquipViewCtrl::Instance().CloseFrom();
}

void MainViewCtrl::UpdateTitle(int goldCount) {
    // The gold is added even when the view is gone; only the gift count on the button depends on
    // the view.
    UserDataCtrl::Instance().AddGold(goldCount);
    if (MainView* v = view()) v->UpdateTitle();
}

// Restores the look of the song tab and mainSwitch without sending MusicClick, so it opens no list
// itself and plays neither sound nor highlight animation.
void MainViewCtrl::SettingBack() {
    if (MainView* v = view()) v->MusicEnable();
    mainSwitch = MainSwitch::Music;
}

void MainViewCtrl::RegisterAdRewards() {
    // The gift's coins fly from the middle of the screen; the amount is read when they land.
    AdRewards::Register(ADRewardType::TitleGold, [](int) {
        // The gold is credited by the callback at the end of the flight, not when the ad finishes.
        // The controller is looked up at that moment instead of being captured, so the callback
        // holds no pointer that could go stale.
        UIGoldLogic::Instance().InitUIGold({0, 0},
                                           [] { MainViewCtrl::Instance().UpdateTitle(AdRewards::PendingCount()); });
    });
}
