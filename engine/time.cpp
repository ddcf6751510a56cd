/*
 * Holds the shared game clock values, which start at zero.
 */
#include "engine/time.h"

namespace eng {

double Time::time = 0;
float Time::deltaTime = 0;
std::int64_t Time::frameCount = 0;
double Time::realtimeSinceStartup = 0;

}  // namespace eng
