/*
 * Pays a finished run, shows its results and leads the player on to a restart or back to the main
 * menu. The view finds and fills the controls, and its button clicks go out as messages that the
 * controller answers in ProcessEvent. The amounts live in RunPayment, outside both view and
 * controller, so opening, tripling and reopening read the same numbers. RunReady arms the payment,
 * OpenFrom uses that up and fills the screen, and AdsFinsh adds the tripling once per payment. A
 * time event steps the song list and keeps the bottom row above the banner.
 */
#include "screens/Account/AccountsView.h"

#include "gameplay/RunTally.h"

#include <algorithm>
#include <cstdio>

#include "core/AdRewards.h"
#include "core/CommonComs.h"
#include "core/DIYTool.h"
#include "core/LoadMgr.h"
#include "core/TimeMgr.h"
#include "core/TimeTool.h"
#include "data/AccountSongData.h"
#include "data/CsvTables.h"
#include "data/FireBaseMgr.h"
#include "data/LogEventData.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/UIGoldLogic.h"
#include "music/AudioMgr.h"
#include "music/NativeAudioMgr.h"
#include "music/ShotName.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/Grade/GradeView.h"
#include "screens/Main/MainView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/SingIn/SingInView.h"
#include "screens/Song/SongView.h"
#include "screens/common/AdRequests.h"
#include "screens/common/ViewNodes.h"

// Where a step names a screen or service of a later subsystem (the song information dialog,
// the daily sign-in), the call is made there once that subsystem exists.

namespace {

constexpr const char* kScreen = "AccountsView";
// With three stars earned, the pops start at 0, 0.5 and 1 s after ShowStars.
constexpr float kStarStep = 0.5f;  // s between the stars popping in
constexpr float kFireworksSeconds = 10;

// What a run paid, kept apart from the screen (which is rebuilt at every opening) so that a
// run is paid once however often its results open; the next run's readiness arms it again.
class RunPayment : public Singleton<RunPayment> {
public:
    // True from the start, so the first results of a session pay without RunReady having been
    // called.
    bool armed = true;
    // The untripled amount, which stays as it is after tripling. Whoever shows the tripled sum
    // multiplies by three, and storing the product here would multiply it twice.
    int coins = 0;
    int stars = 0;
    bool newRecord = false;
    bool tutorial = false;
    bool tripled = false;
};

// Writes prefix and number into the text, so "+" and 40 give "+40"; a missing control is skipped.
// snprintf returns the length it wanted to write, not what fitted, hence the limit of 31
// characters, and a negative result leaves the old text standing.
void SetNumber(eng::Text* t, const char* prefix, int n) {
    if (!t) return;
    char buf[32];
    const int len = std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
    if (len > 0) t->text.assign(buf, static_cast<std::size_t>(std::min<int>(len, sizeof buf - 1)));
}

// The shared empty string has static lifetime, so the returned reference stays valid even when
// there is no control.
const std::string& TextOf(const eng::Text* t) {
    static const std::string none;
    return t ? t->text : none;
}

// The listener keeps the bare view pointer, so the button must not outlive the view. The buttons
// hooked here come from the view's own tree.
void Hook(eng::Button* b, void (AccountsView::*fn)(), AccountsView* v) {
    if (b) b->onClick.AddListener([v, fn] { (v->*fn)(); });
}

void FlyCoins(eng::Vec2 from, std::function<void()> landed = nullptr) {
    UIGoldLogic::Instance().InitUIGold(from, std::move(landed));
    AudioMgr::Instance().Sound(ShotName::getGold);
}

}  // namespace

// ---- view --------------------------------------------------------------------------------

