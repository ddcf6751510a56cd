/*
 * Runs the quit question, the rising tip, the two coin offers and the song information. Taps wired
 * in the InitCommponent methods send messages that the controllers handle in ProcessEvent; the
 * artist links are the exception and open their address directly. A coin offer asks for an
 * advertisement and stays open; the payout comes later through AdsPaid, which flies the coins,
 * adds them and then disposes the dialog. The tip has no buttons: SetDes starts it, Update moves
 * it step by step, and a ticket number decides whether a delayed close still applies.
 */
#include "screens/Setting/SmallDialogs.h"

#include "core/AppConstant.h"
#include "core/DIYTool.h"
#include "core/TimeMgr.h"
#include "data/CsvTables.h"
#include "data/DataSave.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/node.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/url_opener.h"
#include "gameplay/GameLogic.h"
#include "gameplay/UIGoldLogic.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"
#include "music/NativeAudioMgr.h"
#include "screens/Equip/EquipView.h"
#include "screens/common/AdRequests.h"
#include "screens/common/ViewNodes.h"

namespace {
// A path without a button adds no listener, so a changed layout leaves that tap without effect
// instead of failing here.
void OnTap(eng::Node* root, const char* screen, const char* path, std::function<void()> f) {
    if (auto* b = view_nodes::CompAt<eng::Button>(root, screen, path)) b->onClick.AddListener(std::move(f));
}

// Gives the node's place in the view's canvas, the form in which GoldShowPos is kept; a null node
// gives the zero vector.
eng::Vec2 PosIn(const ViewBase& v, eng::Node* n) {
    return n ? DIYTool::GetRectPosToOtherRect(v._CanvasRect(), eng::RectTransform::Of(n)) : eng::Vec2{};
}

// The paid coins fly from `from`, are added when they land, then the dialog goes.
template <class Ctrl>
void FlyCoins(eng::Vec2 from, int coins) {
    // The callback holds its own copy of coins, because it may run after this function has
    // returned.
    UIGoldLogic::Instance().InitUIGold(from, [coins] {
        UserDataCtrl::Instance().AddGold(coins);
        // The gold is added before this lookup, so it counts even if the dialog's controller is
        // gone when the coins land.
        if (Ctrl* c = Ctrl::InstanceOrNull()) c->DisposeFrom();
    });
}
}  // namespace

// ---- quit ----------------------------------------------------------------------------------

void QuitView::InitCommponent() {
    OnTap(_ui, "QuitView", "Yes", [] { MessageSend::Send(QuitMes::Quit); });
    OnTap(_ui, "QuitView", "No", [] { MessageSend::Send(QuitMes::QuitClose); });
}

const std::vector<MsgId>& QuitViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(QuitMes::QuitClose), Id(QuitMes::Quit)};
    return ids;
}

void QuitViewCtrl::ProcessEvent(MessageBody& message) {
    if (message.msgId == Id(QuitMes::QuitClose))
        QuitClose();
    else if (message.msgId == Id(QuitMes::Quit))
        Quit();
}

void QuitViewCtrl::QuitClose() {
    AudioMgr::Instance().BtnSoun();
    DisposeFrom();
    // GameLogic hears of the refusal last, once the dialog has been disposed.
    GameLogic::Instance().QuitNO();
}

void QuitViewCtrl::Quit() {
    DataSave::Quit();
    DisposeFrom();
    eng::Log::Info("quit: the records are written; the game ends");
    eng::FrameLoop::Get().RequestQuit();
}

// ---- tip -----------------------------------------------------------------------------------

void TipsView::InitCommponent() {
    Image = view_nodes::NodeAt(_ui, "TipsView", "Image");
    des = view_nodes::CompAt<eng::Text>(_ui, "TipsView", "Image/des");
}

void TipsView::SetY(float y) {
    // Only the height changes; x is read back from the node so that the horizontal place is kept.
    if (auto* rt = Image ? eng::RectTransform::Of(Image) : nullptr)
        rt->set_anchoredPosition({rt->anchoredPosition().x, y});
}

const std::string& TipsView::text() const {
    // A static empty string gives the returned reference something that outlives the call when
    // there is no label.
    static const std::string none;
    return des ? des->text : none;
}

TipsViewViewCtrl::TipsViewViewCtrl() {
    // Both heights are taken at construction. A screen height of 1200 gives 400 and 600, so at 300
    // units per second the tip rises for about 0.67 s.
    startPosY = AppConstant::ScreenHeight() / 3.0f;
    endPosY = AppConstant::ScreenHeight() * 0.5f;
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [](int, float ms) {
            // The step looks the controller up each time instead of holding a pointer, so it does
            // nothing when there is none.
            if (TipsViewViewCtrl* c = TipsViewViewCtrl::InstanceOrNull()) c->Update(ms);
        });
}

