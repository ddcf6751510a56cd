/*
 * Switches scenes and animates what belongs to them. ChangeSceneAsyc starts a load, Complete
 * checks what came up, and SceneInitSuccess gathers the scene's nodes and renderers before it runs
 * the caller's callback. Colour changes are queued by ChangeSceneColor and painted later by
 * Update, which also moves the judgement line. Node references and renderer lists belong to the
 * active scene and are gathered again after each switch.
 */
#include "gameplay/SceneMgr.h"

#include <algorithm>
#include <cmath>

#include "core/CommonComs.h"
#include "core/PicturesAhead.h"
#include "core/TimeMgr.h"
#include "data/CsvTables.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/res/assets.h"
#include "engine/res/scene.h"
#include "engine/resources.h"
#include "engine/tween/tween.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/SceneMove.h"

namespace {

// The task host's view of an engine scene load.
class EngineSceneLoad : public SceneLoadOperation {
public:
    // Shares ownership of the load, so it lives as long as the task host polls it.
    explicit EngineSceneLoad(std::shared_ptr<eng::SceneLoad> op) : op_(std::move(op)) {}
    bool isDone() const override { return op_->isDone(); }
    float progress() const override { return op_->progress(); }

private:
    std::shared_ptr<eng::SceneLoad> op_;
};

bool IsNewSceneName(const std::string& name) {
    return name == SceneMgr::TrilateralSceneName || name == SceneMgr::SquareSceneName;
}

// Walks the node and its children depth first, pairing every mesh renderer with the texture set
// named after its node.
void CollectRenderers(eng::Node* n, std::vector<std::pair<eng::MeshRenderer*, SceneMaterials>>& out,
                      const std::string& sceneName) {
    for (auto& c : n->components())
        if (auto* r = dynamic_cast<eng::MeshRenderer*>(c.get())) {
            // A renderer already in the list is passed over, so it is not painted twice.
            const bool known = std::any_of(out.begin(), out.end(), [r](const auto& e) { return e.first == r; });
            if (!known) out.emplace_back(r, SceneMaterials(sceneName, n->name()));
        }
    for (std::size_t i = 0; i < n->childCount(); ++i) CollectRenderers(n->child(i), out, sceneName);
}

}  // namespace

// ---- texture sets ----

SceneMaterials::SceneMaterials(const std::string& sceneName, const std::string& rendererName) {
    for (int i = 0; i < changeTimes; ++i) {
        // File numbers start at 1 and array slots at 0: for a renderer named BG, BG_T1 goes to
        // textures[0].
        const std::string path = "Textures/" + sceneName + "/" + rendererName + "_T" + std::to_string(i + 1);
        // A renderer without a set keeps its look on repaint; that is no error.
        if (eng::Resources::Resolve(path, {".png"})) textures[i] = eng::Assets::LoadTexture(path);
    }
}

// Takes the 1-based number of the file names. Null means either a number out of range or a picture
// that was not found, and Repaint skips both.
std::shared_ptr<const eng::Texture> SceneMaterials::GetTextureByIndex(int _index) const {
    if (_index < 1 || _index > changeTimes) return nullptr;
    return textures[_index - 1];
}

// ---- the manager ----

void SceneMgr::AfterCreate() {
    if (eng::Camera* cam = CommonComs::MainCamera) {
        // The position goes on the camera's parent and the tilt on the camera itself, so the two
        // can be changed apart.
        if (eng::Node* rig = cam->node()->parent()) rig->set_position(cameraPos());
        cam->node()->set_localEulerAngles({30.5f, 0, 0});
        cam->fieldOfView = 91.492f;
    }
    if (eng::Camera* fx = CommonComs::Effect3DCamera) {
        // The same angle as the main camera's above; change both together, or effects will no
        // longer be projected like the scene they sit in.
        fx->fieldOfView = 91.492f;
        fx->node()->set_localPosition({0, 0, 0});
        fx->node()->set_localEulerAngles({0, 0, 0});
    }
    // Gives the task host its way to load scenes; LoadSceneAsyc requests made below depend on it.
    IEnumeratorMgr::sceneLoader = [](const std::string& name) -> std::shared_ptr<SceneLoadOperation> {
        return std::make_shared<EngineSceneLoad>(eng::Scenes::LoadAsync(name));
    };
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [this](int i, float t2) { Update(i, t2); });
    else
        eng::Log::Warning("SceneMgr: no scheduler yet, the judgement line will not wobble");
}

