/*
 * Holds the canvas size, which starts at the 720 by 1560 reference, and builds path strings from
 * the engine's directories on each call.
 */
#include "core/AppConstant.h"

#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/storage.h"

float AppConstant::CanvasWidth = AppConstant::ResolutionWidth;
float AppConstant::CanvasHeight = AppConstant::ResolutionHeight;

int AppConstant::ScreenWidth() {
    // Latched at the first call: later changes to the engine's width, and Reset, do not reach it,
    // so eng::Screen must be set up before.
    static const int w = eng::Screen::width;
    return w;
}
int AppConstant::ScreenHeight() {
    static const int h = eng::Screen::height;
    return h;
}

std::string AppConstant::GetStreamingAsset() { return eng::Resources::StreamingDir().string(); }
std::string AppConstant::StreamingAsset() { return GetStreamingAsset() + "/"; }
std::string AppConstant::GetPersistentDataPath() { return "file://" + eng::Storage::DataDir().string(); }
std::string AppConstant::PersistentDataPath() { return GetPersistentDataPath() + "/"; }
std::string AppConstant::GetDataPath() { return "file://" + eng::Resources::base().string(); }
std::string AppConstant::DataPath() { return GetDataPath() + "/"; }

void AppConstant::Reset() {
    CanvasWidth = ResolutionWidth;
    CanvasHeight = ResolutionHeight;
}
