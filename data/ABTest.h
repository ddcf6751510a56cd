#pragma once
// The player's A/B group, stored in the player record by name. The remote-configuration
// controller (ABTestCtrl) uses this enumeration as its ABTest.
#include <string_view>

enum class ABTest { Undefined = 0, Archive = 1, Base = 2, ExpertMd = 3, CoinGt = 4, EquipEt = 5 };

const char* ABTestName(ABTest group);
// The group with that name; Undefined for a name that is no group (a damaged or edited file).
ABTest ABTestFromName(std::string_view name);
