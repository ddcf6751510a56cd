/*
 * Runs the store with its two pages, weapons and scenes. EquipView builds rows from the tables,
 * turns clicks into messages and tracks which row is checked and which is in use; EquipViewCtrl
 * handles those messages while Opening is set and changes the player's records. Weapons use
 * lastItemIndex and lastEquipIndex, scenes lastSceneEquipIndex and lastSceneIndex. Paying with
 * gold and completing the advertisement count both end with the item owned and in use. The rows
 * must exist before the records are laid over them, so the first OpenFrom builds them and then
 * refreshes; CloseFrom writes the records.
 */
#include "screens/Equip/EquipView.h"

#include <algorithm>

#include "core/DIYTool.h"
#include "core/LoadMgr.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "data/Purchase.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "engine/node.h"
#include "engine/res/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Equip.h"
#include "gameplay/PreviewEquip.h"
#include "music/AudioMgr.h"
#include "music/ShotName.h"
#include "screens/Main/MainView.h"
#include "screens/Setting/SmallDialogs.h"
#include "screens/common/AdRequests.h"
#include "screens/common/M_ScrollRect.h"
#include "screens/common/ViewNodes.h"

namespace {
constexpr const char* kScreen = "EquipView";
constexpr float kRowPitch = 160;
// The stand stands in the canvas, one world unit a design pixel: a weapon some 2.5 units
// long is shown about 300 pixels long.
constexpr float kStandScale = 120;
constexpr float kStandDepth = 500;
// A page is hidden by moving it here, far off to the left, instead of deactivating it.
const eng::Vec2 kAway{-5000, 0};
const eng::Color kDim{1, 1, 1, 76.0f / 255.0f};
const eng::Color kSelected{1, 206.0f / 255.0f, 32.0f / 255.0f, 1};

void Show(eng::Component* c, bool on) {
    if (c) c->node()->SetActive(on);
}
void Show(eng::Node* n, bool on) {
    if (n) n->SetActive(on);
}

// Sets the scale to from at once, takes it to mid, then settles at 1. The two times are the
// lengths of the two steps, not points in time: with 0.1 and 0.05 the whole bounce takes 0.15.
// Earlier tweens on the node are killed first, or a quick second click would leave two of them
// fighting over the scale.
void Bounce(eng::Node* n, float from, float mid, float midTime, float endTime) {
    if (!n) return;
    eng::Tweens::Kill(n);
    n->set_localScale({from, from, from});
    eng::Sequence s = eng::Tweens::NewSequence();
    s.Append(eng::Tweens::Scale(n, mid, midTime));
    s.Append(eng::Tweens::Scale(n, 1.0f, endTime));
    s.SetLink(n);
}

eng::Vec2 AnchorOf(eng::Node* n) {
    auto* rt = n ? eng::RectTransform::Of(n) : nullptr;
    return rt ? rt->anchoredPosition() : eng::Vec2{};
}
void PlaceAt(eng::Node* n, eng::Vec2 p) {
    if (auto* rt = n ? eng::RectTransform::Of(n) : nullptr) rt->set_anchoredPosition(p);
}

// The rows are laid out by hand, one under the other; the content grows to hold them.
template <class Row>
Row* MakeRow(const char* templatePath, eng::Node* content, int index) {
    auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, templatePath);
    std::string error;
    eng::Node* n = tmpl && content ? tmpl->Instantiate(content, &error) : nullptr;
    if (!n) {
        eng::Log::Error(std::string(kScreen) + ": cannot build a row from " + templatePath +
                        (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    Row* row = n->AddComponent<Row>();
    row->realIndex = index;
    row->Bind();
    // Rows go down in negative y: row 3 sits at -480 and the content is then 160 × 4 = 640 high.
    // The height is set again for each row, so the last one built decides it.
    PlaceAt(n, {row->selfPosx(), -kRowPitch * static_cast<float>(index)});
    if (auto* rt = eng::RectTransform::Of(content))
        rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Vertical, kRowPitch * (index + 1));
    return row;
}

const EquipList* EquipRow(int index) {
    auto& rows = EquipListMgr::Instance().GetData();
    return index >= 0 && index < static_cast<int>(rows.size()) ? &rows[index] : nullptr;
}
const SceneList* SceneRowData(int index) {
    auto& rows = SceneListMgr::Instance().GetData();
    return index >= 0 && index < static_cast<int>(rows.size()) ? &rows[index] : nullptr;
}
}  // namespace

// These words serve as the title text and also as parts of sprite names, such as BGEpic, SignEpic
// and xEpic, so their spelling and case are tied to the atlas. An unknown quality gives an empty
// string.
std::string QualityName(int quality) {
    switch (quality) {
        case 1: return "excellent";
        case 2: return "cherished";
        case 3: return "Epic";
        case 4: return "Legendary";
        default: return "";
    }
}

// Ownership is read from the player's record, not from the row: the entry must exist and have
// isGet equal to 1. An entry that only holds progress does not count.
bool OwnsEquip(int id) {
    const auto& all = EquipDataMgr::Instance().data().equipDatas;
    return std::any_of(all.begin(), all.end(), [id](const EquipData& e) { return e.id == id && e.isGet == 1; });
}

bool OwnsScene(int id) {
    const auto& all = SceneDataCtrl::Instance().data().sceneDatas;
    return std::any_of(all.begin(), all.end(), [id](const SceneData& s) { return s.id == id && s.isGet == 1; });
}

// ---- rows ----------------------------------------------------------------------------------

void StoreRow::Bind() {
    using view_nodes::CompAt;
    eng::Node* r = node();
    Item = r;
    const char* screen = "store row";
    bg = CompAt<eng::Button>(r, screen, "bg");
    check = CompAt<eng::Image>(r, screen, "Check");
    name = CompAt<eng::Text>(r, screen, "name");
    tips = CompAt<eng::Text>(r, screen, "tips");
    iconBg = CompAt<eng::Image>(r, screen, "iconBg");
    icon = CompAt<eng::Image>(r, screen, "iconBg/icon");
    slider = CompAt<eng::Slider>(r, screen, "Slider");
    sliderText = CompAt<eng::Text>(r, screen, "Slider/Text");
    aDBtn = CompAt<eng::Button>(r, screen, "ADBtn");
    buyBtn = CompAt<eng::Button>(r, screen, "BuyGoldBtn");
    goldText = CompAt<eng::Text>(r, screen, "BuyGoldBtn/gold");
    equipBtn = CompAt<eng::Button>(r, screen, "EquipBtn");
    equiped = view_nodes::NodeAt(r, screen, "Equiped");
    SetCheckState(false);
    Show(equiped, false);
    SetTipsColor(true);
}

void StoreRow::SetSlider(int value, int allCost) {
    // A cost of zero or less gives an empty bar rather than a division by zero; 2 of 5 gives 0.4
    // and the text 2/5. The value is set without notifying, as this is display and not player
    // input.
    if (slider)
        slider->SetValueWithoutNotify(allCost > 0 ? static_cast<float>(value) / static_cast<float>(allCost) : 0.0f);
    if (sliderText) sliderText->text = std::to_string(value) + "/" + std::to_string(allCost);
}

void StoreRow::ShowSlider(bool on) { Show(slider, on); }

void StoreRow::SetCostGold(int count) {
    if (goldText) goldText->text = std::to_string(count);
}

void StoreRow::SetCheckState(bool state) { Show(check, state); }

void StoreRow::SetTipsColor(bool back) {
    if (!tips) return;
    tips->color = back ? kDim : kSelected;
    if (!back) ChangeCheckClick();
}

void StoreRow::ChangeCheckClick() {
    Bounce(check ? check->node() : nullptr, 0.8f, 1.1f, 0.1f, 0.05f);
    Bounce(iconBg ? iconBg->node() : nullptr, 1.1f, 0.9f, 0.1f, 0.05f);
    Bounce(icon ? icon->node() : nullptr, 0.8f, 1.3f, 0.1f, 0.2f);
}

bool StoreRow::Shows(const eng::Button* b) const { return b && b->node()->activeSelf(); }
bool StoreRow::SliderShown() const { return slider && slider->node()->activeSelf(); }
bool StoreRow::MarkShown() const { return equiped && equiped->activeSelf(); }

// Shows the one button that fits the state and records it in unlockType, which later decides
// whether selecting the row equips it. It also hides the Equiped mark, so the mark must be set
// after this call, as InitRefesh and BuyClick do. An unknown state changes nothing.
void EquipItem::SetButtonState(int state) {
    switch (state) {
        case static_cast<int>(UnlockType::Equip):
            Show(buyBtn, false);
            Show(aDBtn, false);
            Show(equipBtn, true);
            Show(equiped, false);
            unlockType = UnlockType::Equip;
            break;
        case static_cast<int>(UnlockType::Buy):
            Show(buyBtn, true);
            Show(aDBtn, false);
            Show(equipBtn, false);
            Show(equiped, false);
            unlockType = UnlockType::Buy;
            break;
        case static_cast<int>(UnlockType::AD):
            Show(aDBtn, true);
            Show(buyBtn, false);
            Show(equipBtn, false);
            Show(equiped, false);
            unlockType = UnlockType::AD;
            break;
        default: break;
    }
}

// Here type is the table's unlock value: 0 shows the bar at zero progress, 1 hides it, and 2 hides
// it and sets the type to Equip, so the weapon is usable without payment. InitRefesh fills in the
// real progress later.
void EquipItem::SetSliderState(int type, int Cost) {
    if (type == 2) {
        ShowSlider(false);
        unlockType = UnlockType::Equip;
    } else if (type == 1) {
        ShowSlider(false);
    } else if (type == 0) {
        ShowSlider(true);
        SetSlider(0, Cost);
    }
}

void EquipItem::SetIconBg(int quality) {
    const std::string q = QualityName(quality);
    if (iconBg) iconBg->sprite = AtlasMgr::Instance().GetEquipSprite(q);
    if (check) check->sprite = AtlasMgr::GetCommonSprite("x" + q);
}

// The equip button and the mark replace each other. Passing false brings the button up, which is
// why EquipWeapon does so only for a row that can be equipped.
void EquipItem::SetEquipState(bool state) {
    Show(equipBtn, !state);
    Show(equiped, state);
    if (state) Bounce(equiped, 1.1f, 0.9f, 0.2f, 0.1f);
}

// Unlike the weapon version this leaves the Equiped mark alone. It does bring the equip button up
// for Install, so SetInstallState(true) has to come after it, or button and mark would both show.
void SceneItem::SetButtonState(int state) {
    switch (state) {
        case static_cast<int>(SceneUnlockType::Install):
            Show(buyBtn, false);
            Show(aDBtn, false);
            Show(equipBtn, true);
            unlockType = SceneUnlockType::Install;
            break;
        case static_cast<int>(SceneUnlockType::Buy):
            Show(buyBtn, true);
            Show(aDBtn, false);
            Show(equipBtn, false);
            unlockType = SceneUnlockType::Buy;
            break;
        case static_cast<int>(SceneUnlockType::AD):
            Show(aDBtn, true);
            Show(buyBtn, false);
            Show(equipBtn, false);
            unlockType = SceneUnlockType::AD;
            break;
        default: break;
    }
}

// Scene tables number their unlock values differently from weapons: here 1 shows the bar, while
// for weapons 0 does. A value of 2 again makes the row usable at once.
void SceneItem::SetSliderState(int type, int Cost) {
    if (type == 1) {
        ShowSlider(true);
        SetSlider(0, Cost);
    } else {
        ShowSlider(false);
        if (type == 2) unlockType = SceneUnlockType::Install;
    }
}

void SceneItem::SetInstallState(bool state) {
    Show(equipBtn, !state);
    Show(equiped, state);
    if (state) Bounce(equiped, 1.1f, 0.9f, 0.2f, 0.1f);
}

// ---- view ----------------------------------------------------------------------------------

void EquipView::InitCommponent() {
    using view_nodes::CompAt;
    using view_nodes::NodeAt;
    scrollRect = CompAt<M_ScrollRect>(_ui, kScreen, "Scroll View");
    viewPort = NodeAt(_ui, kScreen, "Scroll View/Viewport");
    // The start positions are taken now, while both pages still stand where the layout put them;
    // EquipClick and SceneClick later move them to kAway and need these to bring them back.
    viewPortInitPos = AnchorOf(viewPort);
    Content = NodeAt(_ui, kScreen, "Scroll View/Viewport/Content");
    sceneViewport = NodeAt(_ui, kScreen, "Scroll View/SceneViewport");
    sceneViewPortPos = AnchorOf(sceneViewport);
    sceneContent = NodeAt(_ui, kScreen, "Scroll View/SceneViewport/Content");
    titleBG = NodeAt(_ui, kScreen, "titleBG");
    titleInitPos = AnchorOf(titleBG);
    leftImage = CompAt<eng::Image>(_ui, kScreen, "titleBG/leftImage");
    titleText = CompAt<eng::Text>(_ui, kScreen, "titleBG/titleText");
    equipBtn = CompAt<eng::Button>(_ui, kScreen, "Switch/Equip");
    sceneBtn = CompAt<eng::Button>(_ui, kScreen, "Switch/Scene");
    sceneImage = CompAt<eng::Image>(_ui, kScreen, "SceneImage");
    sceneImagePos = AnchorOf(sceneImage ? sceneImage->node() : nullptr);
    ShowEquip = NodeAt(_ui, kScreen, "ShowEquip");
    // The canvas lies on the UI camera's near side: the stand goes half its depth range ahead.
    if (ShowEquip) ShowEquipPos = ShowEquip->position() + eng::Vec3{0, 0, kStandDepth};
    // The stand and the weapon are drawn here among the store's graphics: over the menu's
    // background and the title, under the list and any dialog.
    if (ShowEquip && !ShowEquip->GetComponent<eng::WorldSlot>()) ShowEquip->AddComponent<eng::WorldSlot>();
    if (equipBtn) equipBtn->onClick.AddListener([this] { EquipClick(); });
    if (sceneBtn) sceneBtn->onClick.AddListener([this] { SceneClick(); });
}

void EquipView::InitList() {
    const auto& table = EquipListMgr::Instance().GetData();
    allItemCount = static_cast<int>(table.size());
    for (int i = 0; i < allItemCount; ++i) {
        const EquipList& e = table[i];
        auto* row = MakeRow<EquipItem>("Prefabs/UI/EquipUI/EquipItem", Content, i);
        if (!row) continue;
        row->equipID = e.id;
        row->SetButtonState(e.unlock);
        equipRows.push_back(row);
        lists.push_back(row);
        row->SetIconBg(e.quality);
        if (row->icon) row->icon->sprite = AtlasMgr::Instance().GetEquipSprite(e.icon);
        if (row->name) row->name->text = e.name;
        if (row->tips) row->tips->text = e.describe;
        row->SetSliderState(e.unlock, e.cost);
        row->SetCostGold(e.cost);
        // The listeners copy plain numbers, since they run long after this loop. Row clicks and
        // installs carry the row's index, while advertisement and purchase messages carry the
        // table id, and the handlers in EquipViewCtrl differ accordingly.
        const int index = i, id = e.id;
        if (row->bg)
            row->bg->onClick.AddListener(
                [index] { MessageSend::Send(EquipMes::ItemClick, {MessageValue::Int(index)}); });
        if (row->aDBtn)
            row->aDBtn->onClick.AddListener([id] { MessageSend::Send(EquipMes::ADClick, {MessageValue::Int(id)}); });
        if (row->buyBtn)
            row->buyBtn->onClick.AddListener([id] {
                AudioMgr::Instance().Sound(ShotName::getGold);
                MessageSend::Send(EquipMes::BuyClick, {MessageValue::Int(id)});
            });
        if (row->equipBtn)
            row->equipBtn->onClick.AddListener(
                [index] { MessageSend::Send(EquipMes::InstallClick, {MessageValue::Int(index)}); });
    }
}

void EquipView::InitSceneList() {
    const auto& table = SceneListMgr::Instance().GetData();
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const SceneList& s = table[i];
        auto* row = MakeRow<SceneItem>("Prefabs/UI/EquipUI/SceneItem", sceneContent, i);
        if (!row) continue;
        row->sceneID = s.id;
        row->equipedText = view_nodes::CompAt<eng::Text>(row->node(), "scene row", "EquipBtn/Text");
        row->SetButtonState(s.unlock);
        // The store's logic indexes sceneLists; sceneItems holds the same rows for
        // PlayListAnmation.
        sceneLists.push_back(row);
        sceneItems.push_back(row);
        if (row->icon) row->icon->sprite = AtlasMgr::Instance().GetEquipSprite(s.icon);
        if (row->name) row->name->text = s.name;
        if (row->tips) row->tips->text = s.describe;
        row->SetSliderState(s.unlock, s.cost);
        row->SetCostGold(s.cost);
        const int index = i, id = s.id;
        if (row->bg)
            row->bg->onClick.AddListener([index] {
                MessageSend::Send(SceneMes::ItemClick, {MessageValue::Int(index)});
                AudioMgr::Instance().BtnSoun();
            });
        if (row->aDBtn)
            row->aDBtn->onClick.AddListener([id] {
                MessageSend::Send(SceneMes::ADClick, {MessageValue::Int(id)});
                AudioMgr::Instance().BtnSoun();
            });
        if (row->equipBtn)
            row->equipBtn->onClick.AddListener([index] {
                AudioMgr::Instance().BtnSoun();
                MessageSend::Send(SceneMes::InstallClick, {MessageValue::Int(index)});
            });
        if (row->buyBtn)
            row->buyBtn->onClick.AddListener([id] {
                MessageSend::Send(SceneMes::BuyClick, {MessageValue::Int(id)});
                AudioMgr::Instance().Sound(ShotName::getGold);
            });
    }
}

