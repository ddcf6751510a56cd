#pragma once
// The weapon model cache: every weapon model is built once, on first use, and kept for the
// life of the app; the run's gun takes its model from here. Also shows a weapon on the
// weapon store's stand.
#include <map>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/math.h"

class Equip;
namespace eng {
class Node;
}

class PreviewEquip : public Singleton<PreviewEquip> {
public:
    static constexpr const char* showStandPath = "Prefabs/Effects/3DEffect/KX_Effect_Stage_001";
    static constexpr const char* kTemplateDir = "Prefabs/Equips/";
    // The model of the new record's weapon (2016), for when no table row names it.
    static constexpr const char* kDefaultModelName = "Accurate";

    std::map<int, std::unique_ptr<Equip>> equips;  // weapon id → model; never destroyed
    std::string equipName;                         // the weapon being built
    int lastEquipID = -1;                          // shown last on the stand; −1: none
    Equip* NowEquip = nullptr;                     // the model on the stand
    eng::Node* showStand = nullptr;
    bool isShow = false;                   // the stand is in place
    eng::Vec3 showRoate{-50, -74, 35};     // local angles of a weapon on the stand
    eng::Vec3 standRotate{-5.979f, 0, 0};  // local angles of the stand

    std::string templatePath() const { return kTemplateDir + equipName; }
    Equip* lastEquip() const;

    // The cached model, built first if needed, with its lines off; null (logged) when the
    // weapon cannot be built.
    Equip* GetEquipByID(int _equipID);
    Equip* CreateEquip(int _equipID);
    // scale: the store's stand stands in the menu's canvas, where a world unit is a design
    // pixel, so the weapon and the stand are shown that much larger there (and back to 1 when
    // they leave it).
    void ShowEquip(int _equipID, eng::Vec3 StandPos, eng::Vec3 equipPos, float scale = 1);
    void HideEquip();
    void ShowStand(eng::Vec3 _standPos);
    void HideStand();

private:
    float showScale_ = 1;  // of the weapon and the stand while shown
};