// During a run no tip is opened or restarted, yet the text is still written if a view exists. A
// tip that has arrived and waits for its close no longer counts as playing, so a new text opens it
// again from startPosY.
void TipsViewViewCtrl::SetDes(const std::string& str) {
    const bool playing = GameLogic::HasInstance() && GameLogic::Instance().State() == GameState::BlockRun;
    if (!playing && !Playing) {
        OpenFrom();
        nowPosY = startPosY;
        if (TipsView* v = view()) v->SetY(nowPosY);
        Playing = true;
        // Outdates a close still waiting from the previous tip: if that close holds ticket 1 and
        // the counter is now 2, it leaves the new tip open.
        ++closeTicket_;
    }
    if (TipsView* v = view(); v && v->des) v->des->text = str;
}

void TipsViewViewCtrl::Dismiss() {
    // Keeps Update from moving the tip or scheduling another close after this one.
    Playing = false;
    ++closeTicket_;  // a close already waiting has nothing left to do
    CloseFrom();
}

void TipsViewViewCtrl::Update(float ms) {
    if (!Playing) return;
    // A 16 ms step at speed 300 adds 16 * 0.001 * 300 = 4.8 units.
    nowPosY += ms * 0.001f * speed;
    if (TipsView* v = view()) v->SetY(nowPosY);
    if (nowPosY < endPosY) return;
    // Cleared before the close is scheduled, so later steps return at the top and one arrival
    // schedules one close.
    Playing = false;
    const int ticket = closeTicket_;
    auto close = [ticket] {
        TipsViewViewCtrl* c = TipsViewViewCtrl::InstanceOrNull();
        if (c && c->closeTicket_ == ticket && !c->Playing) c->CloseFrom();
    };
    // With the IEnumeratorMgr the close is put off, which is why it checks its ticket; without it
    // the tip closes in this same step.
    if (IEnumeratorMgr::Instance)
        IEnumeratorMgr::Instance->InvokeCall(0.5, close);
    else
        close();
}

// ---- coin dialogs --------------------------------------------------------------------------

void CoinsView::InitCommponent() {
    using view_nodes::NodeAt;
    bg = NodeAt(_ui, "CoinsView", "bg");
    describe = view_nodes::CompAt<eng::Text>(_ui, "CoinsView", "bg/Text");
    Icon = NodeAt(_ui, "CoinsView", "bg/Icon");
    // Measured here and stored; AdsPaid later starts the coin flight from this place.
    GoldShowPos = PosIn(*this, Icon);
    OnTap(_ui, "CoinsView", "bg/Get",
          [] { MessageSend::Send(CoinsMes::GetCoins, {MessageValue::Int(CoinsViewCtrl::kCoins)}); });
    OnTap(_ui, "CoinsView", "bg/Close", [] { MessageSend::Send(CoinsMes::CoinClose); });
}

const std::vector<MsgId>& CoinsViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(CoinsMes::GetCoins), Id(CoinsMes::CoinClose)};
    return ids;
}

// Asking for the advertisement leaves the dialog open, since FlyCoins disposes it after the
// payout. Any message other than GetCoins closes it now. A GetCoins without a value asks for
// kCoins.
void CoinsViewCtrl::ProcessEvent(MessageBody& message) {
    AudioMgr::Instance().BtnSoun();
    Ads().HideBanner();
    if (message.msgId == Id(CoinsMes::GetCoins))
        Ads().UserChoseToWatchAd(ADRewardType::Gold, message.objs.empty() ? kCoins : message.objs[0].AsInt());
    else
        DisposeFrom();
}

eng::Vec2 CoinsViewCtrl::GetRectGoldPos() const {
    const auto* v = ViewAs<CoinsView>();
    return v ? v->GoldShowPos : eng::Vec2{};
}

void CoinsViewCtrl::AdsPaid(int coins) { FlyCoins<CoinsViewCtrl>(GetRectGoldPos(), coins); }

void EquipCoinsView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    bg = NodeAt(_ui, "EquipCoinsView", "bg");
    More = CompAt<eng::Text>(_ui, "EquipCoinsView", "bg/Image/More");
    Ads = CompAt<eng::Text>(_ui, "EquipCoinsView", "bg/Detail/Ads");
    GetBtn = NodeAt(_ui, "EquipCoinsView", "Get");
    // The coins of this dialog start at its Get button, not at an icon as in CoinsView.
    GoldShowPos = PosIn(*this, GetBtn);
    OnTap(_ui, "EquipCoinsView", "Get",
          [] { MessageSend::Send(EquipCoinsMes::EquipGetCoins, {MessageValue::Int(CoinsViewCtrl::kCoins)}); });
    OnTap(_ui, "EquipCoinsView", "bg/Close", [] { MessageSend::Send(EquipCoinsMes::EquipCoinClose); });
}

std::string VideosToUnlockText(int subCoins) {
    // The division drops the remainder: a shortfall of 200 gives 200 / 201 + 1 = 1, and 201 gives
    // 2.
    return "Watch <size=44><color=#ffef66>" + std::to_string(subCoins / 201 + 1) + "</color></size> videos to unlock !";
}

const std::vector<MsgId>& EquipCoinsViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(EquipCoinsMes::EquipGetCoins), Id(EquipCoinsMes::EquipCoinClose)};
    return ids;
}

