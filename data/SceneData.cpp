#include "data/SceneData.h"

#include "core/AdRewards.h"
#include "core/MessageCtrl.h"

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
    // Analytics: the prefixed event "Shop_BuyScene" + the scene id is sent here
    // (FireBaseMgr::LoginEvent).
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
    MessageSend::Send(SceneMes::ADRefesh, {MessageValue::Int(_sceneID)});
    Mark();
}

void SceneDataCtrl::RegisterAdRewards() {
    AdRewards::Register(ADRewardType::GetScene, [](int sceneId) { SceneDataCtrl::Instance().AddProgress(sceneId); });
}
