// Sprite atlas indexes and materials: the input as both, then every sprite looked up.
#include "engine/res/assets.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    const auto text = fuzz::Text(data, size);
    fuzz::WriteResource("Atlas/Fuzz.json", text);
    fuzz::WriteResource("Materials/Fuzz.json", text);
    eng::Assets::ClearCache();
    std::string error;
    if (auto atlas = eng::Assets::LoadAtlas("Atlas/Fuzz", &error))
        for (const auto& name : atlas->spriteNames()) eng::Assets::LoadSprite("Atlas/Fuzz:" + name);
    eng::Assets::LoadMaterial("Materials/Fuzz", &error);
    return 0;
}
