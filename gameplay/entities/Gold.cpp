/*
 * Spins the coin by adding a turn to its current rotation.
 */
#include "gameplay/entities/Gold.h"

void Gold::Rotate(float rotDis) {
    eng::Node* n = node();
    n->set_localRotation(n->localRotation() * eng::Quat::AxisAngle({0, 1, 0}, rotDis));
}
