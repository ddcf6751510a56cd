/*
 * Runs one frame of play from touch to strike. Init subscribes _Update to the scheduler; it turns
 * the touch into a gun position, then calls Hit, which walks the block and bomb lists or the coin
 * list depending on the run state. A strike updates the tally and tells the effects, the screens
 * and the list that owns the entity. Moving comes before testing, so a strike is judged from the
 * gun position of the same frame. The combo lives here too, and sets both the score of a hit and
 * the gun's line.
 */
#include "gameplay/PlayerLogic.h"
#include "gameplay/RunScreens.h"
#include "gameplay/TrackJudge.h"

#include <cmath>

#include "core/AppConstant.h"
#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/TimeMgr.h"
#include "data/EquipData.h"
#include "data/FireBaseMgr.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "engine/input.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraLogic.h"
#include "gameplay/EffectMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/GoldLogic.h"
#include "gameplay/NoviceGuide.h"
#include "gameplay/SceneMgr.h"
#include "gameplay/entities/BlockBase.h"
#include "gameplay/entities/Bombs.h"
#include "gameplay/entities/Gold.h"
#include "music/AudioMgr.h"
#include "music/ShotName.h"

namespace {
// With no main script present, strikes on bombs and coins are still tested, while Invincible falls
// to false, so the default is a normal, mortal run.
bool BulletTest() { return !CommonComs::MainScript || CommonComs::MainScript->BulletTest; }
bool Invincible() { return CommonComs::MainScript && CommonComs::MainScript->Invincible; }
// The remote switches, as the player record last stored them.
bool CoinGt() { return UserDataCtrl::Instance().data().CoinGt == 1; }
bool EquipEt() { return UserDataCtrl::Instance().data().EquipEt == 1; }
bool Running(GameState s) { return s == GameState::BlockRun || s == GameState::GoldRun; }
}  // namespace

// Defined here, where Bullet is a complete type: the header only forward-declares it, and the
// unique_ptr needs the full type to destroy it.
PlayerLogic::PlayerLogic() = default;
PlayerLogic::~PlayerLogic() = default;

// Gives the origin until Init has created the gun.
eng::Vec3 PlayerLogic::BulletPos() const { return bullet_ ? bullet_->_Pos() : eng::Vec3{}; }

float PlayerLogic::moveSpeed() const { return UserDataCtrl::Instance().data().moveSpeed; }

void PlayerLogic::Init() {
    // A second call leaves at once, so there is one gun and one subscription to the frame step.
    if (bullet_) return;
    bullet_ = std::make_unique<Bullet>();
    // Touch distance per unit of gun travel: if the screen were 1080 wide and the gun's range 4,
    // it would be 270, and a full-width drag would span the whole range.
    cutScale = static_cast<float>(AppConstant::ScreenWidth()) / (Bullet::bulletRight - Bullet::bulletLeft);
    // Room for a run's offsets up front, so the list need not grow in the middle of play.
    tally.hitOffsetsMs.reserve(4096);
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Float, [this](int t1, float t2) { _Update(t1, t2); });
}

