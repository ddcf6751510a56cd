/*
 * Sorts the device into a memory class, derives the target frame rate from it and keeps the result
 * in statics. It also resolves layer names to indices and bit masks, and holds one adjustable
 * scene coordinate. AppConstSet and InitLayers are separate steps; until each has run, its values
 * are the defaults below.
 */
#include "core/AppSet.h"

#include "core/VibrateTool.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/platform.h"
#include "engine/world.h"

MemorySize AppSet::memorySize = MemorySize::None;
bool AppSet::IsExcludedDevice = false;
bool AppSet::IsInfinityDisplay = false;
// Reset repeats these starting values, so change both together.
float AppSet::DownDis = 200;
float AppSet::Score = 0;

const char* MemorySizeName(MemorySize m) {
    switch (m) {
        case MemorySize::None: return "None";
        case MemorySize::LessOne: return "LessOne";
        case MemorySize::LessThree: return "LessThree";
        case MemorySize::MoreThree: return "MoreThree";
    }
    return "None";
}

void AppSet::AppConstSet() {
    // Keeping the game running in the background, the screen awake and a single touch are
    // properties of our hosts already (the loop never stops on focus loss, the window disables
    // the screen saver, input follows the first finger only).
    QuilatySet();
    IsExcludedDevice = VibrateTool::Instance().IsExcludedDevice();
}

MemorySize AppSet::ClassFor(int mb) {
    // Both bounds are exclusive: 4096 MB gives MoreThree and 60 frames, exactly 3072 gives
    // LessThree and 45, exactly 1024 gives LessOne and 30.
    if (mb > 3072) return MemorySize::MoreThree;
    if (mb > 1024) return MemorySize::LessThree;
    return MemorySize::LessOne;
}

int AppSet::FrameRateFor(MemorySize m) {
    switch (m) {
        case MemorySize::MoreThree: return 60;
        case MemorySize::LessThree: return 45;
        default: return 30;
    }
}

void AppSet::QuilatySet() {
    memorySize = ClassFor(eng::Device::SystemMemoryMB());
    // Without a host the class is still stored, but no frame rate is set; call again once a host
    // exists.
    if (eng::Host* h = eng::FrameLoop::Get().host()) h->SetTargetFrameRate(FrameRateFor(memorySize));
    eng::Log::Warning(std::string(" 设备名  ： ") + eng::Device::DeviceName() + " 内存 " + MemorySizeName(memorySize));
}

void AppSet::Reset() {
    memorySize = MemorySize::None;
    IsExcludedDevice = false;
    IsInfinityDisplay = false;
    DownDis = 200;
    Score = 0;
}

unsigned AppLayers::UI = 0, AppLayers::HideUI = 0, AppLayers::Effect3D = 0, AppLayers::Default = 0,
         AppLayers::Effect2D = 0;
int AppLayers::UILayer = 0, AppLayers::HideUILayer = 0, AppLayers::Effect3DLayer = 0, AppLayers::DefaultLayer = 0,
    AppLayers::Effect2DLayer = 0;

// Layer 3 gives 8. A negative index gives an empty mask, since shifting by a negative count is
// undefined; indices must stay below 32.
static unsigned MaskOf(int layer) { return layer >= 0 ? 1u << layer : 0u; }

void AppLayers::InitLayers() {
    const eng::World& w = eng::World::Get();
    UILayer = w.NameToLayer("UI");
    HideUILayer = w.NameToLayer("HideUI");
    Effect3DLayer = w.NameToLayer("3DEffect");
    DefaultLayer = w.NameToLayer("Default");
    Effect2DLayer = w.NameToLayer("2DEffect");
    // Masks are computed from the indices just read, so they must follow the lookups.
    UI = MaskOf(UILayer);
    HideUI = MaskOf(HideUILayer);
    Effect3D = MaskOf(Effect3DLayer);
    Default = MaskOf(DefaultLayer);
    Effect2D = MaskOf(Effect2DLayer);
}

float SceneConst::_xianZ = 4.6f;

void SceneConst::Reset() { SetPanDingXianZ(4.6f); }