const std::string& SceneMgr::ActiveSceneName() { return eng::Scenes::ActiveName(); }

// Takes the first table row that is an old-style scene and really exists; an empty result means
// there is none.
std::string SceneMgr::FallbackSceneName() {
    for (const SceneList& row : SceneListMgr::Instance().GetData())
        if (row.scene != EmptyScene && !IsNewSceneName(row.scene) && eng::Scenes::Exists(row.scene)) return row.scene;
    return {};
}

namespace {
// The latest scene request. A load that finishes after a newer request was made is not that
// request's completion (the menu's empty scene may still be loading when a run asks for its own).
unsigned latestRequest = 0;
}  // namespace

// The callback may run before this returns: when the scene is already up, or when neither it nor a
// fallback exists. Callers must have their own state ready before calling.
void SceneMgr::ChangeSceneAsyc(std::string _sceneName, SceneInitSuccessCb _sceneInitSucces) {
    const unsigned request = ++latestRequest;
    sceneName = std::move(_sceneName);
    // There is one slot for the callback, so a newer request replaces the one still waiting.
    sceneInitSucces = std::move(_sceneInitSucces);
    // A copy, because the fallback may change it while sceneName keeps what was asked for.
    std::string name = sceneName;
    if (!eng::Scenes::Exists(name)) {
        // A run must not wait forever on the loading dialog for a scene that is not there.
        const std::string fallback = FallbackSceneName();
        eng::Log::Error("scene not found: " + name + (fallback.empty() ? "" : "; loading " + fallback + " instead"));
        if (fallback.empty()) {
            SceneInitSuccess();
            return;
        }
        name = fallback;
    }
    // No reload for the scene that is already up, but its nodes and colours are set up afresh.
    if (eng::Scenes::ActiveName() == name) {
        SceneInitSuccess();
        return;
    }
    if (!IEnumeratorMgr::Instance) {
        eng::Log::Error("SceneMgr: no task host to load scene " + name);
        return;
    }
    // The number taken at the start is compared when the load ends. If request 1 finishes after
    // request 2 was made, its completion is dropped and the callback waits for request 2.
    IEnumeratorMgr::Instance->LoadSceneAsyc(name, [this, name, request] {
        if (request == latestRequest) Complete(name);
    });
}

// A scene file that exists but cannot be built leaves the old scene up (the loader said why);
// the run then falls back too rather than playing in the menu's scene.
void SceneMgr::Complete(const std::string& requested) {
    if (eng::Scenes::ActiveName() != requested) {
        const std::string fallback = FallbackSceneName();
        // These conditions also end the recursion: when the fallback itself fails, it equals the
        // requested name, and the run goes on with the scene that is up.
        if (!fallback.empty() && fallback != requested && fallback != eng::Scenes::ActiveName() &&
            IEnumeratorMgr::Instance) {
            eng::Log::Error("scene " + requested + " could not be loaded; loading " + fallback + " instead");
            IEnumeratorMgr::Instance->LoadSceneAsyc(fallback, [this, fallback, request = latestRequest] {
                if (request == latestRequest) Complete(fallback);
            });
            return;
        }
    }
    SceneInitSuccess();
}

// Goes straight to the engine: no request number, no fallback and no callback.
void SceneMgr::ChangeScene(const std::string& name) { eng::Scenes::Load(name); }

void SceneMgr::SceneInitSuccess() {
    // The order matters: InitSceneMove reads the flag set here, and InitSceneColor reads the
    // ColorChange node found by InitSceneMove. The callback comes last, so it finds the scene set
    // up.
    IsNewScene();
    if (eng::Scenes::ActiveName() != EmptyScene) {
        InitSceneMove();
        InitSceneColor();
    } else {
        // The empty scene has none of these nodes, so the references to the previous scene are
        // dropped.
        Pandings.reset();
        BGs.reset();
        MediumShots.reset();
        sceneMoves.clear();
    }
    if (sceneInitSucces) sceneInitSucces();
}

// Sets the flag and the type from the active scene, which may be a fallback and not the scene
// requested. The leading colons reach the enum, as the member of the same name hides it.
void SceneMgr::IsNewScene() {
    const std::string& name = eng::Scenes::ActiveName();
    ISNewScene = IsNewSceneName(name);
    if (name == TrilateralSceneName)
        SceneType = ::SceneType::TrilateralScene;
    else if (name == SquareSceneName)
        SceneType = ::SceneType::SquareScene;
    else
        SceneType = ::SceneType::OldScene;
}

