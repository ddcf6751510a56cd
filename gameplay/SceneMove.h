#pragma once
// The looping corridor of a scene: the children of its node are the segments, `Width` apart;
// the first moves towards the player and, once far enough behind, goes to the back.
#include <vector>

#include "engine/node.h"
#include "engine/world.h"

class SceneMove : public eng::Component, public eng::Updatable {
public:
    float Width = 100;  // 40 in the new scenes
    float moveSpeed = 20;
    int bridgeCount = 0;
    std::vector<eng::Node*> bridgeS;  // the segments, first in front
    bool ISNewScene = false;

    void Start() override;
    void OnDestroy() override;
    // The scroll step, every frame with that frame's duration.
    void EngineUpdate(float dt) override;
    void ChangeSpeed(float _speed) { moveSpeed = _speed; }
    void ResetSpeed() { moveSpeed = 20; }
};
