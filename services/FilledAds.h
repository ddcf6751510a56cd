#pragma once
// An advertising service that always has an advertisement and the viewer always watches it to
// the end: for headless scripts, the bot and tests that need a rewarded advertisement to pay.
// Chosen with the setting "adProvider": "fill". Its events arrive a moment later on the main
// thread, as a real service's do some frames after the call.
#include "engine/ads.h"

class FilledAdService : public eng::AdService {
public:
    static constexpr const char* kSettingValue = "fill";
    std::unique_ptr<eng::Ad> Create(eng::AdKind kind, const std::string& unitId, eng::AdEvents events) override;
};
