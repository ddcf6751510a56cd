#pragma once
// Coin bursts on screens that award coins: six coin images burst out of a point and fly to the
// main menu's coin counter.
#include <functional>
#include <vector>

#include "core/Singleton.h"
#include "engine/math.h"

class UIGold;

using GoldPalyFinsh = std::function<void()>;

class UIGoldLogic : public Singleton<UIGoldLogic> {
public:
    enum class State { First = 0, Second = 1, Third = 2 };

    static constexpr int GoldCount = 6;
    static constexpr int randomValue = 360;
    static constexpr int raduis = 300;
    static constexpr eng::Vec2 GoldPoss[7] = {{300, 300}, {300, 0}, {0, -300},  {-300, -300},
                                              {-300, 0},  {0, 300}, {200, -300}};

    UIGoldLogic();

    std::vector<UIGold*> goldList;  // images in flight
    eng::Vec2 targetPos{};          // the main menu's coin counter, taken at creation
    State goldState = State::First;
    float timer = 0;  // s since the burst started
    GoldPalyFinsh Finsh;
    int index = 0;  // images created in this burst

    void InitUIGold(eng::Vec2 recPos, GoldPalyFinsh _finsh);
    void CreateUIGold(eng::Vec2 recPos);
    void Update(int t1, float t2);
};