EquipItem* EquipView::RowOfEquip(int id) const {
    for (EquipItem* r : equipRows)
        if (r->equipID == id) return r;
    return nullptr;
}

SceneItem* EquipView::RowOfScene(int id) const {
    for (SceneItem* r : sceneLists)
        if (r->sceneID == id) return r;
    return nullptr;
}

// Lays one entry of the player's record over its row. An owned weapon gets the equip button, no
// bar, and the mark if it is the one in use. For one not owned, the bar is filled only when its
// unlock is 0, as other rows hide it.
void EquipView::InitRefesh(int equipedID, int id, bool isGet, int progress, int needed) {
    EquipItem* row = RowOfEquip(id);
    if (!row) return;
    if (isGet) {
        row->SetButtonState(static_cast<int>(EquipItem::UnlockType::Equip));
        if (id == equipedID) {
            row->SetEquipState(true);
            lastEquipIndex = row->realIndex;
        }
        row->ShowSlider(false);
    } else if (const EquipList* e = EquipListMgr::Instance().GetSingleData(id); e && e->unlock == 0) {
        row->SetSlider(progress, needed);
    }
}

// Moves the check to the given row and tells whether the selection changed. A repeated click
// returns false, which lets ItemClick skip the sound, the title and the equipping. If
// lastItemIndex lies outside the list there is no old row to clear, yet a valid new index still
// counts as a change.
bool EquipView::SetCheckState(int index) {
    if (index < 0 || index >= static_cast<int>(equipRows.size())) return false;
    equipRows[index]->SetCheckState(true);
    bool changed = false;
    if (index != lastItemIndex) {
        if (lastItemIndex >= 0 && lastItemIndex < static_cast<int>(equipRows.size())) {
            equipRows[lastItemIndex]->SetCheckState(false);
            equipRows[lastItemIndex]->SetTipsColor(true);
        }
        changed = true;
    }
    lastItemIndex = index;
    return changed;
}

