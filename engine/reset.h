#pragma once
// One entry point that returns the whole process to a fresh state, so each test starts clean:
// the game context (engine/context.h) is torn down and built again.
namespace eng {

void ResetAll();

}  // namespace eng
