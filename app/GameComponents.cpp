#include "app/GameComponents.h"

#include "app/M_GraphicRaycaster.h"
#include "engine/res/template.h"

void RegisterGameComponents() {
    static const bool done = [] {
        eng::ComponentRegistry::Register<M_GraphicRaycaster>("M_GraphicRaycaster", nullptr);
        return true;
    }();
    (void)done;
}
