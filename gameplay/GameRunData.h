#pragma once
// The per-run tally (score, health, stars, coins hit) and the coins the run pays.
#include "core/Singleton.h"

class GameRunData : public Singleton<GameRunData> {
public:
    static constexpr int _health = 3;           // full health
    static constexpr float starCount = 3.0f;    // stars per song
    static constexpr int oneStarGoldNext = 10;  // coins per star, CoinGt = 1
    static constexpr int oneStarGold = 30;      // coins per star, otherwise

    int sorce = 0;
    int health = _health;
    float scale = 1.0f / 3.0f;  // progress per star
    int hitGoldCount = 0;

    int nowstarCount() const { return _nowStar; }

    void Addsorce(int num) { sorce += num; }
    // Both announce the change (RunningMes.RefeshHealth).
    void LostHealth(int count);
    void RecoverHealth();
    void AddHitGold();
    void SetStar(int Star) { _nowStar = Star; }
    void Reset();

    // 5 in expert mode, otherwise 10.
    int sorceGold() const;
    // Coins the run pays, by the player's coin formula.
    int FinallyGetGold() const;
    int FinallyGetGoldNext() const;

private:
    int _nowStar = 0;
};
