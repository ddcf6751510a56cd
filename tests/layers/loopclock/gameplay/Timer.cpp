/*
 * Gives the current time, taken from the frame loop's own clock.
 */
#include "engine/loop.h"

double Now() { return eng::FrameLoop::Get().clock().time(); }
