/*
 * Spins the shape about its z axis and lowers it, scaled by elapsed seconds.
 */
#include "gameplay/LBX.h"

#include "engine/node.h"

void LBX::Rotate(float t2) {
    eng::Node* n = node();
    n->set_localRotation(n->localRotation() * eng::Quat::AxisAngle({0, 0, 1}, rotateSpeed * t2));
}

void LBX::Move(float t2) { SetRectPosition(RectPos() - eng::Vec2{0, moveSpeed * t2}); }
