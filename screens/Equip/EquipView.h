#pragma once
// The store on the main menu's Equip tab: a weapon page (bought with coins or earned with
// rewarded advertisements, equipped with one tap, shown turning on the stand) and a scene
// page (the same for the run's background scene; the first row stands for a random scene).
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"
#include "screens/common/ItemView.h"

namespace eng {
class Button;
class Image;
class Node;
class Slider;
class Text;
}  // namespace eng
class M_ScrollRect;
struct EquipList;
struct SceneList;

// Quality names by the table's quality (1–4); anything else is the empty name.
std::string QualityName(int quality);

// What a store row shows and touches; weapon and scene rows share the layout.
class StoreRow : public ItemView {
public:
    eng::Node* Item = nullptr;
    int realIndex = 0;
    eng::Button* bg = nullptr;
    eng::Image* check = nullptr;
    eng::Text* name = nullptr;
    eng::Text* tips = nullptr;
    eng::Image* iconBg = nullptr;
    eng::Image* icon = nullptr;
    eng::Slider* slider = nullptr;
    eng::Text* sliderText = nullptr;
    eng::Button* aDBtn = nullptr;
    eng::Button* buyBtn = nullptr;
    eng::Text* goldText = nullptr;
    eng::Button* equipBtn = nullptr;
    eng::Node* equiped = nullptr;

    void Bind();
    void SetSlider(int value, int allCost);
    void ShowSlider(bool on);
    void SetCostGold(int count);
    void SetCheckState(bool state);
    // Dim when back (not selected); the selected gold yellow plays the selection bounce.
    void SetTipsColor(bool back);
    void ChangeCheckClick();
    // Shown buttons, for dumps and tests.
    bool Shows(const eng::Button* b) const;
    bool SliderShown() const;
    bool MarkShown() const;
};

class EquipItem : public StoreRow {
public:
    enum class UnlockType { AD = 0, Buy = 1, Equip = 2, Equiped = 3 };
    int equipID = 0;
    UnlockType unlockType = UnlockType::AD;

    void SetButtonState(int state);
    void SetSliderState(int type, int Cost);
    void SetIconBg(int quality);
    void SetEquipState(bool state);
};

class SceneItem : public StoreRow {
public:
    enum class SceneUnlockType { Buy = 0, AD = 1, Install = 2 };
    int sceneID = 0;
    SceneUnlockType unlockType = SceneUnlockType::Buy;
    eng::Text* equipedText = nullptr;

    void SetButtonState(int state);
    void SetSliderState(int type, int Cost);
    void SetInstallState(bool state);
};

class EquipView : public ListView {
public:
    std::string _path() const override { return ViewBase::_path(); }
    eng::Node* _root() const override { return ViewBase::_root(); }
    UIView _UIType() const override { return UIView::EquipView; }
    void InitCommponent() override;

    M_ScrollRect* scrollRect = nullptr;
    eng::Node* viewPort = nullptr;
    eng::Vec2 viewPortInitPos;
    eng::Node* Content = nullptr;
    eng::Node* sceneViewport = nullptr;
    eng::Vec2 sceneViewPortPos;
    eng::Node* sceneContent = nullptr;
    eng::Node* titleBG = nullptr;
    eng::Vec2 titleInitPos;
    eng::Image* leftImage = nullptr;
    eng::Text* titleText = nullptr;
    eng::Button* equipBtn = nullptr;
    eng::Button* sceneBtn = nullptr;
    eng::Image* sceneImage = nullptr;
    eng::Vec2 sceneImagePos;
    eng::Node* ShowEquip = nullptr;
    eng::Vec3 ShowEquipPos;

    std::vector<EquipItem*> equipRows;  // lists, typed
    std::vector<SceneItem*> sceneLists;
    std::vector<ItemView*> sceneItems;  // sceneLists for the entry slide
    int allItemCount = 0;
    int lastItemIndex = -1;
    int lastEquipIndex = -1;
    int lastSceneEquipIndex = -1;
    int lastSceneIndex = -1;
    bool scenePage = false;

    void InitList();
    void InitSceneList();
    EquipItem* RowOfEquip(int id) const;
    SceneItem* RowOfScene(int id) const;
    void InitRefesh(int equipedID, int id, bool isGet, int progress, int needed);
    // True when the selection changed.
    bool SetCheckState(int index);
    void CheckQuality(int index, int quality);
    void Effect();
    void EquipWeapon(int index);
    // The page switch: the weapon page, or the scene page.
    void EquipClick();
    void SceneClick();
    // Scene page.
    bool SceneItemClick(int index);
    void SetSceneImage(const std::string& icon);
    void SceneWeapon(int index);
};

class EquipViewCtrl : public ViewCtrl<EquipViewCtrl> {
public:
    bool firstOpen = true;
    bool Opening = false;

    UIView _UIType() const override { return UIView::EquipView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    void OpenFrom() override;
    void CloseFrom() override;

    void ItemClick(int index);
    void ADClick(int id);
    void InstallClick(int index);
    void BuyClick(int id);
    void ADRefesh(int id);
    void EquipClick();
    void SceneClick();
    void SceneItemClick(int index);
    void SceneADClick(int id);
    void SceneInstallClick(int index);
    void SceneBuyClick(int id);
    void SceneADRefesh(int id);

    static std::string GetEquipNameByID(int id);
    static std::string GetSceneNameByID(int id);
    eng::Vec2 GetShowEquipRectPos() const;
    eng::Vec3 ShowEquipPos() const;

    EquipView* view() const { return ViewAs<EquipView>(); }

private:
    void RefeshEquipList();
    void RefeshSceneList();
    void OwnScene(int index);
};

// Whether the player owns the weapon / the scene (an entry with isGet 1).
bool OwnsEquip(int id);
bool OwnsScene(int id);
