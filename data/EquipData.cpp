/*
 * Keeps the player's weapons: which are owned, which is equipped and how many advertisements count
 * towards each. EquipDatas changes the entries; EquipDataMgr wraps it, loads the record on first
 * access, checks it against the weapon table and calls Mark after a change so that a later
 * WriteData saves it. An entry alone does not mean ownership; isGet == 1 does.
 */
#include "data/EquipData.h"

#include <algorithm>

#include "core/AdRewards.h"
#include "core/MessageCtrl.h"
#include "data/CsvTables.h"
#include "data/FireBaseMgr.h"
#include "engine/log.h"

// The reference points into the vector, so a later call that appends another weapon may invalidate
// it.
EquipData& EquipDatas::GetEquipDataByID(int _equipID) {
    for (auto& e : equipDatas)
        if (e.id == _equipID) return e;
    equipDatas.push_back({_equipID, 0, 0});
    return equipDatas.back();
}

bool EquipDatas::IsGet(int _equipID) const {
    return std::any_of(equipDatas.begin(), equipDatas.end(), [&](const EquipData& e) { return e.id == _equipID; });
}

void EquipDatas::AddProgress(int _equipID) { GetEquipDataByID(_equipID).progress += 1; }

// Asking about an unknown weapon appends a not-owned entry for it and returns 0.
int EquipDatas::GetProgress(int _equipID) { return GetEquipDataByID(_equipID).progress; }

// A weapon with an entry, even one that only carries progress, is switched to owned and keeps its
// progress. One without gets a new entry and a shop event.
void EquipDatas::GetAEquip(int _equipID) {
    if (IsGet(_equipID)) {
        GetEquipDataByID(_equipID).isGet = 1;
        eng::Log::Error("  ___  多次添加的 id" + std::to_string(_equipID));
        return;
    }
    equipDatas.push_back({_equipID, 0, 1});
    FireBaseMgr::Instance().LoginEvent("Shop_BuyEquip" + std::to_string(_equipID));
}

// The count is raised before the messages go out, so a listener that asks GetProgress gets the new
// value.
void EquipDataMgr::AddProgress(int equipID) {
    data().AddProgress(equipID);
    MessageSend::Send(EquipMes::ADRefesh, {MessageValue::Int(equipID)});
    MessageSend::Send(SceneEquipMes::ADRefesh, {MessageValue::Int(equipID)});
    Mark();
}

int EquipDataMgr::GetProgress(int equipID) { return data().GetProgress(equipID); }

void EquipDataMgr::GetAEquip(int _equipID) {
    eng::Log::Error("___________");
    data().GetAEquip(_equipID);
    data().equipID = _equipID;
    Mark();
}

// Equipping the weapon already in use marks nothing, so it causes no file write.
void EquipDataMgr::Equipped(int _equipID) {
    if (data().equipID == _equipID) return;
    data().equipID = _equipID;
    Mark();
}

EquipDatas& EquipDataMgr::ReadData(const std::string& file) {
    EquipDatas& d = DataCtrl::ReadData(file);
    EquipListMgr& table = EquipListMgr::Instance();
    if (table.GetData().empty()) return d;  // no table to check against: keep everything
    const auto before = d.equipDatas.size();
    std::erase_if(d.equipDatas, [&](const EquipData& e) {
        if (table.GetSingleData(e.id)) return false;
        eng::Log::Alert(eng::LogLevel::Warning,
                        "equip.json: weapon " + std::to_string(e.id) + " is not in the weapon table; dropped");
        return true;
    });
    // Unlisted entries are gone by now, so the first owned one left is in the table. With 50
    // equipped but unlisted, and entries 7 (not owned) and 9 (owned), 9 is equipped.
    if (!table.GetSingleData(d.equipID)) {
        const auto first =
            std::find_if(d.equipDatas.begin(), d.equipDatas.end(), [](const EquipData& e) { return e.isGet == 1; });
        const int fallback = first != d.equipDatas.end() ? first->id : EquipDatas{}.equipID;
        eng::Log::Alert(eng::LogLevel::Warning, "equip.json: equipped weapon " + std::to_string(d.equipID) +
                                                    " is not in the weapon table; equipping " +
                                                    std::to_string(fallback));
        // No owned weapon is left: the whole list, progress included, gives way to a new record's
        // weapons 2016 and 2.
        if (first == d.equipDatas.end()) d.equipDatas = EquipDatas{}.equipDatas;
        d.equipID = fallback;
        Mark();
    }
    if (d.equipDatas.size() != before) Mark();
    return d;
}

int EquipDataMgr::PlayableEquipID() {
    const EquipDatas& d = data();
    auto known = [](int id) { return EquipListMgr::Instance().GetSingleData(id) != nullptr; };
    auto owned = [&d](int id) {
        return std::any_of(d.equipDatas.begin(), d.equipDatas.end(),
                           [id](const EquipData& e) { return e.id == id && e.isGet == 1; });
    };
    if (known(d.equipID) && owned(d.equipID)) return d.equipID;
    int use = EquipDatas{}.equipID;
    for (const EquipData& e : d.equipDatas)
        if (e.isGet == 1 && known(e.id)) {
            use = e.id;
            break;
        }
    const std::string why = !known(d.equipID) ? " is not in the weapon table" : " is not owned";
    // A run that repeats the last fallback stays silent; a different fallback warns again.
    if (use != warnedFor_) {
        eng::Log::Alert(eng::LogLevel::Warning, "equipped weapon " + std::to_string(d.equipID) + why +
                                                    "; the run uses weapon " + std::to_string(use));
        warnedFor_ = use;
    }
    return use;
}

void EquipDataMgr::RegisterAdRewards() {
    AdRewards::Register(ADRewardType::GetEquip, [](int equipId) { EquipDataMgr::Instance().AddProgress(equipId); });
}
