#pragma once
// The results screen: pays the run's coins and stars into the player record, shows the stars,
// score, song and a new best, offers to triple the coins for an advertisement, to restart the
// song, and three songs to play next. Leaving it returns to the main menu, sometimes through
// an interstitial advertisement and the rate prompt.
#include <memory>
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"
#include "screens/Account/AccountList.h"

namespace eng {
class Button;
class Image;
class Node;
class Text;
}  // namespace eng

class AccountsView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::AccountsView; }
    void InitCommponent() override;

    eng::Text* goldText = nullptr;     // "OverGold/goldText": the wallet
    std::vector<eng::Image*> starBgs;  // "Star"'s children: the empty stars
    std::vector<eng::Node*> Stars;     // each one's "fg": the filled stars
    eng::Button* RewardBtn = nullptr;
    eng::Button* ReStart = nullptr;
    eng::Image* ReStartImage = nullptr;
    eng::Text* songName = nullptr;  // "spectre"
    eng::Button* AuthorBtn = nullptr;
    eng::Text* AuthorText = nullptr;
    eng::Text* gold = nullptr;       // "gold/goldText": "+" and the coins paid
    eng::Node* goldGroup = nullptr;  // "gold"
    eng::Text* Sorce = nullptr;
    eng::Text* Tally = nullptr;  // under the score: how the run went
    eng::Node* NewRecord = nullptr;
    eng::Button* goldBtn = nullptr;  // "DoubleBtn"
    eng::Node* turntable = nullptr;
    eng::Node* gift = nullptr;
    eng::Node* bottom = nullptr;  // the row of Collect, Play and restart, with "Next: ..."
    eng::Node* next = nullptr;    // "bottom/next"
    eng::Vec2 GoldShowPos{};      // where coins fly from, in the canvas's coordinates
    std::unique_ptr<AccountList> list;

    // Each sends its AccountMes.
    void RewardClick();
    void OtherRewardClick();
    void TurntableClick();
    void GoldClick();
    void GiftClick();
    void ReStartClick();
    void AuthorClick();

    void SetWallet(int coins);
    void SetPaid(int coins);
    // Filled stars pop in one after another; the rest show empty.
    void ShowStars(int stars);
    void SetScore(int score);
    void SetTally(const std::string& text);
    void SetSong(const std::string& title, const std::string& author);
    void SetNewRecord(bool shown);
    void HideRestart();
    // After tripling: the paid text moved to x = 0 and the button gone.
    void ShowTripled(int coins);
    // The bottom row stands clear of a banner of that height (design pixels; 0: as laid out).
    void FitAboveBanner(float bannerHeight);

    // What the screen shows, for dumps and tests.
    const std::string& paidText() const;
    const std::string& walletText() const;
    int starsShown() const;
    bool newRecordShown() const;
    bool restartShown() const;
    bool tripleShown() const;
    float bottomLift() const { return lift_; }

private:
    float bottomY_ = 0, nextY_ = 0, lift_ = 0;
};

class AccountViewCtrl : public ViewCtrl<AccountViewCtrl> {
public:
    // Registers the advertisement rewards this owner pays.
    static void RegisterAdRewards();
    static constexpr int kOtherRewardExtra = 350;  // logged with the other-reward request
    static constexpr int kGiftMin = 150, kGiftMax = 250;

    AccountViewCtrl();

    UIView _UIType() const override { return UIView::AccountsView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    // Pays the run (once per run, however often the screen opens) and fills the screen.
    void OpenFrom() override;
    void DisposeFrom() override;
    // An AccountGold (or gift) advertisement paid: the coins tripled, once.
    void AdsFinsh();
    void BackClick();
    // Back to the main menu (after the interstitial when one was shown).
    void BackMain();
    void RefeshList(int songID);
    void HideMask(int songID);
    void UpdateMask(int songID, float value);
    void StopAudition();
    void SetAuditionState(int songID, int state);
    eng::Vec2 GetRectGoldPos() const;
    void SetResetStartImage(const std::string& spriteName);

    // The next run is ready: the results screen goes and the next opening pays again.
    static void RunReady();

    // What the run paid (FinallyGetGold), its stars and whether it set a best score.
    int coins() const;
    int stars() const;
    bool newRecord() const;
    bool tripled() const;

    AccountsView* view() const { return ViewAs<AccountsView>(); }

private:
    void PalyedSong();
    // The results events of a run, sent with its payment.
    void LogResults(int stars);
    void Update(float ms);
    bool tutorialRun_ = false;  // this screen closes the tutorial run
};
