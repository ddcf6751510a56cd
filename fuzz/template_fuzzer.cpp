// Templates: the input as a template file, checked by the loader and, when it passes,
// instantiated with every component the game registers, then destroyed.
#include "app/GameComponents.h"
#include "engine/res/assets.h"
#include "engine/world.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    RegisterGameComponents();
    fuzz::WriteResource("Prefabs/Fuzz.json", fuzz::Text(data, size));
    eng::Assets::ClearCache();
    std::string error;
    if (auto t = eng::Assets::LoadTemplate("Prefabs/Fuzz", &error)) {
        if (eng::Node* n = t->Instantiate(nullptr, &error)) n->Destroy();
        eng::World::Get().FlushDestroyed();
    }
    return 0;
}
