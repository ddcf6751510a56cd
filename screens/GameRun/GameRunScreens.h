#pragma once
// The in-run screen and the mode pickers join the screen manager's view registry.
void RegisterGameRunScreens();