// Dresses the title for the weapon's quality and, if the row is of type Equip, also puts the
// weapon in use and records it. Selecting an owned weapon is thus enough to equip it; for one not
// owned just the title changes.
void EquipView::CheckQuality(int index, int quality) {
    const std::string q = QualityName(quality);
    if (titleBG)
        if (auto* img = titleBG->GetComponent<eng::Image>())
            img->sprite = AtlasMgr::Instance().GetEquipSprite("BG" + q);
    if (leftImage) leftImage->sprite = AtlasMgr::Instance().GetEquipSprite("Sign" + q);
    if (titleText) titleText->text = q;
    if (index < 0 || index >= static_cast<int>(equipRows.size())) return;
    if (equipRows[index]->unlockType == EquipItem::UnlockType::Equip) {
        EquipWeapon(index);
        EquipDataMgr::Instance().Equipped(equipRows[index]->equipID);
    }
}

void EquipView::Effect() {
    Bounce(leftImage ? leftImage->node() : nullptr, 0.7f, 1.1f, 0.15f, 0.1f);
    if (auto* img = titleBG ? titleBG->GetComponent<eng::Image>() : nullptr) {
        // The fade belongs to the image and the scale to its node, so each target is killed
        // separately before its new start value is set; an older tween would otherwise overwrite
        // it.
        eng::Tweens::Kill(img);
        img->color.a = 0.5f;
        eng::Tweens::Fade(img, 1, 0.3f);
    }
    if (titleBG) {
        eng::Tweens::Kill(titleBG);
        titleBG->set_localScale({0.7f, 0.7f, 0.7f});
        eng::Tweens::Scale(titleBG, 1, 0.1f);
    }
    if (eng::Node* t = titleText ? titleText->node() : nullptr) {
        eng::Tweens::Kill(t);
        t->set_localScale({0.7f, 0.7f, 0.7f});
        eng::Tweens::Scale(t, 1, 0.1f);
    }
}

