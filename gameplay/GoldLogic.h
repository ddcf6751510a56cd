#pragma once
// The closing coin run: a zigzag stream of 50 spinning coins down the track after the song.
#include <vector>

#include "core/Singleton.h"

class Gold;

class GoldLogic : public Singleton<GoldLogic> {
public:
    enum class GoldPosState { Left = 0, Right = 1 };  // Left: towards larger x
    enum class GoldState { None = 0, Ready = 1, End = 2 };

    static constexpr int initCount = 5;
    static constexpr float goldWidth = 3;  // spacing in depth
    static constexpr float goldHeiht = 0.5f;

    GoldLogic();

    int goldCount = 50;
    float goldSpeed = 30;     // world units per second
    float rotateSpeed = 500;  // degrees per second
    Gold* lastGold = nullptr;
    std::vector<Gold*> Golds;  // coins on the track, in placing order
    int allreadyCreate = 0;
    float offesValue = 0.5f;
    float offest = 23.5f;  // x of the coin placed last; carries over between runs
    GoldPosState goldPosState = GoldPosState::Left;
    GoldState goldState = GoldState::None;

    Gold* FirstGold() const { return Golds.empty() ? nullptr : Golds.front(); }

    void ReadyGold();
    void StartGold();
    void Reset();
    void RemoveGold(Gold* gold);
    void ClearGold();
    float GetOffest();
    void Update(int t1, float t2);

    // Coins paid and placed in this run, for run reports.
    int placedThisRun() const { return allreadyCreate; }
};
