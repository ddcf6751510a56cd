#include "app/bot/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/screen.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GoldLogic.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/entities/BlockBase.h"
#include "gameplay/entities/Bombs.h"
#include "gameplay/entities/Gold.h"

namespace {

constexpr float kFingerY = 1000;      // top-left design pixels: mid-track, clear of the HUD's buttons
constexpr float kEdgePx = 8;          // the finger stays this far inside the screen
constexpr float kSafeGap = 0.82f;     // sideways distance kept from a hazard (a strike is ≤ 0.7)
constexpr float kSearchStep = 0.02f;  // resolution of the search for a safe place
// A hit's recoil pulls the tip back by up to 1 in depth, so a bomb the tip has passed can come
// back into its window; bombs stay hazards until they are that far behind.
constexpr float kRecoilReach = 1.0f;

struct Levels {
    float skipBlock;  // chance to let a block or coin pass
    float aimBomb;    // chance to take a bomb for a block
};
Levels LevelOf(BotLevel l) {
    switch (l) {
        case BotLevel::Perfect: return {0, 0};
        case BotLevel::Good: return {0.04f, 0};
        case BotLevel::Poor: return {0.3f, 0.15f};
        case BotLevel::Reckless: return {0, 1};
    }
    return {0, 0};
}

// One frame's step of a block's sideways sweep (as the track will move it next).
float NextX(const BlockBase& b, float dt) {
    float x = b._Pos().x;
    if (!b.CanMove) return x;
    if (b.m_Dir == BlockBase::Dir::EndPos)
        x += b.moveXSpeed * dt;
    else if (b.m_Dir == BlockBase::Dir::StartPos)
        x -= b.moveXSpeed * dt;
    return x;
}

}  // namespace

const char* BotLevelName(BotLevel l) {
    switch (l) {
        case BotLevel::Perfect: return "perfect";
        case BotLevel::Good: return "good";
        case BotLevel::Poor: return "poor";
        case BotLevel::Reckless: return "reckless";
    }
    return "?";
}

std::optional<BotLevel> BotLevelFromName(std::string_view name) {
    for (BotLevel l : {BotLevel::Perfect, BotLevel::Good, BotLevel::Poor, BotLevel::Reckless})
        if (name == BotLevelName(l)) return l;
    return std::nullopt;
}

AutoplayBot::AutoplayBot(BotLevel level, std::uint64_t seed, const eng::FrameClock& clock)
    : level_(level), clock_(clock), rng_(seed ^ 0x5eedb07ULL) {}

float AutoplayBot::Draw01() {
    return static_cast<float>(static_cast<double>(rng_() >> 11) * (1.0 / 9007199254740992.0));
}

const AutoplayBot::Choice& AutoplayBot::ChoiceFor(const void* entity, float z, bool bomb) {
    auto it = choices_.find(entity);
    // A pooled entity that comes back is a new one: it reappears farther away.
    if (it == choices_.end() || z > it->second.z + 1.0f) {
        const Levels lv = LevelOf(level_);
        Choice c;
        if (bomb)
            c.aimAt = lv.aimBomb > 0 && Draw01() < lv.aimBomb;
        else
            c.skip = lv.skipBlock > 0 && Draw01() < lv.skipBlock;
        it = choices_.insert_or_assign(entity, Seen{z, c}).first;
    }
    it->second.z = z;
    return it->second.choice;
}

void AutoplayBot::Release() {
    if (!touching_) return;
    eng::Input::QueueTouchUp();
    touching_ = false;
}

// Where the tip would be with the gun's root at rootX: the root turns with its x, and the tip
// keeps its offset inside the weapon.
float AutoplayBot::TipXFor(float rootX) const {
    const float yaw = (rootX - 25) / -0.15f;
    return rootX + eng::Quat::Euler({-20, yaw, 0}).Rotate(tipLocal_).x;
}

float AutoplayBot::RootXFor(float tipX) const {
    float root = tipX;
    for (int i = 0; i < 4; ++i) root = tipX - (TipXFor(root) - root);
    return std::clamp(root, Bullet::bulletLeft, Bullet::bulletRight);
}

void AutoplayBot::BeforeFrame() {
    const GameState s = GameLogic::Instance().State();
    PlayerLogic& player = PlayerLogic::Instance();
    Bullet* gun = player.bullet();
    if ((s != GameState::BlockRun && s != GameState::GoldRun) || !gun || !gun->_GamObj || !gun->grandSon) {
        Release();
        return;
    }
    const float k = 0.9f * (player.moveSpeed() / 5.0f) / player.cutScale;  // world units per pixel of drag
    const float rootX = gun->_Pos().x;
    const float centre = static_cast<float>(eng::Screen::width) * 0.5f;
    if (!touching_) {
        // Put the finger where the gun's range fits on the screen; never where the last touch
        // ended, or the first drag would only be recorded.
        float x = std::clamp(centre + (rootX - 25) / k, kEdgePx, eng::Screen::width - kEdgePx);
        const eng::Vec2 last = player.lastPos;
        if (std::fabs(x - last.x) < 0.5f) x += x < centre ? 1 : -1;
        finger_ = {x, kFingerY};
        eng::Input::QueueTouchDown(finger_);
        touching_ = true;
        return;
    }
    if (player.firstMove) {
        // The game still waits for a first change of position; give it one.
        finger_.x += finger_.x < centre ? 1 : -1;
        eng::Input::QueueTouchMove(finger_);
        return;
    }
    const eng::Vec3 root = gun->_Pos();
    tipLocal_ = gun->_GamObj->rotation().Inverse().Rotate(gun->grandSonPos() - root);
    const float tipZ = gun->grandSonPos().z;
    const float wantTip = TargetTipX(tipZ, TipXFor(rootX));
    const float wantRoot = RootXFor(wantTip);
    // The drag that puts the gun there: anchor + k × (finger − touch start).
    const float fx = player.firstTouchPos.x + (wantRoot - gun->touchPos) / k;
    if (fx < kEdgePx || fx > eng::Screen::width - kEdgePx) {
        Release();  // touch again where the range fits
        return;
    }
    if (std::fabs(fx - finger_.x) > 1e-3f) {
        finger_.x = fx;
        eng::Input::QueueTouchMove(finger_);
    }
}