void EquipView::EquipWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(equipRows.size())) return;
    // The old row is cleared only if it is of type Equip, as clearing shows its equip button,
    // which a row still to be paid for must not have. Clearing before marking also lets the same
    // index be passed twice: the mark goes off and on again.
    if (lastEquipIndex >= 0 && lastEquipIndex < static_cast<int>(equipRows.size()) &&
        equipRows[lastEquipIndex]->unlockType == EquipItem::UnlockType::Equip)
        equipRows[lastEquipIndex]->SetEquipState(false);
    lastEquipIndex = index;
    equipRows[index]->SetEquipState(true);
}

// Switches to the weapon page. Both pages share one scroll rect, so it is pointed at this page's
// viewport and content, while the scene page and its picture go to kAway. The page's own tab
// button is disabled until the other page opens. The message goes out last and lets the controller
// show the weapon and switch the menu.
void EquipView::EquipClick() {
    scenePage = false;
    AudioMgr::Instance().BtnSoun();
    PlaceAt(viewPort, viewPortInitPos);
    PlaceAt(titleBG, titleInitPos);
    PlaceAt(sceneViewport, kAway);
    PlaceAt(sceneImage ? sceneImage->node() : nullptr, kAway);
    if (equipBtn) equipBtn->interactable = false;
    if (sceneBtn) sceneBtn->interactable = true;
    if (scrollRect) {
        scrollRect->viewport = viewPort ? eng::RectTransform::Of(viewPort) : nullptr;
        scrollRect->content = Content ? eng::RectTransform::Of(Content) : nullptr;
    }
    PlayListAnmation();
    MessageSend::Send(EquipMes::EquipClick);
}

