#pragma once
// The in-run outfit picker: before a run starts, a carousel of every weapon that wraps around
// endlessly and snaps the weapon nearest the centre into place; a weapon can be tried on the
// gun, bought, earned by videos or equipped; then the run starts or the mode picker returns.
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"
#include "screens/common/ItemView.h"

namespace eng {
class Button;
class Image;
class Node;
class RectTransform;
class Text;
}  // namespace eng
class M_ScrollRect;

class SceneEquipItem : public ItemView {
public:
    float selfPosx() const override { return 340; }
    eng::Image* icon = nullptr;
    int listIndex = 0;  // index into the weapon table
    int ID = 0;         // weapon id
};

class SceneEquipView : public ListView {
public:
    static constexpr float ItemWidth = 194;  // tile pitch

    std::string _path() const override { return ViewBase::_path(); }
    eng::Node* _root() const override { return ViewBase::_root(); }
    UIView _UIType() const override { return UIView::SceneEquipView; }
    void InitCommponent() override;

    M_ScrollRect* scrollRect = nullptr;
    eng::RectTransform* ScrollView = nullptr;  // the viewport
    eng::RectTransform* Content = nullptr;
    eng::Node* equip = nullptr;
    eng::Node* check = nullptr;
    eng::Text* name = nullptr;
    eng::Text* describe = nullptr;
    eng::Text* progress = nullptr;
    eng::Node* equiped = nullptr;
    eng::Button* buyBtn = nullptr;
    eng::Text* costText = nullptr;
    eng::Button* equipBtn = nullptr;
    eng::Button* aDBtn = nullptr;

    std::vector<SceneEquipItem*> tiles;  // in data order
    int allItemCount = 0;
    eng::Vec2 backPos;
    bool Back = false;
    SceneEquipItem* BeChecked = nullptr;
    SceneEquipItem* NewChecked = nullptr;
    int lastMiddleIndex = -1;

    void InitList();
    SceneEquipItem* TileOf(int weaponId) const;
    // Moves a marker onto the tile (its child, centred, scale 1).
    static void MarkTile(eng::Node* marker, SceneEquipItem* tile);
    // Pulls the tile to the centre line.
    void ToMiddle(SceneEquipItem* tile);
    // Keeps the content between -3 and -1 tile pitches by moving a tile round the end.
    void ScrollChangeUpdate();
    // After a fling: the tile whose centre is within half a pitch of the centre line.
    void CheckOne();
    // The per-frame pull; true on the frame it settles.
    bool StepBack();
    // 0 AD, 1 Buy, 2 Equip, 3 Equiped: the buttons and texts of the centred weapon.
    void ShowState(int state, int listIndex);
    int shownState = -1;
};

class SceneEquipViewCtrl : public ViewCtrl<SceneEquipViewCtrl> {
public:
    SceneEquipViewCtrl();
    bool FirstOpen = true;
    bool IsOpen = false;
    int ChcekIndex = -1;

    UIView _UIType() const override { return UIView::SceneEquipView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    void OpenFrom() override;
    void CloseFrom() override;
    void Update(float ms);

    void CheckOne(int listIndex);
    void EquipRefesh(int id);
    void ItemClick(SceneEquipItem* item);
    void Close();
    void SceneEquipBack();
    SceneEquipView* view() const { return ViewAs<SceneEquipView>(); }

private:
    void ShowEquipped();
};
