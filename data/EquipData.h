#pragma once
// Owned and equipped weapons, with the rewarded-advertisement progress towards each.
#include <string>
#include <vector>

#include "data/DataCtrl.h"

struct EquipData {
    int id = 0;
    int progress = 0;  // rewarded advertisements watched towards it
    int isGet = 0;     // 1 = owned

    static constexpr auto Fields() {
        return std::tuple{Field("id", &EquipData::id), Field("progress", &EquipData::progress, 0, kNoMax),
                          Field("isGet", &EquipData::isGet)};
    }
};

class EquipDatas : public IData {
public:
    int equipID = 2016;
    int firstEquipID = 0;
    std::vector<EquipData> equipDatas{{2016, 0, 1}, {2, 0, 1}};

    static constexpr auto Fields() {
        return std::tuple{Field("equipID", &EquipDatas::equipID), Field("firstEquipID", &EquipDatas::firstEquipID),
                          Field("equipDatas", &EquipDatas::equipDatas)};
    }

    // The weapon's entry; a missing one is created (not owned) and appended.
    EquipData& GetEquipDataByID(int _equipID);
    // Whether the weapon has an entry, owned or not.
    bool IsGet(int _equipID) const;
    void AddProgress(int _equipID);
    int GetProgress(int _equipID);
    void GetAEquip(int _equipID);
};

class EquipDataMgr : public DataCtrl<EquipDataMgr, EquipDatas> {
public:
    // Registers the advertisement rewards this owner pays.
    static void RegisterAdRewards();
    std::string path() const override { return SavePath("/equip.json"); }
    // Weapons the table does not list are dropped with a warning; an equipped weapon the table
    // does not list falls back to the first owned one.
    EquipDatas& ReadData(const std::string& file) override;

    void AddProgress(int equipID);
    int GetProgress(int equipID);
    void GetAEquip(int _equipID);
    void Equipped(int _equipID);
    // The weapon a run can use: the equipped one when the table knows it and it is owned,
    // else the first owned weapon the table knows, else the new record's default; a warning
    // says which was taken instead. The record is not changed.
    int PlayableEquipID();

private:
    int warnedFor_ = 0;  // one warning per fallback, not one per run
};