void EquipView::SceneClick() {
    scenePage = true;
    if (equipBtn) equipBtn->interactable = true;
    if (sceneBtn) sceneBtn->interactable = false;
    AudioMgr::Instance().BtnSoun();
    if (scrollRect) {
        scrollRect->viewport = sceneViewport ? eng::RectTransform::Of(sceneViewport) : nullptr;
        scrollRect->content = sceneContent ? eng::RectTransform::Of(sceneContent) : nullptr;
    }
    PlaceAt(viewPort, kAway);
    PlaceAt(titleBG, kAway);
    PlaceAt(sceneViewport, sceneViewPortPos);
    PlaceAt(sceneImage ? sceneImage->node() : nullptr, sceneImagePos);
    PlayListAnmation(sceneItems);
    MessageSend::Send(EquipMes::SceneClick);
}

// Moves the check between scene rows but leaves lastSceneEquipIndex as it was, unlike
// SetCheckState for weapons. A caller that stores the new index must do so after this call,
// because the old value is needed to clear the old row.
bool EquipView::SceneItemClick(int index) {
    if (index < 0 || index >= static_cast<int>(sceneLists.size())) return false;
    bool changed = false;
    if (index != lastSceneEquipIndex) {
        if (lastSceneEquipIndex >= 0 && lastSceneEquipIndex < static_cast<int>(sceneLists.size())) {
            sceneLists[lastSceneEquipIndex]->SetCheckState(false);
            sceneLists[lastSceneEquipIndex]->SetTipsColor(true);
        }
        changed = true;
    }
    sceneLists[index]->SetCheckState(true);
    return changed;
}

void EquipView::SetSceneImage(const std::string& icon) {
    if (!sceneImage) return;
    if (sceneImage->sprite && sceneImage->sprite->name == icon) return;
    sceneImage->sprite = AtlasMgr::GetCommonSprite(icon);
}

