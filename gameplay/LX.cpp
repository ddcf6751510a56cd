/*
 * Flies the star diagonally: speed 1000 for 0.016 s shifts both axes by 16.
 */
#include "gameplay/LX.h"

void LX::Move(float t2) { SetRectPosition(RectPos() + eng::Vec2{-1, -1} * (t2 * moveSpeed)); }
