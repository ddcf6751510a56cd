/*
 * Drives a weapon carousel in which the tile that settles in the centre decides which weapon the
 * name, price and buttons refer to. The view builds the tiles, wraps the row and holds a snap
 * target. The controller steps the snap on each tick and, when a new tile settles, sends itself a
 * message that refreshes the panel. Button clicks also travel as messages, carrying the centred
 * table row, and the controller turns them into equipping, buying or an ad request. Leaving either
 * goes back to the pattern picker or on to the run.
 */
#include "screens/Equip/SceneEquipView.h"

#include <cmath>

#include "core/AppConstant.h"
#include "core/DIYTool.h"
#include "core/LoadMgr.h"
#include "core/TimeMgr.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "data/FireBaseMgr.h"
#include "data/Purchase.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/res/template.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/GameLogic.h"
#include "gameplay/PlayerLogic.h"
#include "music/AudioMgr.h"
#include "music/ShotName.h"
#include "screens/Equip/EquipView.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/GameRun/PatternView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/common/AdRequests.h"
#include "screens/common/M_ScrollRect.h"
#include "screens/common/ViewNodes.h"

namespace {
constexpr const char* kScreen = "SceneEquipView";
constexpr int kMinWrapTiles = 7;

// Toggles the component's whole node, and only when its own active flag differs, so repeated calls
// with the same state cost nothing. A null component is ignored.
void Show(eng::Component* c, bool on) {
    if (c && c->node()->activeSelf() != on) c->node()->SetActive(on);
}
void Show(eng::Node* n, bool on) {
    if (n && n->activeSelf() != on) n->SetActive(on);
}
// Accepts null, because StepBack passes BeChecked without testing it.
void Scale(SceneEquipItem* t, float s) {
    if (t) t->node()->set_localScale({s, s, s});
}
// Turns a table row index into its entry, or null when out of range; callers rely on that null to
// ignore a bad index. The pointer refers into the table's own storage, so use it at once rather
// than keeping it.
const EquipList* Row(int listIndex) {
    auto& rows = EquipListMgr::Instance().GetData();
    return listIndex >= 0 && listIndex < static_cast<int>(rows.size()) ? &rows[listIndex] : nullptr;
}
}  // namespace

// ---- view ----------------------------------------------------------------------------------

void SceneEquipView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    // Every pointer fetched here is tested before use, both below and in the later methods. Keep
    // that habit when adding a control.
    scrollRect = CompAt<M_ScrollRect>(_ui, kScreen, "EquipList");
    if (eng::Node* n = NodeAt(_ui, kScreen, "EquipList/Viewport")) ScrollView = eng::RectTransform::Of(n);
    if (eng::Node* n = NodeAt(_ui, kScreen, "EquipList/Viewport/Content")) Content = eng::RectTransform::Of(n);
    equip = NodeAt(_ui, kScreen, "EquipList/equip");
    check = NodeAt(_ui, kScreen, "EquipList/check");
    name = CompAt<eng::Text>(_ui, kScreen, "name");
    describe = CompAt<eng::Text>(_ui, kScreen, "describe");
    progress = CompAt<eng::Text>(_ui, kScreen, "progress");
    equiped = NodeAt(_ui, kScreen, "Equiped");
    buyBtn = CompAt<eng::Button>(_ui, kScreen, "BuyGoldBtn");
    costText = CompAt<eng::Text>(_ui, kScreen, "BuyGoldBtn/gold");
    equipBtn = CompAt<eng::Button>(_ui, kScreen, "EquipBtn");
    aDBtn = CompAt<eng::Button>(_ui, kScreen, "ADBtn");
    // Reads lastMiddleIndex at the moment of the click, not when the listener is added, so the
    // buttons act on whichever tile has settled by then.
    auto centred = [this] { return lastMiddleIndex; };
    if (equipBtn)
        equipBtn->onClick.AddListener(
            [centred] { MessageSend::Send(SceneEquipMes::EquipClick, {MessageValue::Int(centred())}); });
    if (aDBtn)
        aDBtn->onClick.AddListener(
            [centred] { MessageSend::Send(SceneEquipMes::ADClick, {MessageValue::Int(centred())}); });
    if (buyBtn)
        buyBtn->onClick.AddListener([centred] {
            // Plays before the purchase is attempted, so it is also heard when the coins do not
            // suffice and the coins dialog opens instead.
            AudioMgr::Instance().Sound(ShotName::getGold);
            MessageSend::Send(SceneEquipMes::BuyClick, {MessageValue::Int(centred())});
        });
    if (auto* b = CompAt<eng::Button>(_ui, kScreen, "close"))
        b->onClick.AddListener([] { MessageSend::Send(SceneEquipMes::CloseClick); });
    if (auto* b = CompAt<eng::Button>(_ui, kScreen, "back"))
        b->onClick.AddListener([] { MessageSend::Send(SceneEquipMes::SceneEquipBackClick); });
    if (scrollRect) {
        // The carousel has no ends to spring back from: the wrap and the snap place it.
        scrollRect->movementType = eng::ScrollRect::MovementType::Unrestricted;
        scrollRect->onValueChanged.AddListener([this](eng::Vec2) { ScrollChangeUpdate(); });
        // Once the row stops gliding, CheckOne picks the tile to snap to. The movement itself is
        // done by StepBack.
        scrollRect->InertiaStop = [this] { CheckOne(); };
    }
}

