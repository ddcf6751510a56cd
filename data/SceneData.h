#pragma once
// Owned and selected scenes, with the rewarded-advertisement progress towards each.
#include <string>
#include <vector>

#include "data/DataCtrl.h"

struct SceneData {
    int id = 0;
    int progress = 0;
    int isGet = 0;

    static constexpr auto Fields() {
        return std::tuple{Field("id", &SceneData::id), Field("progress", &SceneData::progress, 0, kNoMax),
                          Field("isGet", &SceneData::isGet)};
    }
};

class SceneDatas : public IData {
public:
    int sceneID = 3;  // 6 asks for a random scene
    std::vector<SceneData> sceneDatas{{3, 0, 1}};

    static constexpr auto Fields() {
        return std::tuple{Field("sceneID", &SceneDatas::sceneID), Field("sceneDatas", &SceneDatas::sceneDatas)};
    }

    // The first entry of the scene, or nullptr.
    SceneData* GetSceneDataByID(int _sceneID);
    void AddProgress(int _sceneID);
    int GetProgress(int _sceneID);
    // Appends an owned entry, also when the scene already has one: the store shows the
    // latest entry of a scene.
    void GetAScene(int _sceneID);
};

class SceneDataCtrl : public DataCtrl<SceneDataCtrl, SceneDatas> {
public:
    // Registers the advertisement rewards this owner pays.
    static void RegisterAdRewards();
    std::string path() const override { return SavePath("/scene.json"); }
    // Scenes the table does not list are dropped with a warning; an installed scene the table
    // does not list falls back to scene 3.
    SceneDatas& ReadData(const std::string& file) override;

    void GetScene(int id);
    int GetProgress(int _sceneID);
    // Selects the scene; ownership is not checked.
    void InstallScene(int _sceneID);
    void AddProgress(int _sceneID);
};
