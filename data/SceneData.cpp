/*
 * Keeps the list of scenes with their progress, and the installed scene, marking the record when
 * they change. Ad rewards arrive through the handler set by RegisterAdRewards and raise a scene's
 * progress. ReadData checks the loaded record against the scene table before handing it out.
 */
#include "data/SceneData.h"

#include "core/AdRewards.h"
#include "core/MessageCtrl.h"
#include "data/CsvTables.h"
#include "data/FireBaseMgr.h"

// Returns null for an unlisted scene. The pointer goes into the vector, so adding a scene can
// invalidate it.
SceneData* SceneDatas::GetSceneDataByID(int _sceneID) {
    for (auto& s : sceneDatas)
        if (s.id == _sceneID) return &s;
    return nullptr;
}

void SceneDatas::AddProgress(int _sceneID) {
    if (SceneData* s = GetSceneDataByID(_sceneID))
        s->progress += 1;
    else
        sceneDatas.push_back({_sceneID, 1, 0});
}

int SceneDatas::GetProgress(int _sceneID) {
    const SceneData* s = GetSceneDataByID(_sceneID);
    return s ? s->progress : 0;
}

void SceneDatas::GetAScene(int _sceneID) {
    sceneDatas.push_back({_sceneID, 0, 1});
    FireBaseMgr::Instance().LoginEvent("Shop_BuyScene" + std::to_string(_sceneID));
}

void SceneDataCtrl::GetScene(int id) {
    data().GetAScene(id);
    Mark();
}

int SceneDataCtrl::GetProgress(int _sceneID) { return data().GetProgress(_sceneID); }

void SceneDataCtrl::InstallScene(int _sceneID) {
    if (data().sceneID == _sceneID) return;
    data().sceneID = _sceneID;
    Mark();
}

void SceneDataCtrl::AddProgress(int _sceneID) {
    data().AddProgress(_sceneID);
    // Sent after the count is raised, so a listener that reads the progress sees the new value.
    MessageSend::Send(SceneMes::ADRefesh, {MessageValue::Int(_sceneID)});
    Mark();
}

SceneDatas& SceneDataCtrl::ReadData(const std::string& file) {
    SceneDatas& d = DataCtrl::ReadData(file);
    SceneListMgr& table = SceneListMgr::Instance();
    if (table.GetData().empty()) return d;  // no table to check against: keep everything
    // Remembered so that the record is marked below only if an entry was dropped.
    const auto before = d.sceneDatas.size();
    std::erase_if(d.sceneDatas, [&](const SceneData& s) {
        if (table.GetSingleData(s.id)) return false;
        eng::Log::Alert(eng::LogLevel::Warning,
                        "scene.json: scene " + std::to_string(s.id) + " is not in the scene table; dropped");
        return true;
    });
    if (!table.GetSingleData(d.sceneID)) {
        eng::Log::Alert(eng::LogLevel::Warning, "scene.json: installed scene " + std::to_string(d.sceneID) +
                                                    " is not in the scene table; installing 3");
        // Taken from a fresh record; the 3 in the message above is plain text and must be kept
        // equal to that default.
        d.sceneID = SceneDatas{}.sceneID;
        Mark();
    }
    if (d.sceneDatas.size() != before) Mark();
    return d;
}

void SceneDataCtrl::RegisterAdRewards() {
    AdRewards::Register(ADRewardType::GetScene, [](int sceneId) { SceneDataCtrl::Instance().AddProgress(sceneId); });
}
