/*
 * Lays a winding line of coins on the track and moves it while the state is GoldRun. StartGold
 * sets that state and places the first coins through Reset; Update then adds the rest behind
 * lastGold, at most one a frame up to goldCount, and removes those that CheckDis reports. Removing
 * the last coin in Golds sets goldState to End.
 */
#include "gameplay/GoldLogic.h"

#include <algorithm>

#include "core/PicturesAhead.h"
#include "core/PoolMgr.h"
#include "core/TimeMgr.h"
#include "gameplay/GameLogic.h"
#include "gameplay/entities/Gold.h"

GoldLogic::GoldLogic() {
    RegisterTrackEntities();
    Golds.reserve(64);
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Float, [this](int t1, float t2) { Update(t1, t2); });
}

void GoldLogic::ReadyGold() { goldState = GoldState::Ready; }

void GoldLogic::StartGold() {
    GameLogic::Instance().SetState(GameState::GoldRun);
    // The coin run ends the song's run: the results screen comes next (it shows the song
    // list's pictures too), and after it the menus.
    PicturesAhead::View(UIView::AccountsView);
    PicturesAhead::View(UIView::SongView);
    PicturesAhead::View(UIView::MainView);
    Reset();
}

void GoldLogic::Reset() {
    lastGold = nullptr;
    allreadyCreate = 0;
    Golds.clear();
    for (int i = 0; i < initCount; ++i) {
        auto* gold = static_cast<Gold*>(PoolMgr::Get(PoolType::Gold));
        // If not even the first coin is had, lastGold stays null and Update adds none.
        if (!gold) return;
        gold->SetPosition({GetOffest(), goldHeiht, 60 + goldWidth * static_cast<float>(i)});
        Golds.push_back(gold);
        lastGold = gold;
        ++allreadyCreate;
    }
}

void GoldLogic::RemoveGold(Gold* gold) {
    auto it = std::find(Golds.begin(), Golds.end(), gold);
    // A coin no longer in the list is not handed to the pool a second time.
    if (it == Golds.end()) return;
    Golds.erase(it);
    PoolMgr::Reset(gold);
    if (Golds.empty()) goldState = GoldState::End;
}

void GoldLogic::ClearGold() {
    for (Gold* g : Golds) PoolMgr::Reset(g);
}

// Steps x before returning it: from 23.5 the coins get 24, 24.5, 25, 25.5, 26, then 25.5 down to
// 24 and up again, so a full swing takes 8 coins.
float GoldLogic::GetOffest() {
    if (goldPosState == GoldPosState::Left) {
        offest += offesValue;
        if (offest >= 26.5f - offesValue) goldPosState = GoldPosState::Right;
    } else {
        offest -= offesValue;
        if (offest <= 23.5f + offesValue) goldPosState = GoldPosState::Left;
    }
    return offest;
}

void GoldLogic::Update(int, float t2) {
    if (GameLogic::Instance().State() != GameState::GoldRun) return;
    const float dt = t2 / 1000.0f;
    if (allreadyCreate < goldCount && lastGold && lastGold->_Pos().z <= 60) {
        if (auto* gold = static_cast<Gold*>(PoolMgr::Get(PoolType::Gold))) {
            // Measured from the last coin, not from a fixed depth, so the spacing stays 3 however
            // long the frame: a last coin at 59.6 puts the new one at 62.6.
            gold->SetPosition({GetOffest(), goldHeiht, lastGold->_Pos().z + goldWidth});
            Golds.push_back(gold);
            lastGold = gold;
            ++allreadyCreate;
        }
    }
    // Runs backwards because RemoveGold erases from Golds; only entries already visited shift.
    for (int i = static_cast<int>(Golds.size()) - 1; i >= 0; --i) {
        Gold* gold = Golds[static_cast<std::size_t>(i)];
        if (gold->IsActive()) {
            gold->MoveDis({0, 0, goldSpeed * dt});
            gold->Rotate(rotateSpeed * dt);
        }
        if (gold->CheckDis()) RemoveGold(gold);
    }
}
