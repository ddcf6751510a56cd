/*
 * Runs the backdrop of the menus: Open() shows the two pictures, empties the 3-D scene, resets gun
 * and camera, and starts the ornaments and music, while Close() hides the pictures and ornaments.
 * The music clip is loaded on first need and kept in BGClip, with loading_ guarding the wait.
 */
#include "screens/Main/MainBGViewCtrl.h"

#include <exception>
#include <string>

#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "core/UIManager.h"
#include "engine/log.h"
#include "engine/ui/widgets.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/MainBGEffect.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/SceneMgr.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"

namespace {
// HasInstance() is tested first so that the question does not create the UI manager.
bool SettingsOpen() {
    if (!UIManager::HasInstance()) return false;
    const ViewBase* v = UIManager::Instance().GetView(UIView::SettingView);
    return v && v->isOpen();
}
}  // namespace

void MainBGViewCtrl::AfterCreate() { mainBGEffect = &MainBGEffect::Instance(); }

void MainBGViewCtrl::Open() {
    if (CommonComs::MainImage1) CommonComs::MainImage1->set_enabled(true);
    if (CommonComs::MainImage2) CommonComs::MainImage2->set_enabled(true);
    SceneMgr::Instance().ChangeSceneAsyc(SceneMgr::EmptyScene, nullptr);
    // The gun is reset only if a player already exists; Instance() alone could create one.
    if (PlayerLogic::HasInstance())
        if (Bullet* gun = PlayerLogic::Instance().bullet()) gun->Reset();
    CameraLogic::Instance().ResetCamera();
    if (mainBGEffect) mainBGEffect->Open();
    // The menu music is held back during the novice guide and while the settings are open.
    if (!NoviceGuide::IsNoviceGuide() && !SettingsOpen()) PlayBGMusic();
}

void MainBGViewCtrl::Close() {
    if (CommonComs::MainImage1) CommonComs::MainImage1->set_enabled(false);
    if (CommonComs::MainImage2) CommonComs::MainImage2->set_enabled(false);
    if (mainBGEffect) mainBGEffect->Close();
}

void MainBGViewCtrl::ChangeSprite(int index) {
    // A picture change while the backdrop is hidden reopens all of it, including the scene change
    // and the music.
    if (CommonComs::MainImage1 && !CommonComs::MainImage1->enabled()) Open();
    if (CommonComs::MainImage1)
        CommonComs::MainImage1->sprite = AtlasMgr::Instance().GetMainSprite("bg" + std::to_string(index));
    // Index 0 pairs bg0 with bg1; any higher index pairs with bg0, so 2 gives bg2 and bg0.
    if (CommonComs::MainImage2)
        CommonComs::MainImage2->sprite =
            AtlasMgr::Instance().GetMainSprite("bg" + std::to_string(index <= 0 ? index + 1 : 0));
}

// The two alphas add up to 1: 0.3 here gives 0.3 and 0.7.
void MainBGViewCtrl::SetAlpha(float alpha) {
    if (CommonComs::MainImage1) CommonComs::MainImage1->color = {1, 1, 1, alpha};
    if (CommonComs::MainImage2) CommonComs::MainImage2->color = {1, 1, 1, 1 - alpha};
}

void MainBGViewCtrl::PlayBGMusic() {
    if (BGClip) {
        AudioMgr::Instance().PlayBgMusic(BGClip);
        return;
    }
    // A second request during a load is dropped, since the first one will start the music when it
    // finishes.
    if (loading_ || !IEnumeratorMgr::Instance) return;
    loading_ = true;
    IEnumeratorMgr::Instance->StreamingLoadMp3(
        0,
        [this](std::shared_ptr<eng::AudioClip> clip) {
            loading_ = false;
            try {
                BGClip = std::move(clip);
                // The state may have changed during the load, so the music starts only in
                // GameState::Wind. The clip is kept either way for the next call.
                if (GameLogic::Instance().State() == GameState::Wind) AudioMgr::Instance().PlayBgMusic(BGClip);
            } catch (const std::exception& e) {
                eng::Log::Error(std::string("menu music: ") + e.what());
            }
        },
        [this](int) {
            // Cleared on failure too; otherwise every later request would be turned away above.
            loading_ = false;
            eng::Log::Error("menu music: mp3/0.mp3 could not be read from the packed songs");
        });
}
