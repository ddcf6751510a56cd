#pragma once
// The screens' hit tester: the standard one, except that it finds nothing while its node sits
// outside the screen, which is where closed screens are parked.
#include "engine/math.h"
#include "engine/ui/widgets.h"

class M_GraphicRaycaster : public eng::GraphicRaycaster {
public:
    eng::Vec3 mLastCheckPostion{};
    bool _IsOutScreen = false;
    bool AcceptsRaycasts() override;
};
