#pragma once
// One entry point that returns the whole process to a fresh state, so each test starts
// clean. Game-side state registers its own reset with OnReset.
#include <functional>

namespace eng {

// Registers a reset action; actions run in reverse order of registration.
void OnReset(std::function<void()> action);
// Clears the world, runs the game's reset actions, then clears the rest of the engine.
void ResetAll();
// The same between two frames of a host that goes on (a new game on the same window): the
// frame clock keeps its time and frame count, so what waits on it is not thrown back.
void ResetAllKeepingClock();

}  // namespace eng