float AutoplayBot::TargetTipX(float tipZ, float tipNow) {
    const GameState s = GameLogic::Instance().State();
    const float dt = std::max(clock_.deltaTime(), 1.0f / 240.0f);
    ++frame_;
    hazards_.clear();
    std::optional<float> target;
    float targetZ = 1e9f;
    // An entity is within reach from here until it passes the window behind the tip.
    auto reachable = [&](float z) { return tipZ - z <= 1.5f; };
    // Relevant to safety this frame or the next, with the distance it travels in one.
    auto near = [&](float z, float speed, float behind = 0) {
        const float d = tipZ - z;
        return d >= -1.0f - speed * dt - 0.3f && d <= 1.5f + behind + 0.1f;
    };
    if (s == GameState::BlockRun) {
        const BlockLogic& track = BlockLogic::Instance();
        for (BlockBase* b : track.Blocks) {
            if (!b->IsActive() || b->isMiss) continue;
            const eng::Vec3 p = b->_Pos();
            if (!reachable(p.z)) continue;
            const Choice& c = ChoiceFor(b, p.z, false);
            if (c.skip) {
                if (near(p.z, b->moveSpeed)) hazards_.push_back({p.x, NextX(*b, dt), false});
                continue;
            }
            if (p.z < targetZ) {
                targetZ = p.z;
                target = NextX(*b, dt);
            }
        }
        for (BombBase* b : track.Bombs) {
            if (!b->IsActive() || b->isMiss) continue;
            const eng::Vec3 p = b->_Pos();
            if (!near(p.z, b->moveSpeed, kRecoilReach) && !reachable(p.z)) continue;
            const Choice& c = ChoiceFor(b, p.z, true);
            if (c.aimAt) {
                if (reachable(p.z) && p.z < targetZ) {
                    targetZ = p.z;
                    target = p.x;
                }
                continue;
            }
            const float next = b->CanMove && b->withBlock && b->withBlock->IsActive()
                                   ? b->StartPos + (NextX(*b->withBlock, dt) - b->withBlock->StartPos)
                                   : p.x;
            if (near(p.z, b->moveSpeed, kRecoilReach)) hazards_.push_back({p.x, next, true});
        }
    } else {
        for (Gold* g : GoldLogic::Instance().Golds) {
            if (!g->IsActive() || g->isMiss) continue;
            const eng::Vec3 p = g->_Pos();
            if (!reachable(p.z)) continue;
            if (ChoiceFor(g, p.z, false).skip) {
                if (near(p.z, GoldLogic::Instance().goldSpeed)) hazards_.push_back({p.x, p.x, false});
                continue;
            }
            if (p.z < targetZ) {
                targetZ = p.z;
                target = p.x;
            }
        }
    }
    if (frame_ % 120 == 0) Prune();
    const float want = target.value_or(tipNow);
    // The nearest safe place to the wish: clear of bombs first, and of what it lets pass too
    // when it can be.
    const float lo = TipXFor(Bullet::bulletLeft), hi = TipXFor(Bullet::bulletRight);
    for (bool strict : {true, false}) {
        for (int i = 0; i * kSearchStep <= hi - lo; ++i) {
            for (float sign : {1.0f, -1.0f}) {
                const float x = want + sign * static_cast<float>(i) * kSearchStep;
                if (x < lo || x > hi) continue;
                if (Safe(x, strict)) return x;
                if (i == 0) break;
            }
        }
    }
    return tipNow;
}

bool AutoplayBot::Safe(float tipX, bool strict) const {
    for (const Hazard& h : hazards_) {
        if (!h.bomb && !strict) continue;
        if (std::fabs(tipX - h.x) <= kSafeGap || std::fabs(tipX - h.nextX) <= kSafeGap) return false;
    }
    return true;
}

void AutoplayBot::Prune() {
    // Entities that left the track long ago are forgotten; the map stays small.
    const BlockLogic& track = BlockLogic::Instance();
    for (auto it = choices_.begin(); it != choices_.end();) {
        const void* e = it->first;
        bool live = false;
        for (BlockBase* b : track.Blocks) live = live || b == e;
        for (BombBase* b : track.Bombs) live = live || b == e;
        for (Gold* g : GoldLogic::Instance().Golds) live = live || g == e;
        it = live ? std::next(it) : choices_.erase(it);
    }
}