// Builds one tile per table row and appends to tiles without clearing it, so a second call would
// double the row; OpenFrom guards against that with FirstOpen.
void SceneEquipView::InitList() {
    const auto& table = EquipListMgr::Instance().GetData();
    allItemCount = static_cast<int>(table.size());
    auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, "Prefabs/UI/GameRun/Item");
    for (int i = 0; i < allItemCount && tmpl && Content; ++i) {
        std::string error;
        eng::Node* n = tmpl->Instantiate(Content->node(), &error);
        if (!n) {
            eng::Log::Error(std::string(kScreen) + ": cannot build a tile: " + error);
            // A tile that fails to build is skipped, so a position in tiles may differ from the
            // table row.
            continue;
        }
        n->set_localScale({1, 1, 1});
        auto* tile = n->AddComponent<SceneEquipItem>();
        // The table row, which stays fixed while wrapping reorders the nodes. Row() and the click
        // messages depend on it.
        tile->listIndex = i;
        tile->ID = table[i].id;
        tile->icon = view_nodes::CompAt<eng::Image>(n, kScreen, "icon");
        if (tile->icon) tile->icon->sprite = AtlasMgr::Instance().GetEquipSprite(table[i].icon);
        if (auto* b = n->GetComponent<eng::Button>())
            b->onClick.AddListener(
                [tile] { MessageSend::Send(SceneEquipMes::ItemClick, {MessageValue::Object(tile)}); });
        tiles.push_back(tile);
        lists.push_back(tile);
    }
    eng::UILayout::RebuildAll();
}

// Looks a tile up by weapon id, not by table row; null when no tile was built for that id.
SceneEquipItem* SceneEquipView::TileOf(int weaponId) const {
    for (SceneEquipItem* t : tiles)
        if (t->ID == weaponId) return t;
    return nullptr;
}

// Moves the single shared marker node onto a tile, which also takes it off the previous one. As a
// child it follows the tile through wraps and scaling. Scale and position are reset so that the
// marker sits at the tile's anchor at the tile's own size.
void SceneEquipView::MarkTile(eng::Node* marker, SceneEquipItem* tile) {
    if (!marker || !tile) return;
    marker->SetParent(tile->node(), false);
    marker->set_localScale({1, 1, 1});
    if (auto* rt = eng::RectTransform::Of(marker)) rt->set_anchoredPosition({0, 0});
}

// Only sets the target; StepBack does the moving on later ticks. The layout is rebuilt first
// because the target is worked out from the tile's current position.
void SceneEquipView::ToMiddle(SceneEquipItem* tile) {
    if (!tile || !Content || !ScrollView) return;
    eng::UILayout::RebuildAll();
    // The tile's x from the viewport's left edge.
    const float x = DIYTool::GetRectPosToOtherRect(ScrollView, tile->rectTrans).x +
                    ScrollView->rect().width * ScrollView->pivot().x;
    const eng::Vec2 c = Content->anchoredPosition();
    // Shifts the content by the gap between the tile and half the resolution width. With a half
    // width of 540, a tile at 700 and the content at -400, the target is -400 - 700 + 540 = -560,
    // a move of 160 to the left that puts the tile at 540.
    backPos = {c.x - x + AppConstant::ResolutionWidth * 0.5f, c.y};
    NewChecked = tile;
    Back = true;
}

