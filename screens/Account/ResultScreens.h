#pragma once
// The death dialog, the first-time explanations, the results screen and the rate prompt join
// the screen manager's view registry.
void RegisterResultScreens();
