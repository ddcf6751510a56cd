#pragma once
// The main menu's background ornaments: ten slowly spinning shapes drifting down the screen
// and, every five seconds, two shooting stars across it. Made once by the menu background;
// animates between Open and Close.
#include <vector>

#include "core/Singleton.h"
#include "engine/random.h"

namespace eng {
class Node;
}
class LBX;
class LX;

class MainBGEffect : public Singleton<MainBGEffect> {
public:
    std::vector<LBX*> lbxS;
    std::vector<LX*> lxS;
    bool play = false;
    float PosX = 0, PosY = 0;  // half the canvas width and height
    int lbxCount = 4;          // shapes per half: lbxCount + 1
    int lxCount = 6;
    float OneLbxPosX = 0;  // canvas width / 4
    float OneLxPosY = 0;   // canvas height / 6
    float timer = 5;
    static constexpr float lxInternal = 5;
    static constexpr int lxMoveCount = 2;

    // Where every ornament is placed: the node of the menu's second background picture.
    static eng::Node* parent();

    void AfterCreate() override;
    void CreateBGEffect();
    void CreateLBX(float scale, float speedScale, float x, float y);
    void CreateLX(float speedScale, float y);
    void Open() { SetState(true); }
    void Close() { SetState(false); }
    void SetState(bool boo);
    // The Share-lane step.
    void Update(int i, float t2);

private:
    // Which shooting lines start, drawn on the menu's own clock.
    eng::RandomStream lxRandom_;
};