void AccountsView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    goldText = CompAt<eng::Text>(_ui, kScreen, "OverGold/goldText");
    // starBgs and Stars are filled in step, so one index means the same star in both. An entry may
    // be null where a child lacks the part, which is why ShowStars and starsShown test each one.
    if (eng::Node* star = NodeAt(_ui, kScreen, "Star"))
        for (std::size_t i = 0; i < star->childCount(); ++i) {
            starBgs.push_back(star->child(i)->GetComponent<eng::Image>());
            Stars.push_back(star->child(i)->Find("fg"));
        }
    RewardBtn = CompAt<eng::Button>(_ui, kScreen, "bottom/RewardBtn");
    ReStart = CompAt<eng::Button>(_ui, kScreen, "bottom/ReStart");
    ReStartImage = CompAt<eng::Image>(_ui, kScreen, "bottom/ReStart");
    songName = CompAt<eng::Text>(_ui, kScreen, "spectre");
    AuthorBtn = CompAt<eng::Button>(_ui, kScreen, "AuthorBtn");
    AuthorText = CompAt<eng::Text>(_ui, kScreen, "AuthorBtn/Author");
    goldGroup = NodeAt(_ui, kScreen, "gold");
    gold = CompAt<eng::Text>(_ui, kScreen, "gold/goldText");
    Sorce = CompAt<eng::Text>(_ui, kScreen, "Sorce");
    Tally = CompAt<eng::Text>(_ui, kScreen, "Tally");
    NewRecord = NodeAt(_ui, kScreen, "NewRecord");
    goldBtn = CompAt<eng::Button>(_ui, kScreen, "DoubleBtn");
    turntable = NodeAt(_ui, kScreen, "turntable");
    gift = NodeAt(_ui, kScreen, "gift");
    bottom = NodeAt(_ui, kScreen, "bottom");
    next = NodeAt(_ui, kScreen, "bottom/next");
    // The rest positions are read once, before any lift. FitAboveBanner computes from them each
    // time; starting from the current position would add lift to lift.
    if (auto* rt = eng::RectTransform::Of(bottom)) bottomY_ = rt->anchoredPosition().y;
    if (auto* rt = eng::RectTransform::Of(next)) nextY_ = rt->anchoredPosition().y;
    if (gold) GoldShowPos = DIYTool::GetRectPosToOtherRect(_CanvasRect(), eng::RectTransform::Of(gold->node()));

    Hook(RewardBtn, &AccountsView::RewardClick, this);
    Hook(ReStart, &AccountsView::ReStartClick, this);
    Hook(AuthorBtn, &AccountsView::AuthorClick, this);
    Hook(goldBtn, &AccountsView::GoldClick, this);
    // "turntable" and "gift" have no behaviour on this screen: their handlers stay unbound.

    list = std::make_unique<AccountList>();
    list->Init(_ui);
}

void AccountsView::RewardClick() { MessageSend::Send(Id(AccountMes::RewardClick)); }
void AccountsView::OtherRewardClick() { MessageSend::Send(Id(AccountMes::OtherRewardClick)); }
void AccountsView::TurntableClick() { MessageSend::Send(Id(AccountMes::TurntableClick)); }
void AccountsView::GoldClick() { MessageSend::Send(Id(AccountMes::GoldClick)); }
void AccountsView::GiftClick() { MessageSend::Send(Id(AccountMes::GiftClick)); }
void AccountsView::ReStartClick() { MessageSend::Send(Id(AccountMes::ResetStart)); }
void AccountsView::AuthorClick() { MessageSend::Send(Id(AccountMes::ClickAuthor)); }

void AccountsView::SetWallet(int coins) { SetNumber(goldText, "", coins); }

void AccountsView::SetPaid(int coins) { SetNumber(gold, "+", coins); }

// Fills the first stars in order: with 2 earned out of three, indexes 0 and 1 are shown and index
// 2 is switched off. An earned star is active from the start but scaled to zero until its turn, so
// starsShown gives the final count while the animation still runs.
void AccountsView::ShowStars(int stars) {
    if (RewardBtn) RewardBtn->interactable = true;
    for (std::size_t k = 0; k < Stars.size(); ++k) {
        eng::Node* fg = Stars[k];
        if (!fg) continue;
        const bool earned = static_cast<int>(k) < stars;
        fg->SetActive(earned);
        if (!earned) continue;
        // An animation left from an earlier call would write the same scale as the new one, so it
        // is ended first.
        eng::Tweens::Kill(fg);
        // Each star waits its turn unseen, then pops: 1.1, down to 0.9, settling at 1.
        fg->set_localScale({0, 0, 0});
        eng::Sequence s = eng::Tweens::NewSequence();
        // The star at index 1 waits 0.5 s, jumps to 1.1, shrinks for 0.2 s and grows back for 0.1
        // s, settling 0.8 s after the call.
        s.AppendInterval(kStarStep * static_cast<float>(k));
        s.AppendCallback([fg] { fg->set_localScale({1.1f, 1.1f, 1.1f}); });
        s.Append(eng::Tweens::Scale(fg, 0.9f, 0.2f));
        s.Append(eng::Tweens::Scale(fg, 1.0f, 0.1f));
        s.SetLink(fg);
    }
}

void AccountsView::SetScore(int score) { SetNumber(Sorce, "", score); }