void SceneEquipView::ScrollChangeUpdate() {
    // Wrapping keeps the content between -3 and -1 pitches, which shows tiles up to seven
    // pitches in: with fewer weapons the row cannot wrap without its ends showing (and a tile
    // could never reach the centre), so it stays a plain row that still snaps.
    if (!Content || static_cast<int>(tiles.size()) < kMinWrapTiles) return;
    eng::Vec2 c = Content->anchoredPosition();
    eng::Node* content = Content->node();
    // With a pitch of 200, content at -610 is past -600, so the first tile goes to the end and the
    // content moves to -410. The other tiles each lose one pitch in the layout and gain it back
    // from the content, so nothing appears to jump. One call moves at most one tile.
    if (c.x < -3 * ItemWidth) {
        content->child(0)->SetAsLastSibling();
        c.x += ItemWidth;
        // The snap target shifts with the content. Otherwise a wrap in the middle of a snap would
        // leave StepBack heading one pitch away from the chosen tile.
        backPos.x += ItemWidth;
    } else if (c.x > -ItemWidth) {
        content->child(content->childCount() - 1)->SetAsFirstSibling();
        c.x -= ItemWidth;
        backPos.x -= ItemWidth;
    } else {
        return;
    }
    Content->set_anchoredPosition(c);
    // The new sibling order must reach the tile positions together with the content shift, or the
    // row would be off by one pitch until the next layout.
    eng::UILayout::RebuildAll();
    if (scrollRect) scrollRect->SetPostionUpdate();
}

void SceneEquipView::CheckOne() {
    if (!ScrollView) return;
    eng::UILayout::RebuildAll();
    // The viewport's centre measured from its pivot: 0 for a pivot of 0.5, or 400 for a viewport
    // 800 wide with a pivot of 0.
    const float centre = ScrollView->rect().width * (0.5f - ScrollView->pivot().x);
    // The first tile within half a pitch of the centre line; a carousel left exactly between
    // two tiles (rounding puts both a hair outside) takes the nearest, so it always settles.
    SceneEquipItem* nearest = nullptr;
    float best = 0;
    for (SceneEquipItem* t : tiles) {
        const float d = std::fabs(DIYTool::GetRectPosToOtherRect(ScrollView, t->rectTrans).x - centre);
        if (d <= ItemWidth * 0.5f) {
            ToMiddle(t);
            return;
        }
        if (!nearest || d < best) {
            nearest = t;
            best = d;
        }
    }
    if (nearest) ToMiddle(nearest);
}

// Moves one step towards the snap target and returns true only on the step that arrives, which is
// how Update knows a tile has settled.
bool SceneEquipView::StepBack() {
    if (!Back || !Content) return false;
    eng::Vec2 c = Content->anchoredPosition();
    // Covers a fifth of the remaining distance per call, whatever the frame time. From 100 units
    // away, 80 remain after one step and about 4.4 after fourteen, which is under the limit of 5
    // and ends the snap.
    c.x += (backPos.x - c.x) * 0.2f;
    c.y += (backPos.y - c.y) * 0.2f;
    Content->set_anchoredPosition(c);
    // May wrap the row and shift both the content and backPos, so the distance below has to be
    // read again from the content rather than from c.
    ScrollChangeUpdate();
    if (std::fabs(Content->anchoredPosition().x - backPos.x) >= 5) return false;
    Content->set_anchoredPosition(backPos);
    Back = false;
    // The old tile shrinks before the new one grows. When the same tile settles again, this order
    // leaves it at 1.2 instead of 1.
    Scale(BeChecked, 1);
    if (NewChecked) {
        Scale(NewChecked, 1.2f);
        BeChecked = NewChecked;
    }
    return true;
}

// Shows exactly one of four controls: 0 the ad button with its progress, 1 the buy button with its
// price, 2 the equip button, 3 the equipped mark. An invalid row leaves the panel as it was.
void SceneEquipView::ShowState(int state, int listIndex) {
    const EquipList* e = Row(listIndex);
    if (!e) return;
    Show(aDBtn, state == 0);
    Show(buyBtn, state == 1);
    Show(equipBtn, state == 2);
    Show(equiped, state == 3);
    Show(progress ? progress->node() : nullptr, state == 0);
    if (state == 0 && progress)
        progress->text = std::to_string(EquipDataMgr::Instance().GetProgress(e->id)) + "/" + std::to_string(e->cost);
    if (state == 1 && costText) costText->text = std::to_string(e->cost);
    if (name) name->text = e->name;
    if (describe) describe->text = e->describe;
    shownState = state;
}

// ---- controller ----------------------------------------------------------------------------