// The scene counterpart of EquipWeapon, with the same guard on the old row. It tracks the scene in
// use, while lastSceneEquipIndex tracks the checked one; the two differ when the player looks at a
// scene they do not own.
void EquipView::SceneWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(sceneLists.size())) return;
    if (lastSceneIndex >= 0 && lastSceneIndex < static_cast<int>(sceneLists.size()) &&
        sceneLists[lastSceneIndex]->unlockType == SceneItem::SceneUnlockType::Install)
        sceneLists[lastSceneIndex]->SetInstallState(false);
    lastSceneIndex = index;
    sceneLists[index]->SetInstallState(true);
}

// ---- controller ----------------------------------------------------------------------------

const std::vector<MsgId>& EquipViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(EquipMes::ItemClick),    Id(EquipMes::ADClick),   Id(EquipMes::InstallClick),
                                        Id(EquipMes::BuyClick),     Id(EquipMes::ADRefesh),  Id(EquipMes::SceneClick),
                                        Id(EquipMes::EquipClick),   Id(SceneMes::ItemClick), Id(SceneMes::ADClick),
                                        Id(SceneMes::InstallClick), Id(SceneMes::BuyClick),  Id(SceneMes::ADRefesh)};
    return ids;
}

void EquipViewCtrl::ProcessEvent(MessageBody& message) {
    // After CloseFrom clears Opening, messages are dropped until the store is opened again.
    if (!Opening) return;
    // The number is a row index or a table id depending on the message. The tab messages carry
    // none, so an empty payload reads as 0.
    const int v = message.objs.empty() ? 0 : message.objs[0].AsInt();
    switch (message.msgId) {
        case Id(EquipMes::ItemClick): ItemClick(v); break;
        case Id(EquipMes::ADClick): ADClick(v); break;
        case Id(EquipMes::InstallClick): InstallClick(v); break;
        case Id(EquipMes::BuyClick): BuyClick(v); break;
        case Id(EquipMes::ADRefesh): ADRefesh(v); break;
        case Id(EquipMes::SceneClick): SceneClick(); break;
        case Id(EquipMes::EquipClick): EquipClick(); break;
        case Id(SceneMes::ItemClick): SceneItemClick(v); break;
        case Id(SceneMes::ADClick): SceneADClick(v); break;
        case Id(SceneMes::InstallClick): SceneInstallClick(v); break;
        case Id(SceneMes::BuyClick): SceneBuyClick(v); break;
        case Id(SceneMes::ADRefesh): SceneADRefesh(v); break;
        default: break;
    }
}

void EquipViewCtrl::OpenFrom() {
    ViewCtrl::OpenFrom();
    EquipView* v = view();
    if (!v) return;
    // The rows are built once and kept for later openings. With no view the method has already
    // returned, leaving firstOpen true, so the build is tried again next time.
    if (firstOpen) {
        firstOpen = false;
        v->InitList();
        v->InitSceneList();
        RefeshSceneList();
    } else {
        const int equipped = EquipDataMgr::Instance().data().equipID;
        // On a later opening the selection goes back to the weapon in use, so a row left checked
        // but not owned does not stay selected.
        if (EquipItem* row = v->RowOfEquip(equipped)) {
            Opening = true;  // the selection below runs through the open store
            ItemClick(row->realIndex);
        }
        PreviewEquip::Instance().ShowEquip(equipped, v->ShowEquipPos, v->ShowEquipPos, kStandScale);
        v->EquipClick();
    }
    RefeshEquipList();
    if (v->scrollRect) v->scrollRect->SetLateUpdateState(true);
    Opening = true;
}

void EquipViewCtrl::CloseFrom() {
    Opening = false;
    PreviewEquip::Instance().HideEquip();
    if (EquipView* v = view()) {
        if (v->scrollRect) v->scrollRect->SetLateUpdateState(false);
        // InstallClick and SceneInstallClick contain no write of their own, so a choice made there
        // is written here at the latest.
        SceneDataCtrl::Instance().WriteData();
        EquipDataMgr::Instance().WriteData();
    }
    ViewCtrl::CloseFrom();
}

void EquipViewCtrl::RefeshEquipList() {
    EquipView* v = view();
    if (!v) return;
    const EquipDatas& d = EquipDataMgr::Instance().data();
    for (const EquipData& e : d.equipDatas) {
        const EquipList* row = EquipListMgr::Instance().GetSingleData(e.id);
        v->InitRefesh(d.equipID, e.id, e.isGet == 1, e.progress, row && e.isGet != 1 ? row->cost : 0);
    }
}

void EquipViewCtrl::RefeshSceneList() {
    EquipView* v = view();
    if (!v) return;
    const SceneDatas& d = SceneDataCtrl::Instance().data();
    for (const SceneData& s : d.sceneDatas) {
        SceneItem* row = v->RowOfScene(s.id);
        if (!row) continue;
        if (s.isGet == 1) {
            row->SetButtonState(static_cast<int>(SceneItem::SceneUnlockType::Install));
            row->ShowSlider(false);
            if (s.id == d.sceneID) v->SceneWeapon(row->realIndex);
        } else if (const SceneList* t = SceneListMgr::Instance().GetSingleData(s.id); t && t->unlock == 1) {
            row->SetSlider(s.progress, t->cost);
        }
    }
    if (SceneItem* installed = v->RowOfScene(d.sceneID)) {
        // The checked row and the row in use start out as the same one. Without these indices the
        // next click would not know which old row to clear.
        v->lastSceneEquipIndex = v->lastSceneIndex = installed->realIndex;
        installed->SetCheckState(true);
        if (const SceneList* t = SceneRowData(installed->realIndex)) v->SetSceneImage(t->sceneTitle);
        installed->SetTipsColor(false);
    }
}

