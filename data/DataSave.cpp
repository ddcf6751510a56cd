/*
 * Writes the player, weapon, scene and song-account records through one shared list, so both save
 * points cover the same set; a controller without an instance is skipped.
 */
#include "data/DataSave.h"

#include "data/AccountSongData.h"
#include "data/EquipData.h"
#include "data/SceneData.h"
#include "data/UserData.h"

namespace {
template <class Ctrl>
void WriteIfUsed() {
    if (Ctrl* c = Ctrl::InstanceOrNull()) c->WriteData();
}

void WriteCollection() {
    WriteIfUsed<UserDataCtrl>();
    WriteIfUsed<EquipDataMgr>();
    WriteIfUsed<SceneDataCtrl>();
    WriteIfUsed<AccountSongDataCtrl>();
}
}  // namespace

void DataSave::Background() { WriteCollection(); }

void DataSave::Quit() { WriteCollection(); }
