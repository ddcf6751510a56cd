// The settings file: loaded, then every setting the game reads taken with its type.
#include <string>

#include "engine/settings.h"
#include "fuzz/support.h"

// Takes the same file through load, typed reads and reset, so one input meets a parse and a type
// conversion for the listed keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    const auto file = fuzz::WriteScratch("settings.json", fuzz::Text(data, size));
    std::string message;
    // The outcome is not looked at: the reads below run even after a refused file.
    eng::Settings::Load(file, &message);
    for (const char* key :
         {"logEnabled", "GoogleAdsTest", "GoldTest", "BulletTest", "Invincible", "FireBaseLog", "excludedDevice"})
        eng::Settings::Get<bool>(key, false);
    for (const char* key :
         {"songServerBaseUrl", "signingKey", "timeServiceUrl", "remoteConfigUrl", "analyticsUrl", "songServerRoot"})
        eng::Settings::Get<std::string>(key, "");
    for (const char* key :
         {"audioOffsetMs", "gmSwipeBandPx", "gmSwipeDistancePx", "downloadStallMs", "downloadTimeoutMs"})
        eng::Settings::Get<double>(key, 0.0);
    // Settings outlive the call, so without this one input's values would leak into the next.
    eng::Settings::Reset();
    return 0;
}