// Selects a weapon row and updates check, title and preview. The weapon on the stand follows the
// selection even when it is not owned, whereas the equipping inside CheckQuality depends on the
// row's type.
void EquipViewCtrl::ItemClick(int index) {
    EquipView* v = view();
    const EquipList* e = EquipRow(index);
    if (!v || !e) return;
    if (v->SetCheckState(index)) {
        MainViewCtrl& menu = MainViewCtrl::Instance();
        // While Play is false the selection is silent. The flag is raised again at the end,
        // whether or not the row changed, so a silenced call mutes one selection and no more.
        if (menu.Play) AudioMgr::Instance().PlayOneShot(e->soundName);
        v->CheckQuality(index, e->quality);
        PreviewEquip::Instance().ShowEquip(e->id, v->ShowEquipPos, v->ShowEquipPos, kStandScale);
        v->equipRows[index]->ChangeCheckClick();
        v->equipRows[index]->SetTipsColor(false);
        v->Effect();
    }
    MainViewCtrl::Instance().Play = true;
}

void EquipViewCtrl::ADClick(int id) {
    Ads().UserChoseToWatchAd(ADRewardType::GetEquip, id);
    if (EquipView* v = view())
        if (EquipItem* row = v->RowOfEquip(id)) ItemClick(row->realIndex);
}

void EquipViewCtrl::InstallClick(int index) {
    EquipView* v = view();
    const EquipList* e = EquipRow(index);
    if (!v || !e) return;
    EquipDataMgr::Instance().Equipped(e->id);
    v->EquipWeapon(index);
    ItemClick(index);
}

void EquipViewCtrl::BuyClick(int id) {
    EquipView* v = view();
    const EquipList* e = EquipListMgr::Instance().GetSingleData(id);
    EquipItem* row = v ? v->RowOfEquip(id) : nullptr;
    if (!row || !e) return;
    const int price = e->cost;
    // Selected before paying, so the player sees the weapon even if the gold does not suffice.
    // While the row is still of type Buy, this does not equip it.
    ItemClick(row->realIndex);
    if (UserDataCtrl::Instance().Buy(price)) {
        // The type has to become Equip before EquipWeapon runs, because SetButtonState hides the
        // mark that EquipWeapon shows.
        row->SetButtonState(static_cast<int>(EquipItem::UnlockType::Equip));
        row->ShowSlider(false);
        EquipDataMgr::Instance().GetAEquip(id);
        v->EquipWeapon(row->realIndex);
        EquipDataMgr::Instance().Equipped(id);
        Purchase::Commit(EquipDataMgr::Instance());
    } else {
        EquipCoinsViewCtrl::Instance().OpenFrom();
        // Shows the shortfall: a price of 500 with 320 gold gives 180. The dialog is opened first,
        // so that it is there to take the number.
        EquipCoinsViewCtrl::Instance().ShowDetail(price - UserDataCtrl::Instance().data().goldCount);
    }
}

void EquipViewCtrl::ADRefesh(int id) {
    EquipView* v = view();
    const EquipList* e = EquipListMgr::Instance().GetSingleData(id);
    EquipItem* row = v ? v->RowOfEquip(id) : nullptr;
    if (!row || !e) return;
    // The count is taken from the record, not from the message. With a cost of 3, a count of 2
    // just moves the bar to 2/3 and a count of 3 grants the weapon.
    const int done = EquipDataMgr::Instance().GetProgress(id);
    if (done >= e->cost) {
        if (OwnsEquip(id)) return;  // granted already: a late step pays nothing twice
        row->SetButtonState(static_cast<int>(EquipItem::UnlockType::Equip));
        EquipDataMgr::Instance().GetAEquip(id);
        row->ShowSlider(false);
        ItemClick(row->realIndex);
        // ADClick selects this row, so ItemClick may see no change here and equip nothing. These
        // calls put the weapon in use in either case.
        v->EquipWeapon(row->realIndex);
        EquipDataMgr::Instance().Equipped(id);
        EquipDataMgr::Instance().WriteData();
    } else {
        row->SetSlider(done, e->cost);
    }
}

void EquipViewCtrl::EquipClick() {
    EquipView* v = view();
    if (!v) return;
    PreviewEquip::Instance().ShowEquip(EquipDataMgr::Instance().data().equipID, v->ShowEquipPos, v->ShowEquipPos,
                                       kStandScale);
    MainViewCtrl::Instance().SetMianSwitch(MainSwitch::Equip);
}

void EquipViewCtrl::SceneClick() {
    PreviewEquip::Instance().HideEquip();
    // Installs the recorded scene again when the page opens, which puts its check, picture and
    // mark back after the player had looked at another scene.
    if (EquipView* v = view())
        if (SceneItem* row = v->RowOfScene(SceneDataCtrl::Instance().data().sceneID)) SceneInstallClick(row->realIndex);
    MainViewCtrl::Instance().SetMianSwitch(MainSwitch::Scene);
}