void AccountsView::SetTally(const std::string& text) {
    if (Tally) Tally->text = text;
}

void AccountsView::SetSong(const std::string& title, const std::string& author) {
    if (songName) songName->text = title;
    if (AuthorText) AuthorText->text = author;
}

void AccountsView::SetNewRecord(bool shown) {
    if (NewRecord) NewRecord->SetActive(shown);
}

void AccountsView::HideRestart() {
    if (ReStart) ReStart->node()->SetActive(false);
}

void AccountsView::ShowTripled(int coins) {
    SetPaid(coins);
    // Only x changes; the height from the layout is kept.
    if (auto* rt = eng::RectTransform::Of(goldGroup)) rt->set_anchoredPosition({0, rt->anchoredPosition().y});
    if (goldBtn) goldBtn->node()->SetActive(false);
}

const std::string& AccountsView::paidText() const { return TextOf(gold); }
const std::string& AccountsView::walletText() const { return TextOf(goldText); }

int AccountsView::starsShown() const {
    int n = 0;
    for (const eng::Node* fg : Stars) n += fg && fg->activeSelf() ? 1 : 0;
    return n;
}

bool AccountsView::newRecordShown() const { return NewRecord && NewRecord->activeSelf(); }
bool AccountsView::restartShown() const { return ReStart && ReStart->node()->activeSelf(); }
// Lifts the row just enough for the reward button to clear the banner, and puts it back when the
// height is 0. It runs on every time event, so it must give the same result however often it is
// called.
void AccountsView::FitAboveBanner(float bannerHeight) {
    constexpr float kClearance = 12;  // design pixels between the buttons and the banner
    auto* row = eng::RectTransform::Of(bottom);
    const auto* button = RewardBtn ? eng::RectTransform::Of(RewardBtn->node()) : nullptr;
    const auto* canvas = _CanvasRect();
    if (!row || !button || !canvas) return;
    float lift = 0;
    // With a canvas 1920 high, bottomY_ at -800 and a button 100 high at y 0, the edge is -800 -
    // 50 + 960 = 110. A banner of 150 then needs a lift of 150 + 12 - 110 = 52, while one of 90
    // needs none, as 102 is below 110.
    if (bannerHeight > 0) {
        // How far the buttons' lower edge stands above the screen's, as laid out.
        const float edge =
            bottomY_ + button->anchoredPosition().y - button->rect().height / 2 + canvas->rect().height / 2;
        lift = std::max(0.0f, bannerHeight + kClearance - edge);
    }
    // The same inputs give exactly the same float, so an exact comparison is enough to skip the
    // layout writes while the banner is unchanged.
    if (lift == lift_) return;
    lift_ = lift;
    row->set_anchoredPosition({row->anchoredPosition().x, bottomY_ + lift});
    // "Next: ..." gives up half of it, so that it stays clear of the list above.
    if (auto* text = eng::RectTransform::Of(next))
        text->set_anchoredPosition({text->anchoredPosition().x, nextY_ - lift / 2});
}

bool AccountsView::tripleShown() const { return goldBtn && goldBtn->node()->activeSelf(); }

// ---- controller --------------------------------------------------------------------------

AccountViewCtrl::AccountViewCtrl() {
    // The event goes on for as long as the subscription does, whether or not the screen is open,
    // so Update itself checks for a current controller and a view.
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float ms) { Update(ms); });
}

// Each id here has its case in ProcessEvent; keep the two in step when adding a message. The list
// is static because a reference to it is returned.
const std::vector<MsgId>& AccountViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{
        Id(MainMes::RefeshGold),          Id(AccountMes::ClickAuthor),    Id(AccountMes::RewardClick),
        Id(AccountMes::OtherRewardClick), Id(AccountMes::TurntableClick), Id(AccountMes::GoldClick),
        Id(AccountMes::GiftClick),        Id(AccountMes::ResetStart),     Id(AccountMes::ClickBg)};
    return ids;
}

