#pragma once
// Canvas and path constants.
#include <string>

#include "engine/math.h"
#include "generated/version.h"

class AppConstant {
public:
    static constexpr float ResolutionWidth = 720;
    static constexpr float ResolutionHeight = 1560;
    // The project version the build was configured with.
    static constexpr const char* Version = LANESHOT_VERSION;
    // The identifier the store knows the game by.
    static constexpr const char* ApplicationId = "com.laneshot.game";

    // Device screen size in pixels, read at first use.
    static int ScreenWidth();
    static int ScreenHeight();

    // Set during start-up from the canvas rectangle.
    static float CanvasWidth;
    static float CanvasHeight;
    static eng::Vec2 CenterPoint() { return {CanvasWidth * 0.5f, CanvasHeight * 0.5f}; }
    static float RealWidthScale() { return CanvasWidth / ResolutionWidth; }
    static float RealHeightScale() { return CanvasHeight / ResolutionHeight; }

    // Files packed with the application: with / without the trailing "/".
    static std::string StreamingAsset();
    static std::string GetStreamingAsset();
    // "file://" + private storage, with / without the trailing "/".
    static std::string PersistentDataPath();
    static std::string GetPersistentDataPath();
    // "file://" + the application's data (resource) directory, with / without the trailing "/".
    static std::string DataPath();
    static std::string GetDataPath();

    static void Reset();
};
