#pragma once
// The player's side of a run: reads the primary touch every frame, turns a horizontal drag
// into the gun's sideways position, tells the gun and the camera when the finger goes down
// and comes up, and decides which blocks, bombs and coins the gun's tip has struck (a
// proximity test, no projectile). Hits score, raise the combo and vibrate; a bomb costs the
// health; a coin is collected.
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "engine/math.h"

class Bullet;
class BlockBase;
class BombBase;
class Gold;

class PlayerLogic : public Singleton<PlayerLogic> {
public:
    static constexpr int maxBlockCheckCount = 4;
    static constexpr int maxBombCheckCount = 4;
    static constexpr float kKnockBackZ = -0.95f;  // the tip's local z that pulls the camera back

    // What the player did in the current run, for run reports (reset with ResetTally).
    struct Tally {
        int hits = 0;       // blocks and long-block pieces struck
        int blockHits = 0;  // of them, blocks
        int bombsStruck = 0;
        int coinsHit = 0;
        int maxCombo = 0;
        std::vector<float> hitOffsetsMs;  // |hit time − note time| of each block struck
    };

    PlayerLogic();
    ~PlayerLogic() override;

    std::unique_ptr<Bullet> bullet_;
    int combo = 0;
    float bulletHitDisX = 0.7f;
    float bulleDisforward = -1;
    float bulleDisbehind = 1.5f;
    eng::Vec2 lastPos{0, 0};
    bool firstMove = true;
    bool moveCamera = false;
    bool firstTouch = true;
    eng::Vec2 firstTouchPos{};
    float cutScale = 0;
    Tally tally;

    Bullet* bullet() const { return bullet_.get(); }
    eng::Vec3 BulletPos() const;
    // The aiming sensitivity of the player record.
    float moveSpeed() const;

    // Creates the gun, the drag scale and the per-frame step (Float lane). Once, at start-up.
    void Init();
    void _Update(int t1, float t2);
    void Hit(float t2);
    bool CheckBullet(BlockBase* block);
    bool CheckBombBullet(BombBase* bomb);
    bool CheckGoldBullet(Gold* gold);
    void AddCombo(bool doing);
    void ResetCombo();
    void MainCameraLogic();
    void ResesTouchState();
    void SetFirstMove(bool _firstmove) { firstMove = _firstmove; }
    void GameReady();
    void ChangeEquip();
    void PreviewEquip(int _equipId);
    void HideBullet();
    // The app went to the background / a touch resumed the run after a revive.
    void AppPause();
    void AppResume();
    void BulletStartLog();
    void BulletEndLog();
    void ResetTally();

    // The hit test: the tip T strikes an entity at E when −1 ≤ T.z − E.z ≤ 1.5 and
    // |T.x − E.x| ≤ 0.7; heights are not compared.
    bool IsHit(eng::Vec3 tip, eng::Vec3 entity) const;
    // Score of the combo's latest hit, by the player's score steps.
    static int ComboScore(int combo, bool coinGt);
};