void AccountViewCtrl::ProcessEvent(MessageBody& message) {
    // Only ClickBg uses the argument, as a song ID. A message without an integer in first place
    // gives 0.
    const int arg = !message.objs.empty() && message.objs[0].isInt() ? message.objs[0].AsInt() : 0;
    switch (message.msgId) {
        case Id(MainMes::RefeshGold):
            if (AccountsView* v = view()) v->SetWallet(UserDataCtrl::Instance().data().goldCount);
            break;
        case Id(AccountMes::ClickAuthor):
            AudioMgr::Instance().BtnSoun();
            SongInforViewCtrl::Instance().OpenFrom();
            break;
        case Id(AccountMes::RewardClick): BackClick(); break;
        case Id(AccountMes::OtherRewardClick):
            GameLogic::Instance().SetState(GameState::Wind);
            AudioMgr::Instance().BtnSoun();
            Ads().UserChoseToWatchAd(ADRewardType::AccountGold,
                                     GameRunData::Instance().FinallyGetGold() + kOtherRewardExtra);
            break;
        case Id(AccountMes::TurntableClick): break;
        case Id(AccountMes::GoldClick): Ads().UserChoseToWatchAd(ADRewardType::AccountGold, 0); break;
        case Id(AccountMes::GiftClick):
            Ads().UserChoseToWatchAd(ADRewardType::Gift, eng::Random::Range(kGiftMin, kGiftMax + 1));
            break;
        case Id(AccountMes::ResetStart): {
            BlockLogic& track = BlockLogic::Instance();
            // The song is copied before the screen goes and the track is prepared anew, so the
            // restart gets the song just played whatever those steps do to lastSongId.
            const int song = track.lastSongId;
            DisposeFrom();
            track.PrepareBlockAndSong(song);
            GameRunViewCtrl::Instance().OpenFrom();
            break;
        }
        case Id(AccountMes::ClickBg):
            if (AccountsView* v = view(); v && v->list) v->list->ClickListBG(arg);
            break;
        default: break;
    }
}

// The run's coins and stars go into the player record, and the record is written before
// anything else happens: a crash after this point loses nothing, one before it pays nothing.
// The tutorial's end is part of the same write, so a tutorial can never pay twice.
void AccountViewCtrl::PalyedSong() {
    RunPayment& paid = RunPayment::Instance();
    // OpenFrom calls this at every opening. Without this test, each reopening would add the coins
    // and stars again.
    if (!paid.armed) {
        eng::Log::Warning("the results of this run were paid already");
        return;
    }
    paid.armed = false;
    paid.tripled = false;
    paid.tutorial = NoviceGuide::IsNoviceGuide();
    const BlockLogic& track = BlockLogic::Instance();
    const GameRunData& run = GameRunData::Instance();
    const int song = track.lastSongId;
    paid.coins = run.FinallyGetGold();
    // A tutorial run counts as 0 stars, which also keeps it out of the expert step and the list of
    // well-finished songs below; its coins are still paid.
    paid.stars = paid.tutorial ? 0 : run.nowstarCount();

    UserDataCtrl& user = UserDataCtrl::Instance();
    user.KeepFreeSong(song);
    user.Reward(paid.coins, paid.stars);
    // Three stars move the song's expert level on by one step at most, since the level is read
    // once. Level 0 becomes 1 after a run in any mode, but 1 becomes 2 only if this run was played
    // in Difficulty; other levels stay.
    if (paid.stars == 3 && user.data().ExpertMd == 1) {
        const int expert = user.GetDifficultyModel(song);
        if (expert == 0)
            user.SetDifficultyModel(song, 1);
        else if (expert == 1 && track.m_DifficultyModel == DifficultyModel::Difficulty)
            user.SetDifficultyModel(song, 2);
    }
    // The answer is kept with the payment, so a reopened screen can still show the mark without
    // submitting the score a second time.
    paid.newRecord = user.SetTopScore(song, run.sorce);
    if (paid.tutorial)
        user.WriteNovice();  // writes the record
    else
        user.WriteData();

    // Two or three stars put the song into the played list, which is saved separately from the
    // player record.
    if (paid.stars > 1) {
        AccountSongDataCtrl& played = AccountSongDataCtrl::Instance();
        played.AddIDFirst(song);
        played.WriteData();
    }
    if (paid.tutorial) SceneDataCtrl::Instance().WriteData();  // the tutorial's scene
}