// Finds the scene's moving parts by node name. Without a ColorChange root nothing else is looked
// up; other missing nodes are logged and the rest still works.
void SceneMgr::InitSceneMove() {
    const std::string& scene = eng::Scenes::ActiveName();
    eng::Node* root = nullptr;
    for (eng::Node* r : eng::Scenes::ActiveRoots())
        if (r->name() == "ColorChange") root = r;
    ColorChange.reset(root);
    if (!root) {
        eng::Log::Error("scene " + scene + " has no ColorChange");
        return;
    }
    // Backdrop scaling and the wobble belong to old-style scenes; for the newer ones
    // ChangeSceneScale and ChangSceneBG leave early too.
    if (!ISNewScene) {
        eng::Node* bg = root->Find("BG");
        if (bg) bg->set_localScale({10.5f, 10.5f, 10.5f});
        BGs.reset(bg);
        changBGScale1 = 1.5f;
        eng::Node* medium = root->Find("MediumShot");
        MediumShots.reset(medium);
        eng::Node* line = nullptr;
        for (eng::Node* r : eng::Scenes::ActiveRoots())
            if (r->name() == "pandingxian") line = r;
        Pandings.reset(line);
        if (!bg || !medium || !line)
            eng::Log::Error("scene " + scene + " lacks " +
                            (!bg       ? "ColorChange/BG"
                             : !medium ? "ColorChange/MediumShot"
                                       : "pandingxian"));
        // Taken after the backdrop was set to 10.5, so that is the size ChangeSceneScale works
        // from, whatever the scene file holds.
        if (bg) StartBGScale = bg->localScale();
        if (medium) StartMediumScale = medium->localScale();
        // The wobble runs from the scene's load through the wait and the run; drawn from the
        // game's sequence its legs would move every lane and bomb with how long that wait was.
        wobbleRandom_.SeedFromGame(0x576f626c00000000ULL);  // "Wobl"
        RandomPanPosX();
        RandomPanPosZ();
    }
    // This part applies to both scene styles.
    eng::Node* scroller = root->Find("ScriptMove");
    SceneMove* move = scroller ? scroller->GetComponent<SceneMove>() : nullptr;
    if (move)
        sceneMoves.push_back(move);
    else
        eng::Log::Error("scene " + scene + " has no SceneMove on ColorChange/ScriptMove");
}

void SceneMgr::InitSceneColor() {
    meshMaterials.clear();
    // Set 1 counts as the look the scene starts with, so the first colour change goes to set 2.
    aphlaChangTimes = 1;
    // Repaints still waiting from the previous scene are dropped.
    repaintCount_ = 0;
    if (eng::Node* root = ColorChange.get()) CollectRenderers(root, meshMaterials, eng::Scenes::ActiveName());
    propertyBlock.Clear();
}

void SceneMgr::ChangeSceneMove(float _value) {
    for (SceneMove* m : sceneMoves) m->ChangeSpeed(_value);
}

// Scales both layers from their starting size by the camera's distance from 0.5. With a start of
// 10.5 and changBGScale1 at 1.5, the backdrop is 10.5 at z 0.5 and 9.75 at z 0.
void SceneMgr::ChangeSceneScale(float _cameraZ) {
    eng::Node* bg = BGs.get();
    eng::Node* medium = MediumShots.get();
    if (ISNewScene || !bg || !medium) return;
    const float a = 0.5f - _cameraZ;
    float bgScale, mediumScale;
    if (_cameraZ >= 0) {
        bgScale = StartBGScale.x - a * changBGScale1;
        mediumScale = StartMediumScale.x - a * changScale1;
    } else {
        // Below 0 the second factor takes over for the part past 0.5 only. At z 0 both branches
        // give the same size, so the layers do not jump there.
        bgScale = StartBGScale.x - ((a - 0.5f) * changBGScale2 + changBGScale1 * 0.5f);
        mediumScale = StartMediumScale.x - (changScale1 * 0.5f + (a - 0.5f) * changScale2);
    }
    bg->set_localScale({bgScale, bgScale, bgScale});
    medium->set_localScale({mediumScale, mediumScale, mediumScale});
}

