/*
 * Writes the changed records of controllers already in use, and gathers the game's records into
 * one JSON object. Background and Quit share WriteCollection and then add the analytics record,
 * while Snapshot goes through Take for each controller.
 */
#include "data/DataSave.h"

#include <filesystem>

#include "data/AccountSongData.h"
#include "data/AppSetData.h"
#include "data/EquipData.h"
#include "data/GradeData.h"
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
template <class Ctrl>
void Take(nlohmann::json& out) {
    // Unlike WriteIfUsed, this creates the controller if needed, and data() then reads its file,
    // so a snapshot also covers records not used so far.
    Ctrl& c = Ctrl::Instance();
    // The key is the bare file name, such as "equip.json".
    out[std::filesystem::path(c.path()).filename().string()] =
        nlohmann::json::parse(json_record::ToValue(c.data()).dump());
}
}  // namespace

nlohmann::json DataSave::Snapshot() {
    nlohmann::json out = nlohmann::json::object();
    Take<UserDataCtrl>(out);
    Take<EquipDataMgr>(out);
    Take<SceneDataCtrl>(out);
    Take<AccountSongDataCtrl>(out);
    Take<AppSetDataCtrl>(out);
    Take<GradeDataCtrl>(out);
    return out;
}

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