void AccountViewCtrl::OpenFrom() {
    // Must be read before PalyedSong, which clears it. The coin flight and the logging below
    // depend on knowing whether this opening is the one that paid.
    const bool paying = RunPayment::Instance().armed;
    PalyedSong();
    const RunPayment& paid = RunPayment::Instance();
    tutorialRun_ = paid.tutorial;

    ViewCtrl::OpenFrom();
    GameLogic::Instance().SetState(GameState::Account);
    AccountsView* v = view();
    // The run is over: what it freed goes back once the results have settled (their pictures
    // drawn, the coins landed).
    const bool flying = v && paying && paid.coins > 0;
    // Without a view or coins to fly there is no landing to wait for, so the memory goes back at
    // once. Otherwise the landing callback at the end does it, and the two cases exclude each
    // other.
    if (!flying) eng::Device::ReturnFreeMemory();
    if (!v) return;
    // The wallet is read after the payment, so it already includes the coins. A reopened screen
    // after tripling shows three times the amount: 40 paid gives "+120".
    v->SetPaid(paid.tripled ? 3 * paid.coins : paid.coins);
    v->SetWallet(UserDataCtrl::Instance().data().goldCount);
    v->ShowStars(paid.stars);
    if (paid.stars >= 1) AudioMgr::Instance().Sound(ShotName::overWin);
    v->SetScore(GameRunData::Instance().sorce);
    v->SetTally(RunTally::Current().text());
    const SongList* row = SongListMgr::Instance().GetSong(NativeAudioMgr::Instance().SongID);
    v->SetSong(row ? row->name : std::string(), row ? row->author : std::string());

    GameRunViewCtrl::Instance().CloseFrom();
    EffectMgr& effects = EffectMgr::Instance();
    effects.PlayEffect(EffectType::KX_UIEffect_Fireworks_001, EffectDimensionality::_3D, {25, -1.02f, 7.83f}, {0, 0, 0},
                       kFireworksSeconds, true, false, false);
    effects.PlayEffect(EffectType::KX_UIEffect_Fireworks_002, EffectDimensionality::_3D, {25, 0, 13.41f}, {0, 0, 0},
                       kFireworksSeconds, true, false, false);
    Ads().WatchBanner();
    PlayerLogic::Instance().HideBullet();
    // Counted with the payment: a second opening of the same run's results is not a second run.
    if (paying) LogResults(paid.stars);

    if (tutorialRun_) v->HideRestart();
    v->SetNewRecord(paid.newRecord);
    // The tripling belongs to the run, so a newly built view needs its button taken away again.
    if (paid.tripled) v->ShowTripled(3 * paid.coins);
    // The coins fly only with the payment itself; a second opening shows what was paid.
    if (flying) FlyCoins(v->GoldShowPos, [] { eng::Device::ReturnFreeMemory(); });
}

// Three stars are logged as a success and anything less as a failure. The named events that follow
// are sent on the first day only; with two stars the second one ends in "Check2Stars".
void AccountViewCtrl::LogResults(int stars) {
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    const int song = BlockLogic::Instance().lastSongId;
    log.AccountEvent();
    if (stars == 3) {
        log.SuccessEvent(song);
        PlayerLogic::Instance().BulletEndLog();
    } else {
        log.FailLogEvent(song);
    }
    if (!log.IsFirstDay()) return;
    const std::string plays = MathTools::KeepThree(log.Data().playCount);
    FireBaseMgr::Instance().LoginEvent("Lose_" + plays + "EnterCheck");
    FireBaseMgr::Instance().LoginEvent("Lose_" + plays + "Check" + std::to_string(stars) + "Stars");
}

void AccountViewCtrl::DisposeFrom() {
    // Without a view there is nothing to close, so a call from RunReady with the screen already
    // gone neither hides a banner nor logs a departure.
    if (!view()) return;
    EffectMgr& effects = EffectMgr::Instance();
    effects.HideEffect(EffectType::KX_UIEffect_Fireworks_001);
    effects.HideEffect(EffectType::KX_UIEffect_Fireworks_002);
    ViewCtrl::DisposeFrom();
    Ads().HideBanner();
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    if (log.IsFirstDay())
        FireBaseMgr::Instance().LoginEvent("Lose_" + MathTools::KeepThree(log.Data().playCount) + "LeaveCheck");
}

// The run's coins were paid once by PalyedSong, so only twice the amount is added: with 40 paid,
// 80 more make the 120 shown. The flag is set before the reward, and a second call for the same
// run ends at the warning.
void AccountViewCtrl::AdsFinsh() {
    RunPayment& paid = RunPayment::Instance();
    if (paid.tripled) {
        eng::Log::Warning("the coins of this run were tripled already");
        return;
    }
    paid.tripled = true;
    const int coins = paid.coins;
    UserDataCtrl& user = UserDataCtrl::Instance();
    // The stars were counted with the first payment, hence the 0.
    user.Reward(2 * coins, 0);
    user.WriteData();
    if (AccountsView* v = view()) {
        v->ShowTripled(3 * coins);
        if (coins > 0) FlyCoins(v->GoldShowPos);
    }
}

