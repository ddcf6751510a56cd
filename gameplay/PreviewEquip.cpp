/*
 * Builds weapon models on demand and moves them on and off the store's stand. CreateEquip looks in
 * the map first, and otherwise loads, checks and parks a new model. ShowEquip and the run's gun
 * share these same instances, so whatever the stand changes on a model (scale, layer, rotation)
 * has to be put back when it leaves. Hiding means moving far away, not destroying.
 */
#include "gameplay/PreviewEquip.h"

#include <functional>

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "data/CsvTables.h"
#include "data/EquipData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/res/template.h"
#include "gameplay/Equip.h"

namespace {
// Far outside the view; parked models stay in the scene, ready for use.
constexpr eng::Vec3 kParkPos{-5000, -5000, 0};
}

// Null while nothing has been shown, as no weapon is stored under -1.
Equip* PreviewEquip::lastEquip() const {
    auto it = equips.find(lastEquipID);
    return it == equips.end() ? nullptr : it->second.get();
}

Equip* PreviewEquip::GetEquipByID(int _equipID) {
    Equip* e = CreateEquip(_equipID);
    if (e) e->ChangeLine(ShowLine::None);
    return e;
}

// The name goes into the equipName member because templatePath() reads it from there. A failed
// build is not stored, so the next request tries again.
Equip* PreviewEquip::CreateEquip(int _equipID) {
    if (auto it = equips.find(_equipID); it != equips.end()) return it->second.get();
    const EquipList* row = EquipListMgr::Instance().GetSingleData(_equipID);
    equipName = row ? row->name : std::string();
    if (!row && _equipID == EquipDatas{}.equipID) {
        // The new record's weapon with no table to name it (an empty table): its model is
        // still packed, so a run can start.
        equipName = kDefaultModelName;
        eng::Log::Alert(eng::LogLevel::Warning, "the weapon table has no weapon " + std::to_string(_equipID) +
                                                    "; using its packed model \"" + equipName + "\"");
    }
    // An unknown weapon has no name; its template path names no file and the loader says so.
    auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, templatePath());
    if (!tmpl) {
        eng::Log::Error("weapon " + std::to_string(_equipID) + " has no model at \"" + templatePath() + "\"");
        return nullptr;
    }
    std::string error;
    eng::Node* root = tmpl->Instantiate(CommonComs::MainObj, &error);
    if (!root) {
        eng::Log::Error(error);
        return nullptr;
    }
    root->set_name(equipName + "(Clone)");
    auto model = std::make_unique<Equip>(root);
    if (!model->missing().empty()) {
        // A model without the nodes the gun drives cannot be used.
        eng::Log::Error("weapon model \"" + templatePath() + "\" has no node \"" + model->missing() + "\"");
        // The model was already placed under the main object, so its root is removed from the
        // scene as well.
        root->Destroy();
        return nullptr;
    }
    root->set_position(kParkPos);
    // Taken before the move: the map takes over ownership, but the model's address stays the same.
    Equip* e = model.get();
    equips[_equipID] = std::move(model);
    return e;
}

void PreviewEquip::ShowEquip(int _equipID, eng::Vec3 StandPos, eng::Vec3 equipPos, float scale) {
    // Set first, because ShowStand and the lift below both read it.
    showScale_ = scale;
    // Returns the previous weapon to its plain state before the next one appears; showing the same
    // weapon again skips this.
    if (lastEquipID != -1 && lastEquipID != _equipID) {
        if (Equip* last = lastEquip()) {
            last->SetPosition(kParkPos);
            last->SetRotation({0, 0, 0});
            if (last->GameObj) last->GameObj->set_localScale({1, 1, 1});
            last->NeedChangeLayer(AppLayers::DefaultLayer);
            last->StopTimeLine();
        }
    }
    ShowStand(StandPos);
    Equip* e = CreateEquip(_equipID);
    if (!e) return;
    // The lift grows with the scale: at scale 100 most weapons rise by 80, and weapon 2 moves 20
    // sideways and 90 up.
    const eng::Vec3 lift = (_equipID == 2 ? eng::Vec3{0.2f, 0.9f, 0} : eng::Vec3{0, 0.8f, 0}) * showScale_;
    if (e->GameObj) e->GameObj->set_localScale({showScale_, showScale_, showScale_});
    e->SetPosition(equipPos + lift);
    e->SetRotation(showRoate);
    e->NeedChangeLayer(AppLayers::Effect2DLayer);
    e->PlayTimeLine();
    e->ShowBell(true);
    NowEquip = e;
    lastEquipID = _equipID;
    e->ChangeLine(ShowLine::None);
}

// NowEquip and lastEquipID stay set, so showing another weapon later parks this one once more.
void PreviewEquip::HideEquip() {
    if (NowEquip) {
        NowEquip->SetPosition(kParkPos);
        if (NowEquip->GameObj) NowEquip->GameObj->set_localScale({1, 1, 1});
        NowEquip->NeedChangeLayer(AppLayers::DefaultLayer);
        NowEquip->ShowBell(false);
    }
    HideStand();
}

void PreviewEquip::ShowStand(eng::Vec3 _standPos) {
    // While the stand is in place, a new position or scale is not applied; HideStand has to come
    // first.
    if (isShow) return;
    // Built on first use and kept. After a failed load the pointer stays null and isShow false, so
    // the next call tries again.
    if (!showStand) {
        auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, showStandPath);
        std::string error;
        if (tmpl) showStand = tmpl->Instantiate(CommonComs::MainObj, &error);
        if (!showStand) {
            if (!error.empty()) eng::Log::Error(error);
            return;
        }
    }
    showStand->set_position(_standPos);
    showStand->set_localEulerAngles(standRotate);
    showStand->set_localScale({showScale_, showScale_, showScale_});
    // Drawn with the weapon on it, by the camera of the layer the weapon stands on.
    std::function<void(eng::Node*)> layer = [&](eng::Node* n) {
        n->set_layer(AppLayers::Effect2DLayer);
        for (std::size_t i = 0; i < n->childCount(); ++i) layer(n->child(i));
    };
    // The walk covers the whole subtree, since the layer is set node by node.
    layer(showStand);
    isShow = true;
}

void PreviewEquip::HideStand() {
    if (!showStand) return;
    showStand->set_position(kParkPos);
    isShow = false;
}
