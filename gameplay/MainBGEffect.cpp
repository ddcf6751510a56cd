/*
 * Fills the menu background with ornaments and moves them while play is set. AfterCreate takes the
 * canvas measures and builds everything from the pool; after that Update moves the same objects,
 * sending those that leave the screen back to the top or to their waiting place. Shapes move on
 * every such step, lines only while their own play flag is set.
 */
#include "gameplay/MainBGEffect.h"

#include "core/AppConstant.h"
#include "core/CommonComs.h"
#include "core/PoolMgr.h"
#include "core/TimeMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui/widgets.h"
#include "gameplay/LBX.h"
#include "gameplay/LX.h"

eng::Node* MainBGEffect::parent() { return CommonComs::MainImage2 ? CommonComs::MainImage2->node() : nullptr; }

void MainBGEffect::AfterCreate() {
    if (TimeMgr::Instance)
        TimeMgr::Instance->AddEvent(TimeState::Share, [this](int i, float t2) { Update(i, t2); });
    else
        eng::Log::Warning("MainBGEffect: no scheduler yet, the ornaments will not move");
    // CreateBGEffect places everything by these four measures, so they are set first.
    PosX = AppConstant::CanvasWidth * 0.5f;
    PosY = AppConstant::CanvasHeight * 0.5f;
    OneLbxPosX = AppConstant::CanvasWidth / 4;
    OneLxPosY = AppConstant::CanvasHeight / 6;
    // The lines start every few seconds for as long as the menu shows (a fetch keeps it up):
    // drawn from the game's sequence, that time would change the draws of the run after it.
    lxRandom_.SeedFromGame(0x4c696e5300000000ULL);  // "LinS"
    CreateBGEffect();
}

void MainBGEffect::CreateBGEffect() {
    for (int i = 0; i <= lbxCount; ++i) {
        const float fi = static_cast<float>(i);
        // The draws stay in this order: the seed decides the layout.
        const float s = eng::Random::Range(0.3f, 1.2f);
        const float r = eng::Random::Range(0.0f, 1.0f);
        const float k = eng::Random::Range(0.5f, 1.0f);
        // The origin is the centre: s = 0.8 and i = 2 give 0.4 - 0.5 of the width, a tenth left of
        // the middle. r puts this shape in the upper half, r2 the next one in the lower.
        CreateLBX(s, k, s * OneLbxPosX * fi - PosX, r * PosY);
        const float r2 = eng::Random::Range(-1.0f, 0.0f);
        const float s2 = eng::Random::Range(0.5f, 1.0f);
        CreateLBX(s2, s2, s2 * OneLbxPosX * fi - PosX, r2 * PosY);
    }
    for (int i = 0; i < lxCount; ++i) {
        const float r = eng::Random::Range(0.1f, 0.3f);
        CreateLX(r, OneLxPosY * static_cast<float>(i));
    }
}

void MainBGEffect::CreateLBX(float scale, float speedScale, float x, float y) {
    auto* lbx = dynamic_cast<LBX*>(PoolMgr::Get(PoolType::LBX));
    if (!lbx) return;
    lbx->SetParent(parent());
    // SetSpeed multiplies the present speed, so it is called once per shape: 50 at 0.5 gives 25,
    // and a second call would give 12.5.
    lbx->SetSpeed(speedScale);
    lbx->SetScale(scale);
    lbx->SetRectPosition({x, y});
    lbxS.push_back(lbx);
}

void MainBGEffect::CreateLX(float speedScale, float y) {
    auto* lx = dynamic_cast<LX*>(PoolMgr::Get(PoolType::LX));
    if (!lx) return;
    lx->SetParent(parent());
    lx->SetSpeed(speedScale);
    // Just off the right edge.
    const eng::Vec2 pos{PosX + lx->RecSize().x + speedScale * PosX, y};
    lx->SetRectPosition(pos);
    // Update puts the line back here after its flight, so this must match the place just set.
    lx->SetStartPoxY(pos);
    lxS.push_back(lx);
}

// Closing only switches the images off and stops Update; places and timer are kept, so Open
// carries on from there.
void MainBGEffect::SetState(bool boo) {
    for (LBX* l : lbxS)
        if (l->image) l->image->set_enabled(boo);
    for (LX* l : lxS)
        if (l->image) l->image->set_enabled(boo);
    play = boo;
}

void MainBGEffect::Update(int, float t2) {
    if (!play) return;
    const float dt = t2 / 1000.0f;
    for (LBX* l : lbxS) {
        l->Rotate(dt);
        l->Move(dt);
        const eng::Vec2 p = l->RectPos();
        if (p.y <= -PosY - l->RecSize().y) l->SetRectPosition({p.x, PosY});
    }
    timer += dt;
    if (timer >= lxInternal) {
        timer = 0;
        // Both draws may pick the same line, or one already flying, so fewer than two new lines
        // may start. timer begins at 5, so the first step launches at once.
        for (int k = 0; k < lxMoveCount && !lxS.empty(); ++k)
            lxS[static_cast<std::size_t>(lxRandom_.Range(0, static_cast<int>(lxS.size())))]->play = true;
    }
    for (LX* l : lxS) {
        if (!l->play) continue;
        l->Move(dt);
        if (l->RectPos().x < -PosX - l->RecSize().x) {
            l->SetRectPosition(l->startPos);
            l->play = false;
        }
    }
}