void AccountViewCtrl::BackClick() {
    AudioMgr::Instance().BtnSoun();
    const int plays = BlockLogic::Instance().playCount;
    // Play counts 2, 4 and 6 ask for an interstitial; 1, 3 and 0 go straight to the menu. If
    // WatchInterstitial returns false, the player goes on to the menu without waiting.
    if (plays != 0 && plays % 2 == 0 && Ads().WatchInterstitial(InterstitialRewardType::MainWnd))
        return;  // BackMain follows when the interstitial closes
    BackMain();
}

void AccountViewCtrl::BackMain() {
    // Copied first so that the choice below does not depend on what closing the screen does to the
    // controller. After a tutorial the sign-in opens and the rate prompt is not considered, so the
    // two never open together here.
    const bool tutorial = tutorialRun_;
    DisposeFrom();
    if (tutorial) {
        SingInViewCtrl::Instance().OpenFrom();
    } else if (GradeViewCtrl::ShouldAsk()) {
        GradeViewCtrl::Instance().OpenFrom();
    }
    MainViewCtrl::Instance().OpenFrom();
    GameRunViewCtrl::Instance().CloseFrom();
    SongViewCtrl::Instance().OpenFrom();
    PlayerLogic::Instance().ResesTouchState();
}

// This and the forwarding calls below do nothing while the results screen or its list does not
// exist, so callers need not check whether it is open.
void AccountViewCtrl::RefeshList(int songID) {
    if (AccountsView* v = view(); v && v->list) v->list->RefeshList(songID);
}

void AccountViewCtrl::HideMask(int songID) {
    if (AccountsView* v = view(); v && v->list) v->list->HideMask(songID);
}

void AccountViewCtrl::UpdateMask(int songID, float value) {
    if (AccountsView* v = view(); v && v->list) v->list->UpdateMask(songID, value);
}

void AccountViewCtrl::StopAudition() {
    if (AccountsView* v = view(); v && v->list) v->list->StopAudition();
}

void AccountViewCtrl::SetAuditionState(int songID, int state) {
    if (AccountsView* v = view(); v && v->list) v->list->SetAuditionState(songID, state);
}

// Without a view this gives a default position, so a coin flight can still be started after the
// screen has gone.
eng::Vec2 AccountViewCtrl::GetRectGoldPos() const {
    const AccountsView* v = view();
    return v ? v->GoldShowPos : eng::Vec2{};
}

void AccountViewCtrl::SetResetStartImage(const std::string& spriteName) {
    if (AccountsView* v = view(); v && v->ReStartImage)
        v->ReStartImage->sprite = AtlasMgr::GetAccountSprite(spriteName);
}

void AccountViewCtrl::RunReady() {
    // InstanceOrNull keeps this from creating a controller merely to close it. The payment is
    // armed even if the results were never opened.
    if (AccountViewCtrl* c = InstanceOrNull()) c->DisposeFrom();
    RunPayment::Instance().armed = true;
}

int AccountViewCtrl::coins() const { return RunPayment::Instance().coins; }
int AccountViewCtrl::stars() const { return RunPayment::Instance().stars; }
bool AccountViewCtrl::newRecord() const { return RunPayment::Instance().newRecord; }
bool AccountViewCtrl::tripled() const { return RunPayment::Instance().tripled; }

void AccountViewCtrl::Update(float ms) {
    // A controller that is no longer the current one ignores its time events.
    if (InstanceOrNull() != this) return;
    AccountsView* v = view();
    if (!v) return;
    // The time event counts in milliseconds and the list in seconds: 16 ms becomes 0.016.
    if (v->list) v->list->Step(ms / 1000.0f);
    // The banner loads after the screen opens, and may go again.
    v->FitAboveBanner(Ads().BannerHeight());
}

void AccountViewCtrl::RegisterAdRewards() {
    // The amount handed over is ignored, because this reward depends on the coins stored for the
    // run.
    AdRewards::Register(ADRewardType::AccountGold, [](int) { AccountViewCtrl::Instance().AdsFinsh(); });
    // The coins fly from the results' counter; the amount is read when they land.
    const AdRewards::Payer flight = [](int) {
        UIGoldLogic::Instance().InitUIGold(AccountViewCtrl::Instance().GetRectGoldPos(), [] {
            UserDataCtrl::Instance().AddGold(AdRewards::PendingCount());
            AccountViewCtrl::Instance().AdsFinsh();
        });
    };
    AdRewards::Register(ADRewardType::Turntable, flight);
    AdRewards::Register(ADRewardType::Gift, flight);
}
