#pragma once
// The death dialog, the first-time explanations, the results screen and the rate prompt join
// the screen manager's view registry.
#include <nlohmann/json.hpp>

void RegisterResultScreens();

// What the death dialog, the results screen and the rate prompt show, for dumps: "died",
// "results" and "grade", each null while its screen does not exist.
nlohmann::json ResultScreensDump();