// Touches are read in the two running states and three waiting ones. In a waiting state the finger
// can be anchored and the hands moved, but the gun is not dragged and nothing is struck.
void PlayerLogic::_Update(int, float t2) {
    GameState s = GameLogic::Instance().State();
    const bool touchStates =
        Running(s) || s == GameState::SensitivitySet || s == GameState::RunWait || s == GameState::AdsWait;
    if (touchStates && bullet_) {
        if (eng::Input::touchHeld()) {
            if (s == GameState::AdsWait) {
                // A touch after a revive resumes the run.
                RunScreens().SetGuideState(false);
                GameLogic::Instance().GameContinue();
                bullet_->PlayTimeLine();
                // Read again because GameContinue may have changed it; the drag and Hit below then
                // act on the resumed state within this frame.
                s = GameLogic::Instance().State();
            }
            const eng::Vec2 p = eng::Input::touchPosition();
            // The first frame of a touch fixes the two anchors together: the finger's position
            // here and the gun's own through SetTouchPos. Later drags are measured from that pair.
            if (firstTouch) {
                firstTouchPos = p;
                bullet_->SetTouchPos();
                CameraLogic::Instance().HandRetreat();
                bullet_->HandForward();
                firstTouch = false;
            }
            // A finger that rests sends no move. The first changed position of a touch is only
            // recorded, since firstMove is still set then.
            if (!(p == lastPos)) {
                if (!firstMove && Running(s)) {
                    // Measured from the anchor, not from the last frame, so steps do not add up
                    // rounding errors. With a cutScale of 270, a drag of 135 asks for 0.5 units at
                    // moveSpeed 5 and for 1.0 at moveSpeed 10.
                    const eng::Vec2 offset = p - firstTouchPos;
                    // Only the sideways part of the drag aims.
                    if (!bullet_->MoveBullet((offset.x / cutScale) * (moveSpeed() / 5.0f))) {
                        // Stopped at an edge: re-anchor, so the reverse drag moves it at once.
                        firstTouchPos = p;
                        bullet_->SetTouchPos();
                    }
                }
                firstMove = false;
                lastPos = p;
            }
        }
        // Lifting the finger arms both flags again, so the next touch sets a new anchor instead of
        // jumping the gun to where the finger lands.
        if (eng::Input::touchUp()) {
            firstTouch = true;
            firstMove = true;
            CameraLogic::Instance().HandForward();
            bullet_->HandRetreat();
        }
        if (Running(s)) Hit(t2);
    }
    // Outside the touch check, so the camera can still return when the run has left the states
    // above.
    MainCameraLogic();
}

// Takes the state afresh and ignores the frame time; a strike depends on positions alone.
void PlayerLogic::Hit(float) {
    const GameState s = GameLogic::Instance().State();
    if (s == GameState::BlockRun) {
        BlockLogic& track = BlockLogic::Instance();
        int examined = 0;
        // Nearest first; a block struck earlier and still listed counts towards the four.
        for (std::size_t i = 0; i < track.Blocks.size() && examined < maxBlockCheckCount; ++i) {
            BlockBase* b = track.Blocks[i];
            // Missed blocks do not use up the limit: with a missed block followed by five others,
            // the first four of those five are tested.
            if (b->isMiss) continue;
            ++examined;
            CheckBullet(b);
        }
        examined = 0;
        for (std::size_t i = 0; i < track.Bombs.size() && examined < maxBombCheckCount;) {
            BombBase* b = track.Bombs[i];
            if (b->isMiss) {
                ++i;
                continue;
            }
            ++examined;
            // A struck bomb leaves the list; the next one moves into its place.
            if (!CheckBombBullet(b) || (i < track.Bombs.size() && track.Bombs[i] == b)) ++i;
        }
    } else if (s == GameState::GoldRun) {
        std::vector<Gold*>& golds = GoldLogic::Instance().Golds;
        // Walked from the back, because a collected coin is removed during the loop; the coins
        // still to be visited keep their indexes.
        for (std::size_t i = golds.size(); i-- > 0;) {
            // Covers a removal that shortens the list by more than the coin just tested.
            if (i >= golds.size()) continue;
            Gold* g = golds[i];
            if (!g->isMiss) CheckGoldBullet(g);
        }
    }
}

// The bounds are read from the members on every call, so a change to one applies from the next
// test.
bool PlayerLogic::IsHit(eng::Vec3 tip, eng::Vec3 entity) const {
    return judge::Strikes(tip, entity, {bulleDisforward, bulleDisbehind, bulletHitDisX});
}