// Follows the same flow as CoinsViewCtrl, but asks with its own reward type, which keeps the two
// dialogs' payouts apart.
void EquipCoinsViewCtrl::ProcessEvent(MessageBody& message) {
    AudioMgr::Instance().BtnSoun();
    Ads().HideBanner();
    if (message.msgId == Id(EquipCoinsMes::EquipGetCoins))
        Ads().UserChoseToWatchAd(ADRewardType::EquipGold,
                                 message.objs.empty() ? CoinsViewCtrl::kCoins : message.objs[0].AsInt());
    else
        DisposeFrom();
}

void EquipCoinsViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    auto* v = ViewAs<EquipCoinsView>();
    // Without the store's controller there is no preview to line up with, and the dialog stays
    // where it is.
    if (!v || !v->_ui || !EquipViewCtrl::HasInstance()) return;
    // The dialog's canvas moves over the weapon preview.
    if (auto* rt = eng::RectTransform::Of(v->_ui)) {
        const eng::Vec2 at = EquipViewCtrl::Instance().GetShowEquipRectPos();
        // x is set to 0 and y to a quarter of the preview's: a preview at y = 200 puts the dialog
        // at 50.
        rt->set_anchoredPosition({0, at.y * 0.25f});
    }
}

void EquipCoinsViewCtrl::ShowDetail(int subCoins) {
    auto* v = ViewAs<EquipCoinsView>();
    if (!v) return;
    // The general offer sets both texts; a shortfall rewrites Ads and leaves More as it is.
    if (subCoins == -1) {
        if (v->More) v->More->text = "More coins";
        if (v->Ads) v->Ads->text = "Get coins to unlock more skins";
    } else if (v->Ads) {
        v->Ads->text = VideosToUnlockText(subCoins);
    }
}

eng::Vec2 EquipCoinsViewCtrl::GetRectGoldPos() const {
    const auto* v = ViewAs<EquipCoinsView>();
    return v ? v->GoldShowPos : eng::Vec2{};
}

void EquipCoinsViewCtrl::AdsPaid(int coins) { FlyCoins<EquipCoinsViewCtrl>(GetRectGoldPos(), coins); }

// ---- song information ----------------------------------------------------------------------

bool IsWebLink(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0 && url.size() > std::char_traits<char>::length(p); };
    if (!starts("https://") && !starts("http://")) return false;
    // No spaces or control characters: the address goes to the system's opener as it is.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    // Bytes above 0x7f get through: c is unsigned, so they do not turn negative and fall under the
    // space test.
    return true;
}

void SongInforView::InitCommponent() {
    using view_nodes::CompAt;
    title = CompAt<eng::Text>(_ui, "SongInforView", "SongInformation/title");
    Author = CompAt<eng::Text>(_ui, "SongInforView", "SongInformation/Author");
    Label = CompAt<eng::Text>(_ui, "SongInforView", "SongInformation/Label");
    // The order has to match the columns array in SongInforViewCtrl::OpenFrom, because names and
    // addresses are paired by index.
    static const char* const names[kLinks] = {"facebook", "Instagram", "inTwitter", "youtube", "soundcloud", "spotify"};
    for (int i = 0; i < kLinks; ++i)
        links[i] = CompAt<eng::Button>(_ui, "SongInforView", std::string("SongInformation/WebSite/") + names[i]);
    OnTap(_ui, "SongInforView", "SongInformation/exit", [] { MessageSend::Send(SongInforMes::SongInforCloseClick); });
}

const std::vector<MsgId>& SongInforViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(SongInforMes::SongInforCloseClick)};
    return ids;
}

void SongInforViewCtrl::ProcessEvent(MessageBody& message) {
    if (message.msgId != Id(SongInforMes::SongInforCloseClick)) return;
    AudioMgr::Instance().BtnSoun();
    DisposeFrom();
}

void SongInforViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    SongInforView* v = view();
    // Without a song player the id falls back to 0. An id with no table row leaves the texts and
    // links as they were.
    const int id = NativeAudioMgr::HasInstance() ? NativeAudioMgr::Instance().SongID : 0;
    const SongList* song = SongListMgr::Instance().GetSingleData(id);
    if (!v || !song) return;
    if (v->Author) v->Author->text = "Author: " + song->name;
    if (v->Label) v->Label->text = "Label: " + song->manufacturer;
    const std::string columns[SongInforView::kLinks] = {song->inFacebook, song->inInstagram,  song->inTwitter,
                                                        song->inYoutube,  song->inSoundcloud, song->inSpotify};
    for (int i = 0; i < SongInforView::kLinks; ++i) {
        eng::Button* b = v->links[i];
        if (!b) continue;
        // Only an http(s) address opens; anything else (empty, another scheme) hides the button.
        const std::string url = columns[i];
        const bool shown = IsWebLink(url);
        b->node()->SetActive(shown);
        // The buttons are reused when the dialog opens again; without this, a tap would also open
        // the address of a song shown earlier.
        b->onClick.RemoveAllListeners();
        // The listener keeps its own copy of url, since the local one is gone when the tap comes.
        if (shown) b->onClick.AddListener([url] { eng::Urls::opener().Open(url); });
    }
}
