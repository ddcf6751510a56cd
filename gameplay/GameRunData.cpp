/*
 * Counts what happens in a run and turns it into coins. A health change is announced by message,
 * which GameLogic answers by checking for death, while a hit coin refreshes the screen directly.
 */
#include "gameplay/GameRunData.h"

#include "core/MessageCtrl.h"
#include "data/UserData.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/RunScreens.h"

void GameRunData::LostHealth(int count) {
    health -= count;
    MessageSend::Send(RunningMes::RefeshHealth);
}

void GameRunData::RecoverHealth() {
    health = _health;
    MessageSend::Send(RunningMes::RefeshHealth);
}

void GameRunData::AddHitGold() {
    ++hitGoldCount;
    RunScreens().RefeshGold();
}

void GameRunData::Reset() {
    sorce = 0;
    health = _health;
    _nowStar = 0;
    hitGoldCount = 0;
}

int GameRunData::sorceGold() const {
    return BlockLogic::Instance().m_DifficultyModel == DifficultyModel::Difficulty ? 5 : 10;
}

// Integer division drops the rest: 12 coins hit, 2 stars and a score of 95 pay 12 + 20 + 9 = 41,
// or 51 in expert mode.
int GameRunData::FinallyGetGoldNext() const { return hitGoldCount + _nowStar * oneStarGoldNext + sorce / sorceGold(); }

int GameRunData::FinallyGetGold() const {
    // The remote coin formula; the player record keeps the last value received.
    if (UserDataCtrl::Instance().data().CoinGt == 1) return FinallyGetGoldNext();
    return hitGoldCount + _nowStar * oneStarGold;
}