bool PlayerLogic::CheckBullet(BlockBase* block) {
    if (!bullet_) return false;
    // Copied before the block is handed over for removal; the effects and the timing below use
    // this copy.
    const eng::Vec3 e = block->_Pos();
    if (!IsHit(bullet_->grandSonPos(), e)) return false;
    // Entities of another kind earn no combo and no effect here, yet they still count in hits, are
    // removed and vibrate.
    const Entity_Type kind = block->entity_Type();
    if (kind == Entity_Type::LongBlock || kind == Entity_Type::Block) {
        AddCombo(kind == Entity_Type::Block);
        EffectMgr::Instance().PlayEffect(HitEffectOf(*block), EffectDimensionality::_3D, e, {0, 0, 0}, 0.5f, false,
                                         false, true);
        if (bullet_->NeedEffect) {
            const eng::Vec3 g = bullet_->_Pos();
            EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_GunFire_003, EffectDimensionality::_3D,
                                             {g.x, 0, g.z - 12}, {0, 0, 0}, 0.3f, true, false, false);
        }
    }
    ++tally.hits;
    // Distance from the line divided by speed is the time error: 0.5 units at a speed of 10 gives
    // 50 ms. A block with no speed is counted but adds no offset, so the offset list can be
    // shorter than blockHits.
    if (kind == Entity_Type::Block) {
        ++tally.blockHits;
        // The block crosses the judgement line at its note time.
        if (block->moveSpeed > 0)
            tally.hitOffsetsMs.push_back(std::fabs(e.z - SceneConst::PanDingXianZ()) / block->moveSpeed * 1000.0f);
    }
    bullet_->BulletGrandSonRetreat();
    // Read before SignRemoveBlock, after which the block is not touched here again.
    const bool endColor = block->blockColorPos == BlockColorPos::EndColor;
    BlockLogic::Instance().SignRemoveBlock(block);
    if (endColor) SceneMgr::Instance().ChangeSceneColor();
    GameLogic::Instance().Vibrate();
    return true;
}

// Returns true for any struck bomb, whether or not it costs health, because Hit uses the result to
// decide if its index may stay put.
bool PlayerLogic::CheckBombBullet(BombBase* bomb) {
    if (!BulletTest() || !bullet_) return false;
    const eng::Vec3 e = bomb->_Pos();
    if (!IsHit(bullet_->grandSonPos(), e)) return false;
    ++tally.bombsStruck;
    GameLogic::Instance().Vibrate();
    EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_Bomb_002, EffectDimensionality::_3D, e, {0, 0, 0}, 1, true,
                                     false, false);
    BlockLogic::Instance().RemoveBomb(bomb);
    // Checked before the first-death case, so a bomb struck in the tutorial or while invincible
    // does not use up the explanation. It has been tallied and removed all the same.
    if (NoviceGuide::IsNoviceGuide() || Invincible()) return true;
    if (UserDataCtrl::Instance().IsFirstDied()) {
        // The first bomb of a player's life explains bombs instead of costing health.
        GameLogic::Instance().GamePause();
        UserDataCtrl::Instance().ChangeFirsDied();
        RunScreens().OpenFirstDied();
        return true;
    }
    GameRunData::Instance().LostHealth(3);
    return true;
}

// Unlike a block, a coin leaves the combo alone; it adds to the run's collected coins and plays
// its own sound.
bool PlayerLogic::CheckGoldBullet(Gold* gold) {
    if (!BulletTest() || !bullet_) return false;
    const eng::Vec3 e = gold->_Pos();
    if (!IsHit(bullet_->grandSonPos(), e)) return false;
    ++tally.coinsHit;
    GameRunData::Instance().AddHitGold();
    EffectMgr::Instance().PlayEffect(EffectType::KX_Effect_Money_001, EffectDimensionality::_3D, e, {0, 0, 0}, 1, false,
                                     false, true);
    GoldLogic::Instance().RemoveGold(gold);
    AudioMgr::Instance().PlayOneShot(ShotName::getGold);
    return true;
}

// Combos 1 to 9 score 1 and 10 onwards score 2. The step to 3 comes at 50 with coinGt and at 100
// without, so a combo of 60 scores 3 or 2.
int PlayerLogic::ComboScore(int combo, bool coinGt) {
    if (combo < 10) return 1;
    if (combo < (coinGt ? 50 : 100)) return 2;
    return 3;
}

