#pragma once
// The small dialogs: the quit confirmation, the rising tip, the two coin dialogs (one video
// for 200 coins) and the song information with the artist's links.
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"

namespace eng {
class Button;
class Node;
class Text;
}  // namespace eng

class QuitView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::QuitView; }
    void InitCommponent() override;
};

class QuitViewCtrl : public ViewCtrl<QuitViewCtrl> {
public:
    UIView _UIType() const override { return UIView::QuitView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    // "No": the dialog goes and a paused run resumes.
    void QuitClose();
    // "Yes": the records are written, then the game ends.
    void Quit();
};

class TipsView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::TipsView; }
    void InitCommponent() override;
    eng::Node* Image = nullptr;
    eng::Text* des = nullptr;
    void SetY(float y);
    const std::string& text() const;
};

class TipsViewViewCtrl : public ViewCtrl<TipsViewViewCtrl> {
public:
    static constexpr float kSpeed = 300;  // canvas units per second

    TipsViewViewCtrl();
    bool Playing = false;
    float startPosY = 0, endPosY = 0, nowPosY = 0;
    float speed = kSpeed;

    UIView _UIType() const override { return UIView::TipsView; }
    // Opens the tip rising with str, unless a run is being played; a tip already rising
    // only changes its text.
    void SetDes(const std::string& str);
    // The Share-lane step (also callable by tests).
    void Update(float ms);
    // Takes the tip away at once (the screen under it is going).
    void Dismiss();
    TipsView* view() const { return ViewAs<TipsView>(); }

private:
    int closeTicket_ = 0;
};

// Both coin dialogs: one video pays 200 coins, which fly from the dialog's coin spot.
class CoinsView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::CoinsView; }
    void InitCommponent() override;
    eng::Text* describe = nullptr;
    eng::Node* Icon = nullptr;
    eng::Node* bg = nullptr;
    eng::Vec2 GoldShowPos;
};

class CoinsViewCtrl : public ViewCtrl<CoinsViewCtrl> {
public:
    static constexpr int kCoins = 200;
    UIView _UIType() const override { return UIView::CoinsView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    eng::Vec2 GetRectGoldPos() const;
    // The advertisement paid (ADRewardType::Gold): coins fly, land, are added; the dialog goes.
    void AdsPaid(int coins);
};

class EquipCoinsView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::EquipCoinsView; }
    void InitCommponent() override;
    eng::Text* More = nullptr;
    eng::Text* Ads = nullptr;
    eng::Node* GetBtn = nullptr;
    eng::Node* bg = nullptr;
    eng::Vec2 GoldShowPos;
};

class EquipCoinsViewCtrl : public ViewCtrl<EquipCoinsViewCtrl> {
public:
    UIView _UIType() const override { return UIView::EquipCoinsView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    // Opens it over the store's weapon preview.
    void OpenFrom() override;
    // -1: the general offer; otherwise the shortfall, as a number of videos.
    void ShowDetail(int subCoins);
    eng::Vec2 GetRectGoldPos() const;
    // The advertisement paid (ADRewardType::EquipGold).
    void AdsPaid(int coins);
};

// "Watch <n> videos to unlock !" for a shortfall: one video per 201 coins short, plus one.
std::string VideosToUnlockText(int subCoins);

class SongInforView : public ViewBase {
public:
    static constexpr int kLinks = 6;
    UIView _UIType() const override { return UIView::SongInforView; }
    void InitCommponent() override;
    eng::Text* title = nullptr;
    eng::Text* Author = nullptr;
    eng::Text* Label = nullptr;
    // facebook, Instagram, inTwitter, youtube, soundcloud, spotify.
    eng::Button* links[kLinks] = {};
};

class SongInforViewCtrl : public ViewCtrl<SongInforViewCtrl> {
public:
    UIView _UIType() const override { return UIView::SongInforView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    // For the song last loaded into the song player.
    void OpenFrom() override;
    SongInforView* view() const { return ViewAs<SongInforView>(); }
};

// Only a plain http or https address is handed to the URL opener.
bool IsWebLink(const std::string& url);
