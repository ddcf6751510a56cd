#pragma once
// The state dump written by scripts and --dump: what the game did, as one JSON object.
#include <nlohmann/json.hpp>

nlohmann::json BuildDump();