SceneEquipViewCtrl::SceneEquipViewCtrl() {
    // The callback looks the controller up on each tick instead of capturing it, so a tick without
    // an instance does nothing. Without a TimeMgr at construction no callback is added, and the
    // snap would not advance.
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [](int, float ms) {
            if (SceneEquipViewCtrl* c = SceneEquipViewCtrl::InstanceOrNull()) c->Update(ms);
        });
}

const std::vector<MsgId>& SceneEquipViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{
        Id(SceneEquipMes::CheckOne),    Id(SceneEquipMes::EquipClick), Id(SceneEquipMes::ADClick),
        Id(SceneEquipMes::BuyClick),    Id(SceneEquipMes::ADRefesh),   Id(SceneEquipMes::BuyRefesh),
        Id(SceneEquipMes::EquipRefesh), Id(SceneEquipMes::CloseClick), Id(SceneEquipMes::SceneEquipBackClick),
        Id(SceneEquipMes::ItemClick)};
    return ids;
}

void SceneEquipViewCtrl::ProcessEvent(MessageBody& message) {
    // Falls back to 0 when the message has no integer first argument. An index message sent
    // without its argument would therefore act on the first table row.
    const int v = !message.objs.empty() && message.objs[0].isInt() ? message.objs[0].AsInt() : 0;
    SceneEquipView* view_ = view();
    switch (message.msgId) {
        case Id(SceneEquipMes::CheckOne): CheckOne(v); break;
        case Id(SceneEquipMes::EquipClick):
            if (const EquipList* e = Row(v)) {
                EquipDataMgr::Instance().Equipped(e->id);
                EquipRefesh(e->id);
            }
            break;
        case Id(SceneEquipMes::ADClick):
            // Only requests the ad. Unlocking waits for the ADRefesh message, which checks the
            // progress against the cost.
            if (const EquipList* e = Row(v)) Ads().UserChoseToWatchAd(ADRewardType::GetEquip, e->id);
            break;
        case Id(SceneEquipMes::BuyClick):
            if (const EquipList* e = Row(v)) {
                // The weapon is granted and equipped only if Buy succeeds, and both happen before
                // the commit so that it sees the finished change.
                if (UserDataCtrl::Instance().Buy(e->cost)) {
                    EquipDataMgr::Instance().GetAEquip(e->id);
                    EquipDataMgr::Instance().Equipped(e->id);
                    Purchase::Commit(EquipDataMgr::Instance());
                    EquipRefesh(e->id);
                    FireBaseMgr::Instance().LoginEvent("Shop_BuyinGame");
                } else {
                    CoinsViewCtrl::Instance().OpenFrom();
                }
            }
            break;
        case Id(SceneEquipMes::ADRefesh):
            // A credited step goes to the weapon in the centre, whatever it was asked for.
            if (const EquipList* e = view_ ? Row(view_->lastMiddleIndex) : nullptr) {
                // For a cost of 3, progress 2 just updates the counter to 2/3, while progress 3
                // unlocks and equips the weapon. The ownership test keeps a further message from
                // granting it again.
                if (EquipDataMgr::Instance().GetProgress(e->id) < e->cost) {
                    view_->ShowState(0, view_->lastMiddleIndex);
                } else if (!OwnsEquip(e->id)) {
                    EquipDataMgr::Instance().GetAEquip(e->id);
                    EquipDataMgr::Instance().Equipped(e->id);
                    EquipDataMgr::Instance().WriteData();
                    EquipRefesh(e->id);
                }
            }
            break;
        case Id(SceneEquipMes::CloseClick): Close(); break;
        case Id(SceneEquipMes::SceneEquipBackClick): SceneEquipBack(); break;
        case Id(SceneEquipMes::ItemClick):
            if (!message.objs.empty()) ItemClick(message.objs[0].As<SceneEquipItem>());
            break;
        default: break;
    }
}

// ShowEquipped sets the snap target while IsOpen may still be false; the carousel starts moving
// once IsOpen is set and Update runs.
void SceneEquipViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    SceneEquipView* v = view();
    if (!v) return;
    if (FirstOpen) {
        FirstOpen = false;
        v->InitList();
    }
    ShowEquipped();
    if (v->scrollRect) v->scrollRect->SetLateUpdateState(true);
    IsOpen = true;
    if (GameRunViewCtrl::HasInstance()) GameRunViewCtrl::Instance().SetGuideState(false);
}