void SceneMgr::ChangSceneBG() {
    eng::Node* bg = BGs.get();
    if (ISNewScene || !bg) return;
    eng::Vec3 p = bg->position();
    // This sets the world height, while the tween that follows rises to a local height.
    p.y = -7;
    bg->set_position(p);
    eng::Tweens::LocalMoveY(bg, 0.7f, 2.0f);
}

void SceneMgr::ChangeSceneColor() {
    // Steps from 1 up to changeTimes and then back to 1.
    aphlaChangTimes = aphlaChangTimes % SceneMaterials::changeTimes + 1;
    // The repaint follows shortly: its pictures get ready meanwhile.
    for (const auto& entry : meshMaterials)
        if (auto tex = entry.second.GetTextureByIndex(aphlaChangTimes)) PicturesAhead::File(tex->file.string());
    EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_ScreenMask_001, EffectDimensionality::_2D, {0, 0, 0},
                                     {0, 0, 0}, 1, true, false, false);
    // A full ring repaints its oldest at once rather than forgetting one.
    if (repaintCount_ == static_cast<int>(repaintsDue_.size())) {
        Repaint();
        std::copy(repaintsDue_.begin() + 1, repaintsDue_.end(), repaintsDue_.begin());
        --repaintCount_;
    }
    // Times are stored in the order of the requests; Update counts due ones from the front and
    // stops at the first that is not.
    repaintsDue_[repaintCount_++] = TimeMgr::GameClock().time() + repaintDelay;
}

// Uses the set number of this moment, not of the request: if two colour changes come before the
// first repaint, both repaints show the newer set.
void SceneMgr::Repaint() {
    // The renderers belong to the scene that was up when they were gathered.
    if (!ColorChange) return;
    for (auto& [renderer, sets] : meshMaterials) {
        auto tex = sets.GetTextureByIndex(aphlaChangTimes);
        if (!tex) continue;
        propertyBlock.SetTexture("_MainTex", tex);
        renderer->SetPropertyBlock(propertyBlock);
    }
}

// Starts a new swing in x. The speed carries the sign of r and scales with it, so a swing out
// takes about xTime seconds whether it is short or long.
void SceneMgr::RandomPanPosX() {
    const float r = wobbleRandom_.Range(-randomX, randomX);
    shaking = true;
    targetPosX = panStartX + r;
    dirX = r / xTime;
    backX = false;
}

// The same for z, with its own reach and time, drawn from the same random sequence.
void SceneMgr::RandomPanPosZ() {
    const float r = wobbleRandom_.Range(-randomZ, randomZ);
    shaking = true;
    targetPosZ = panStartZ + r;
    dirZ = r / ZTime;
    backZ = false;
}

// Repaints come first, because the wobble part returns early in scenes without a judgement line.
void SceneMgr::Update(int, float t2) {
    int due = 0;
    while (due < repaintCount_ && TimeMgr::GameClock().Reached(repaintsDue_[due])) ++due;
    if (due > 0) {
        for (int k = 0; k < due; ++k) Repaint();
        // Moves the waiting times to the front: with three stored and two due, the third lands in
        // slot 0 and the count becomes 1.
        std::copy(repaintsDue_.begin() + due, repaintsDue_.begin() + repaintCount_, repaintsDue_.begin());
        repaintCount_ -= due;
    }

    eng::Node* line = Pandings.get();
    if (!shaking || !line) return;
    // The frame time comes in milliseconds and the speeds are per second, so 16 ms counts as
    // 0.016.
    const float dt = t2 / 1000.0f;
    eng::Vec3 p = line->localPosition();
    if (!backX) {
        p.x += dirX * dt;
        // Frame steps rarely land exactly on the target, so coming within 0.05 counts as arrival
        // and turns the line back.
        if (std::fabs(p.x - targetPosX) < 0.05f) backX = true;
    } else {
        p.x -= dirX * dt;
        p.z += dirZ * dt;
        if (std::fabs(p.x - panStartX) < 0.05f) RandomPanPosX();
    }
    if (!backZ) {
        p.z += dirZ * dt;
        if (std::fabs(p.z - targetPosZ) < 0.05f) backZ = true;
    } else {
        p.z -= dirZ * dt;
        // Back near the start, a new random swing is drawn. The z turns are tested apart from the
        // x ones, so the two need not turn together.
        if (std::fabs(p.z - panStartZ) < 0.05f) RandomPanPosZ();
    }
    // Written once, after both axes have been worked out on the local copy.
    line->set_localPosition(p);
}
