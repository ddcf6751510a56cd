#pragma once
// The advertising service until a real one is installed: every advertisement fails to load
// with "no advertisement available", so each screen's no-fill path is the one that runs.
#include "engine/ads.h"

class NoFillAdService : public eng::AdService {
public:
    static constexpr const char* kMessage = "no advertisement available";
    std::unique_ptr<eng::Ad> Create(eng::AdKind kind, const std::string& unitId, eng::AdEvents events) override;
    int created() const { return created_; }

private:
    int created_ = 0;
};
