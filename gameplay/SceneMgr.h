#pragma once
// Loads the run's 3-D scene, finds its parts by name, tells old-style scenes from the two new
// ones, scrolls the corridor, wobbles the judgement line, scales the background with the
// camera's depth, raises it at run start and repaints the scene with the next of its three
// texture sets.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/math.h"
#include "gameplay/SceneType.h"
#include "music/IEnumeratorMgr.h"

#include "engine/node_ref.h"
#include "engine/random.h"
#include "engine/render/material.h"

namespace eng {
class MeshRenderer;
}  // namespace eng
class SceneMove;

// The three texture sets of one recoloured renderer: "Textures/<scene>/<renderer>_T1".."_T3".
class SceneMaterials {
public:
    static constexpr int changeTimes = 3;
    std::array<std::shared_ptr<const eng::Texture>, changeTimes> textures;

    SceneMaterials() = default;
    SceneMaterials(const std::string& sceneName, const std::string& rendererName);
    // Texture `_index` counted from 1; null when it failed to load.
    std::shared_ptr<const eng::Texture> GetTextureByIndex(int _index) const;
};

class SceneMgr : public Singleton<SceneMgr> {
public:
    static constexpr const char* EmptyScene = "EmptyScene";
    static constexpr const char* TrilateralSceneName = "KX_Scene_OutSpace_003";
    static constexpr const char* SquareSceneName = "KX_Scene_OutSpace_004";

    SceneInitSuccessCb sceneInitSucces;
    std::string sceneName;
    bool ISNewScene = false;
    ::SceneType SceneType = ::SceneType::None;
    std::vector<SceneMove*> sceneMoves;  // a scroller leaves the list when it is destroyed
    // The scene's parts; they read as null once a scene change destroyed them.
    eng::NodeRef ColorChange;
    eng::NodeRef BGs;
    eng::NodeRef MediumShots;
    eng::NodeRef Pandings;
    eng::Vec3 StartBGScale{1, 1, 1};
    eng::Vec3 StartMediumScale{1, 1, 1};
    float changBGScale1 = 1.5f;
    float changBGScale2 = 0.5f;
    bool shaking = false;
    float panStartX = 25;
    float panStartZ = 1.37f;
    float randomX = 0.15f;
    float randomZ = 0.15f;
    float xTime = 1;
    float ZTime = 1;
    float targetPosX = 0, targetPosZ = 0, dirX = 0, dirZ = 0;
    bool backX = false, backZ = false;
    // Renderers in the order the walk met them, each with its three sets.
    std::vector<std::pair<eng::MeshRenderer*, SceneMaterials>> meshMaterials;
    static constexpr float repaintDelay = 0.2f;  // seconds from a colour change to the repaint
    eng::MaterialPropertyBlock propertyBlock;    // swaps the main texture of each renderer
    int aphlaChangTimes = 1;                     // which set (1-3) is showing

    static eng::Vec3 cameraPos() { return {25, 4, 0.5f}; }  // the camera rig's home
    static constexpr float changScale1 = 1;
    static constexpr float changScale2 = 0.25f;

    void AfterCreate() override;

    // Switches to a scene in the background; completes at once when it is already active.
    // A name with no scene file is an error line and the first old-style scene is loaded.
    void ChangeSceneAsyc(std::string _sceneName, SceneInitSuccessCb _sceneInitSucces);
    // Loads a scene at once, without completion.
    void ChangeScene(const std::string& sceneName);
    void SceneInitSuccess();
    void IsNewScene();
    void InitSceneMove();
    void InitSceneColor();
    void ChangeSceneMove(float _value);
    void ChangeSceneScale(float _cameraZ);
    void ChangSceneBG();
    void ChangeSceneColor();

    void RandomPanPosX();
    void RandomPanPosZ();
    // The Share-lane step: the judgement-line wobble and due repaints.
    void Update(int i, float t2);
    // Puts texture set `aphlaChangTimes` on every renderer that has it.
    void Repaint();

    // The scene actually loaded (the fallback when the requested one has no file).
    static const std::string& ActiveSceneName();
    // The first old-style scene of the scene table that has a scene file; empty when none.
    static std::string FallbackSceneName();

private:
    void Complete(const std::string& requested);
    // Game times at which repaints are due; a fixed ring so colour changes allocate nothing.
    std::array<double, 8> repaintsDue_{};
    int repaintCount_ = 0;
    // The wobble's legs, drawn on the wobble's own clock.
    eng::RandomStream wobbleRandom_;
};