void PlayerLogic::AddCombo(bool doing) {
    // Raised before scoring, so the tenth hit in a row is already worth 2.
    ++combo;
    if (combo > tally.maxCombo) tally.maxCombo = combo;
    GameRunData::Instance().Addsorce(ComboScore(combo, CoinGt()));
    IRunScreens& hud = RunScreens();
    hud.HitLogic();
    // Long-block segments count without the swing.
    hud.SetComboValue(combo, doing);
    // Sent again on every hit from 10 up: 10 to 49 ask for Line2, 50 and more for Line3. The way
    // back to Line1 is ResetCombo.
    if (EquipEt() && bullet_) {
        if (combo >= 50)
            bullet_->ChangeLine(ShowLine::Line3);
        else if (combo >= 10)
            bullet_->ChangeLine(ShowLine::Line2);
    }
}

// The best combo in the tally stays, as it describes the whole run.
void PlayerLogic::ResetCombo() {
    combo = 0;
    RunScreens().SetComboValue(0, false);
    if (EquipEt() && bullet_) bullet_->ChangeLine(ShowLine::Line1);
}

// The moveCamera flag makes each crossing of kKnockBackZ act once. A tip at -0.96 starts the
// retreat, further frames there do nothing, and at -0.90 the camera and gun are sent back.
void PlayerLogic::MainCameraLogic() {
    if (!bullet_ || !bullet_->CanUse) return;
    const float z = bullet_->grandSonLocalPos().z;
    if (z <= kKnockBackZ && !moveCamera) {
        moveCamera = true;
        CameraLogic::Instance().GoRetreat();
        bullet_->BulletForward();
    } else if (z > kKnockBackZ && moveCamera) {
        moveCamera = false;
        CameraLogic::Instance().GoForward();
        bullet_->BulletRetreat();
    }
}

// Does what lifting the finger does, for times when no lift is seen. A finger still down is
// anchored anew on the next frame that reads touches.
void PlayerLogic::ResesTouchState() {
    firstTouch = true;
    firstMove = true;
    CameraLogic::Instance().HandForward();
    if (bullet_) bullet_->HandRetreat();
}

// From here to AppResume the calls are passed to the gun, and do nothing before Init has created
// it.
void PlayerLogic::GameReady() {
    if (bullet_) bullet_->GameReady();
}

void PlayerLogic::ChangeEquip() {
    if (bullet_) bullet_->ChangeEquip();
}

void PlayerLogic::PreviewEquip(int _equipId) {
    if (bullet_) bullet_->ToPreviewEquip(_equipId);
}

void PlayerLogic::HideBullet() {
    if (bullet_) bullet_->Reset();
}

void PlayerLogic::AppPause() {
    if (bullet_) bullet_->StopTimeLine();
}

void PlayerLogic::AppResume() {
    if (bullet_) bullet_->PlayTimeLine();
}

// The ids become part of the event name, so weapon 2016 logs Shop_StartEquip2016.
// RunningLogEvent::RunSuccess calls this when a run starts.
void PlayerLogic::BulletStartLog() {
    FireBaseMgr& log = FireBaseMgr::Instance();
    log.LoginEvent("Shop_StartEquip" + std::to_string(EquipDataMgr::Instance().data().equipID));
    log.LoginEvent("Shop_UseScene" + std::to_string(SceneDataCtrl::Instance().data().sceneID));
}

void PlayerLogic::BulletEndLog() {
    FireBaseMgr::Instance().LoginEvent("Shop_FinishEquip" + std::to_string(EquipDataMgr::Instance().data().equipID));
}

void PlayerLogic::ResetTally() {
    // The running combo is not part of this reset. Clearing the offsets keeps the room reserved in
    // Init.
    tally.hits = tally.blockHits = tally.bombsStruck = tally.coinsHit = tally.maxCombo = 0;
    tally.hitOffsetsMs.clear();
}
