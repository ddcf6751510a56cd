#pragma once
// One entry point that returns the whole process to a fresh state, so each test starts
// clean. Game-side state registers its own reset with OnReset.
#include <functional>

namespace eng {

// Registers a reset action; actions run in reverse order of registration.
void OnReset(std::function<void()> action);
// Clears the world, runs the game's reset actions, then clears the rest of the engine.
void ResetAll();

}  // namespace eng