void SceneEquipViewCtrl::ShowEquipped() {
    SceneEquipView* v = view();
    SceneEquipItem* tile = v ? v->TileOf(EquipDataMgr::Instance().data().equipID) : nullptr;
    if (!tile) return;
    // Marked before ItemClick, which returns early when this tile was already the last one chosen.
    SceneEquipView::MarkTile(v->equip, tile);
    ItemClick(tile);
}

void SceneEquipViewCtrl::CloseFrom() {
    eng::Log::Error("Close  ____   ?   ");
    if (SceneEquipView* v = view(); v && v->scrollRect) v->scrollRect->SetLateUpdateState(false);
    EquipDataMgr::Instance().WriteData();
    ViewCtrl::CloseFrom();
}

// StepBack runs only while the screen is open. The message goes out only when a different row has
// settled, so snapping back to the same tile does not refresh the panel.
void SceneEquipViewCtrl::Update(float) {
    SceneEquipView* v = view();
    if (!IsOpen || !v || !v->StepBack() || !v->BeChecked) return;
    if (v->BeChecked->listIndex != v->lastMiddleIndex) {
        v->lastMiddleIndex = v->BeChecked->listIndex;
        MessageSend::Send(SceneEquipMes::CheckOne, {MessageValue::Int(v->lastMiddleIndex)});
    }
}

void SceneEquipViewCtrl::CheckOne(int listIndex) {
    SceneEquipView* v = view();
    const EquipList* e = Row(listIndex);
    if (!v || !e) return;
    const EquipDatas& d = EquipDataMgr::Instance().data();
    // The order matters, since an equipped weapon is normally owned too. A weapon not owned shows
    // the buy button when unlock is 1 and the ad button for any other value.
    const int state = d.equipID == e->id ? 3 : OwnsEquip(e->id) ? 2 : e->unlock == 1 ? 1 : 0;
    v->ShowState(state, listIndex);
}

// Updates the panel, the previewed weapon and the marker. It does not record the choice, so
// callers call Equipped first.
void SceneEquipViewCtrl::EquipRefesh(int id) {
    SceneEquipView* v = view();
    if (!v) return;
    if (SceneEquipItem* t = v->TileOf(id)) v->ShowState(3, t->listIndex);
    PlayerLogic::Instance().PreviewEquip(id);
    SceneEquipView::MarkTile(v->equip, v->TileOf(id));
}

// Choosing an owned weapon equips it at once and updates the panel before the row has settled. One
// not owned is only previewed, and its panel follows when it reaches the centre. Tapping the last
// chosen tile again does nothing.
void SceneEquipViewCtrl::ItemClick(SceneEquipItem* item) {
    SceneEquipView* v = view();
    if (!v || !item || ChcekIndex == item->listIndex) return;
    ChcekIndex = item->listIndex;
    AudioMgr::Instance().BtnSoun();
    SceneEquipView::MarkTile(v->check, item);
    v->ToMiddle(item);
    if (OwnsEquip(item->ID)) {
        EquipDataMgr::Instance().Equipped(item->ID);
        EquipRefesh(item->ID);
    } else {
        PlayerLogic::Instance().PreviewEquip(item->ID);
    }
}

// Leaves for the run: hides the pause window, then disposes this screen and the pattern pickers.
// It does not go through CloseFrom directly, so it writes the equipment data itself, along with
// the user data.
void SceneEquipViewCtrl::Close() {
    GameRunViewCtrl& hud = GameRunViewCtrl::Instance();
    hud.SetGuideState(false);
    hud.GameStart();  // as the start area does: only a run that waits for it starts
    IsOpen = false;
    hud.HidePauseWnd();
    // ItemClick may have left a preview of a weapon the player does not own, so both ways out call
    // ChangeEquip.
    PlayerLogic::Instance().ChangeEquip();
    DisposeFrom();
    DisposePatternPickers();
    UserDataCtrl::Instance().WriteData();
    EquipDataMgr::Instance().WriteData();
}

// Leaves for the pattern picker instead of the run, so the guide is turned back on and GameStart
// is not called. CloseFrom then stops the scroll updates and writes the equipment data.
void SceneEquipViewCtrl::SceneEquipBack() {
    IsOpen = false;
    PlayerLogic::Instance().ChangeEquip();
    GameRunViewCtrl& hud = GameRunViewCtrl::Instance();
    hud.ShowEquipClick(true);
    hud.SetGuideState(true);
    eng::Log::Error(std::string("________  ") + ABTestName(UserDataCtrl::Instance().GetABString()));
    OpenPatternPicker();
    CloseFrom();
}
