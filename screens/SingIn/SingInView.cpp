/*
 * Shows the sign-in week and pays its gifts. The view turns the day count and the claimable flag
 * into ticks, a highlight and buttons; the controller takes the taps and starts the claim. A plain
 * claim flies its coins at once, while a doubled one first asks for an advertisement and continues
 * in DoubledPaid. Both record the claim in SingInDataCtrl only in the landing callback, after
 * checking again that it is still open.
 */
#include "screens/SingIn/SingInView.h"

#include "core/DIYTool.h"
#include "core/LoadMgr.h"
#include "data/SingInData.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/animation.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/UIGoldLogic.h"
#include "music/AudioMgr.h"
#include "screens/common/AdRequests.h"
#include "screens/common/ViewNodes.h"

namespace {
constexpr const char* kScreen = "SingInView";
}

void SingInView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    eng::Node* bg = NodeAt(_ui, kScreen, "bg");
    for (int i = 0; i < dayCount; ++i) {
        // Cells are taken by child order, so the first seven children of bg have to be the days.
        eng::Node* cell = bg && static_cast<std::size_t>(i) < bg->childCount() ? bg->child(i) : nullptr;
        if (!cell) eng::Log::Error(std::string(kScreen) + ": \"bg\" has no day cell " + std::to_string(i));
        // A missing cell still adds a null entry, which keeps both vectors at seven entries and
        // lets the other methods index them by day.
        Days.push_back(cell ? cell->GetComponent<eng::Image>() : nullptr);
        Pitchs.push_back(cell ? NodeAt(cell, kScreen, "Gold/pitchOn") : nullptr);
    }
    // The pointer is kept because SetSingInDays moves the light into a day cell, where this path
    // no longer leads to it.
    light = NodeAt(_ui, kScreen, "bg/light");
    lightAnim = light ? light->GetComponent<eng::Animator>() : nullptr;
    Claim = CompAt<eng::Button>(_ui, kScreen, "Claim");
    claimText = CompAt<eng::Text>(_ui, kScreen, "Claim/Text");
    Double = CompAt<eng::Button>(_ui, kScreen, "Double");
    if (Claim) Claim->onClick.AddListener([] { MessageSend::Send(SingInMes::ClaimClick); });
    if (Double) Double->onClick.AddListener([] { MessageSend::Send(SingInMes::SingInDoubleClick); });
    if (auto* close = CompAt<eng::Button>(_ui, kScreen, "bg/Close"))
        close->onClick.AddListener([] { MessageSend::Send(SingInMes::SingInClose); });
}

// With days = 3 and a claim open, cells 0 to 2 are ticked and cell 3 is highlighted; once claimed,
// the highlight is on cell 2. With days = 7 and a claim open, a new week starts: no ticks,
// highlight on cell 0.
void SingInView::SetSingInDays(int days, bool canSingin) {
    if (Claim) {
        Claim->node()->SetActive(canSingin);
        Claim->interactable = canSingin;
    }
    if (Double) Double->node()->SetActive(canSingin);
    const int shown = days == 7 && canSingin ? 0 : days;
    for (int i = 0; i < dayCount; ++i)
        if (Pitchs[i]) Pitchs[i]->SetActive(i < shown);
    // For days = 0 with no claim open this gives -1: no cell gets the highlight sprite, and the
    // light stays where it was.
    const int h = !canSingin ? days - 1 : (days == 7 ? 0 : days);
    highlighted_ = h;
    for (int i = 0; i < dayCount; ++i)
        if (Days[i]) Days[i]->sprite = AtlasMgr::Instance().GetSingInSprite(i == h ? "qiandao_2" : "qiandao_1");
    if (!light || h < 0 || h >= dayCount || !Days[h]) return;
    light->SetParent(Days[h]->node(), true);
    light->SetAsFirstSibling();
    // Place and scale are reset after the move, so that nothing carried over from the previous
    // parent shifts the light within the new cell.
    if (auto* rt = eng::RectTransform::Of(light)) rt->set_anchoredPosition({0, 0});
    light->set_localScale({1, 1, 1});
    light->SetActive(true);
    if (lightAnim) {
        lightAnim->Stop();
        lightAnim->Play();
    }
}

