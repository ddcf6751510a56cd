#include "data/DataSave.h"

#include "data/AccountSongData.h"
#include "data/EquipData.h"
#include "data/LogEventData.h"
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

void DataSave::Background() {
    WriteCollection();
    WriteIfUsed<LogEventDataCtrl>();
}

void DataSave::Quit() {
    WriteCollection();
    // A desktop window can close mid-run, without going to the background first: the play
    // counted at the run's preparation must not be lost.
    WriteIfUsed<LogEventDataCtrl>();
}
