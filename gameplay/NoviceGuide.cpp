#include "gameplay/NoviceGuide.h"

#include "data/UserData.h"

bool NoviceGuide::IsNoviceGuide() { return UserDataCtrl::Instance().IsFirstLogic(); }