eng::Vec2 SingInView::GetCurrentRectPos(int day) const {
    // A day out of range or a cell without a tick gives the zero vector.
    if (day < 0 || day >= dayCount || !Pitchs[day]) return {};
    return DIYTool::GetRectPosToOtherRect(_CanvasRect(), eng::RectTransform::Of(Pitchs[day]));
}

int SingInView::TicksShown() const {
    int n = 0;
    for (const eng::Node* p : Pitchs) n += p && p->activeSelf() ? 1 : 0;
    return n;
}

// Claim alone is asked. It stays shown, though not interactable, while a plain claim's coins fly.
bool SingInView::ButtonsShown() const { return Claim && Claim->node()->activeSelf(); }

const std::vector<MsgId>& SingInViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(SingInMes::ClaimClick), Id(SingInMes::SingInDoubleClick),
                                        Id(SingInMes::SingInClose), Id(SingInMes::RefeshSingIn)};
    return ids;
}

void SingInViewCtrl::ProcessEvent(MessageBody& message) {
    switch (message.msgId) {
        case Id(SingInMes::ClaimClick):
            AudioMgr::Instance().BtnSoun();
            ToSingIn(1);
            break;
        case Id(SingInMes::SingInDoubleClick):
            AudioMgr::Instance().BtnSoun();
            ToSingIn(2);
            break;
        case Id(SingInMes::SingInClose):
            eng::Log::Error("关闭签到界面  ");
            AudioMgr::Instance().BtnSoun();
            DisposeFrom();
            break;
        case Id(SingInMes::RefeshSingIn):
            // A refresh without a value is shown as not claimable.
            if (SingInView* v = view())
                v->SetSingInDays(SingInDataCtrl::Instance().data().day,
                                 !message.objs.empty() && message.objs[0].AsInt() != 0);
            break;
        default: break;
    }
}

void SingInViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    if (SingInView* v = view()) v->SetSingInDays(SingInDataCtrl::Instance().data().day, CanSingIn());
}

bool SingInViewCtrl::CanSingIn() { return SingInDataCtrl::Instance().CanSingIn(); }

void SingInViewCtrl::ToSingIn(int scale) {
    if (!CanSingIn()) return;
    const int cell = SingInDataCtrl::Instance().NextCell();
    // The cell indexes awards directly, so NextCell has to stay within 0 to 6.
    reward = awards[cell];
    // Nothing is recorded yet on this path. The seventh day asks for 1200 * 2 = 2400 coins.
    if (scale == 2) {
        Ads().UserChoseToWatchAd(ADRewardType::SingIn, reward * 2);
        return;
    }
    // The buttons go while the coins fly, so a second tap cannot claim twice.
    if (SingInView* v = view()) {
        if (v->Claim) v->Claim->interactable = false;
        if (v->Double) v->Double->node()->SetActive(false);
    }
    const eng::Vec2 from = view() ? view()->GetCurrentRectPos(cell) : eng::Vec2{};
    // The amount is copied, because reward may be overwritten by another tap before the coins
    // land.
    UIGoldLogic::Instance().InitUIGold(from, [coins = reward] {
        eng::Log::Error("签到成功   ");
        // Checked again at landing: if another claim was recorded meanwhile, this one adds
        // nothing.
        if (!SingInDataCtrl::Instance().CanSingIn()) return;
        SingInDataCtrl::Instance().SingIn();
        UserDataCtrl::Instance().AddGold(coins);
        // Written after AddGold, so that the stored record includes the new coins.
        UserDataCtrl::Instance().WriteData();
    });
}

// Adds coins as given, because ToSingIn already asked for the doubled amount. Being static, it
// needs no open dialog.
void SingInViewCtrl::DoubledPaid(int coins) {
    UIGoldLogic::Instance().InitUIGold({0, 0}, [coins] {
        if (!SingInDataCtrl::Instance().CanSingIn()) return;
        SingInDataCtrl::Instance().SingIn();
        UserDataCtrl::Instance().AddGold(coins);
        UserDataCtrl::Instance().WriteData();
    });
}