void EquipViewCtrl::SceneItemClick(int index) {
    EquipView* v = view();
    const SceneList* s = SceneRowData(index);
    if (!v || !s) return;
    // A newly checked row changes the picture whether owned or not, but only one of type Install
    // is also installed. The index is stored below, after the view has used the old one.
    if (v->SceneItemClick(index)) {
        v->SetSceneImage(s->sceneTitle);
        if (v->sceneLists[index]->unlockType == SceneItem::SceneUnlockType::Install) {
            SceneDataCtrl::Instance().InstallScene(s->id);
            v->SceneWeapon(index);
        }
    }
    v->sceneLists[index]->SetTipsColor(false);
    v->lastSceneEquipIndex = index;
    // Runs on each click on the first row, even when it is already checked.
    if (index == 0) BlockLogic::Instance().SetRandomSceneId();
}

void EquipViewCtrl::SceneADClick(int id) {
    Ads().UserChoseToWatchAd(ADRewardType::GetScene, id);
    EquipView* v = view();
    SceneItem* row = v ? v->RowOfScene(id) : nullptr;
    if (!row) return;
    v->SceneItemClick(row->realIndex);
    if (const SceneList* s = SceneRowData(row->realIndex)) v->SetSceneImage(s->sceneTitle);
}

void EquipViewCtrl::SceneInstallClick(int index) {
    EquipView* v = view();
    const SceneList* s = SceneRowData(index);
    if (!v || !s) return;
    SceneDataCtrl::Instance().InstallScene(s->id);
    v->SceneItemClick(index);
    v->SetSceneImage(s->sceneTitle);
    v->SceneWeapon(index);
    v->sceneLists[index]->SetTipsColor(false);
    v->lastSceneEquipIndex = index;
}

// The common ending of a purchase and of a completed advertisement count: grant, install, select
// and mark the scene. Saving is left to the callers, which differ: SceneBuyClick commits a
// purchase, SceneADRefesh writes the record.
void EquipViewCtrl::OwnScene(int index) {
    EquipView* v = view();
    const SceneList* s = SceneRowData(index);
    if (!v || !s) return;
    SceneItem* row = v->sceneLists[index];
    row->SetButtonState(static_cast<int>(SceneItem::SceneUnlockType::Install));
    row->ShowSlider(false);
    SceneDataCtrl::Instance().GetScene(s->id);
    SceneDataCtrl::Instance().InstallScene(s->id);
    v->SceneItemClick(index);
    v->SetSceneImage(s->sceneTitle);
    v->SceneWeapon(index);
    row->SetTipsColor(false);
    v->lastSceneEquipIndex = index;
}

void EquipViewCtrl::SceneBuyClick(int id) {
    EquipView* v = view();
    const SceneList* s = SceneListMgr::Instance().GetSingleData(id);
    SceneItem* row = v ? v->RowOfScene(id) : nullptr;
    if (!row || !s) return;
    // Paying comes before any grant, so a refusal leaves the scene and its row untouched and only
    // opens the coins dialog.
    if (!UserDataCtrl::Instance().Buy(s->cost)) {
        CoinsViewCtrl::Instance().OpenFrom();
        return;
    }
    OwnScene(row->realIndex);
    Purchase::Commit(SceneDataCtrl::Instance());
}

void EquipViewCtrl::SceneADRefesh(int id) {
    EquipView* v = view();
    const SceneList* s = SceneListMgr::Instance().GetSingleData(id);
    SceneItem* row = v ? v->RowOfScene(id) : nullptr;
    if (!row || !s) return;
    const int done = SceneDataCtrl::Instance().GetProgress(id);
    // Compared with >= so that a count past the cost still grants; the ownership test then keeps a
    // later message from installing the scene again.
    if (done >= s->cost) {
        if (OwnsScene(id)) return;  // granted already
        OwnScene(row->realIndex);
        SceneDataCtrl::Instance().WriteData();
    } else {
        row->SetSlider(done, s->cost);
    }
}

std::string EquipViewCtrl::GetEquipNameByID(int id) {
    const EquipList* e = EquipListMgr::Instance().GetSingleData(id);
    return e ? e->name : std::string();
}

std::string EquipViewCtrl::GetSceneNameByID(int id) {
    const SceneList* s = SceneListMgr::Instance().GetSingleData(id);
    // This is the table's scene field, not the name field that the store row displays.
    return s ? s->scene : std::string();
}

eng::Vec2 EquipViewCtrl::GetShowEquipRectPos() const {
    const EquipView* v = view();
    if (!v || !v->ShowEquip) return {};
    // The stand's place relative to the canvas, unlike ShowEquipPos, which is a world position
    // with the depth offset added.
    return DIYTool::GetRectPosToOtherRect(v->_CanvasRect(), eng::RectTransform::Of(v->ShowEquip));
}

eng::Vec3 EquipViewCtrl::ShowEquipPos() const {
    const EquipView* v = view();
    return v ? v->ShowEquipPos : eng::Vec3{};
}
