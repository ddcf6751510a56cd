/*
 * Runs a burst of coin images from creation to landing. InitUIGold resets the shared stage, timer
 * and index and schedules the creations; CreateUIGold takes an image from the pool and adds it to
 * goldList. Update moves the listed images on by the timer and drops those gone inactive; when the
 * list runs empty, the callback runs and the game state goes to Wind.
 */
#include "gameplay/UIGoldLogic.h"
#include "gameplay/RunScreens.h"

#include <cmath>

#include "core/CommonComs.h"
#include "core/PoolMgr.h"
#include "core/TimeMgr.h"
#include "engine/random.h"
#include "engine/ui/widgets.h"
#include "gameplay/GameLogic.h"
#include "gameplay/entities/UIGold.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"
#include "music/ShotName.h"

namespace {
// The main menu's coin counter in the moving-UI layer (MainViewCtrl.GoldRectPos once the main
// menu exists): above every point a burst starts from, as the landing test needs.
constexpr eng::Vec2 kCoinCounterPos{-230, 700};

// A delayed call on the task host; at once when there is none (tests without start-up).
void After(double seconds, std::function<void()> f) {
    if (IEnumeratorMgr::Instance)
        IEnumeratorMgr::Instance->InvokeCall(seconds, std::move(f));
    else
        f();
}
}  // namespace

// The constant stands in when the screens give no counter position.
UIGoldLogic::UIGoldLogic() : targetPos(RunScreens().CoinCounterPos().value_or(kCoinCounterPos)) {
    RegisterTrackEntities();
    goldList.reserve(32);
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int t1, float t2) { Update(t1, t2); });
}

void UIGoldLogic::InitUIGold(eng::Vec2 recPos, GoldPalyFinsh _finsh) {
    if (CommonComs::CanMoveImage) CommonComs::CanMoveImage->set_enabled(true);
    Finsh = std::move(_finsh);
    goldState = State::First;
    timer = 0;
    index = 0;
    GameLogic::Instance().SetState(GameState::UIGoldPlay);
    // The delays run from 0 to 0.25 s; without a task host all six images are created here at
    // once.
    for (int k = 0; k < GoldCount; ++k) After(0.05 * k, [this, recPos] { CreateUIGold(recPos); });
    AudioMgr::Instance().Sound(ShotName::Gold);
}

void UIGoldLogic::CreateUIGold(eng::Vec2 recPos) {
    auto* gold = static_cast<UIGold*>(PoolMgr::Get(PoolType::UIGold));
    // An image the pool can't supply is skipped before index moves on, so the next one takes its
    // spread.
    if (!gold) return;
    if (CommonComs::UICanMoveRoot) gold->SetParent(CommonComs::UICanMoveRoot);
    gold->SetRectPosition(recPos);
    gold->alpha = 0.5f;
    gold->SetAlpha(0.5f);
    gold->State = UIGold::MoveState::First;
    const int d = eng::Random::Range(0, randomValue);
    const float theta = static_cast<float>(d) * 3.14f / 180.0f;
    // Overlapping bursts share the count; the spread wraps instead of reading past its end.
    const eng::Vec2 spread = GoldPoss[index % 7];
    // From (0, 0) with index 0 and d = 90, the target is about (300, 300) + (0, 300) = (300, 600).
    const eng::Vec2 target = recPos + spread + eng::Vec2{std::cos(theta), std::sin(theta)} * static_cast<float>(raduis);
    gold->SetNormalTarget(target);
    goldList.push_back(gold);
    ++index;
}

void UIGoldLogic::Update(int t1, float t2) {
    if (goldList.empty()) return;
    // t2 is in milliseconds; the early return above holds the timer still until an image is
    // listed.
    timer += t2 / 1000.0f;
    // Third is tested before Second, so one update advances the burst by one stage at most.
    if (goldState == State::Second && timer >= 0.5f) {
        goldState = State::Third;
        for (std::size_t k = 0; k < goldList.size(); ++k) {
            UIGold* g = goldList[k];
            After(0.05 * static_cast<double>(k), [this, g] {
                // The image may have gone inactive during its delay; it must not be sent flying
                // again.
                if (!g->IsActive()) return;
                g->State = UIGold::MoveState::Third;
                g->SetNormalTarget(targetPos);
            });
        }
    } else if (goldState == State::First && timer >= 0.2f && timer < 0.5f) {
        goldState = State::Second;
        for (std::size_t k = 0; k < goldList.size(); ++k) {
            UIGold* g = goldList[k];
            After(0.05 * static_cast<double>(k), [g] {
                if (g->IsActive()) g->State = UIGold::MoveState::Sencond;
            });
        }
    }
    // Walks backwards so that an erase shifts only entries already visited.
    for (int i = static_cast<int>(goldList.size()) - 1; i >= 0; --i) {
        UIGold* g = goldList[static_cast<std::size_t>(i)];
        g->_Update(t1, t2);
        if (g->IsActive()) continue;
        goldList.erase(goldList.begin() + i);
        g->State = UIGold::MoveState::None;
        if (goldList.empty()) {
            if (Finsh) Finsh();
            GameLogic::Instance().SetState(GameState::Wind);
            if (CommonComs::CanMoveImage) CommonComs::CanMoveImage->set_enabled(false);
        }
    }
}
