#include "services/NoFillAds.h"

namespace {
// Never loads: each load reports the failure at once, as a service with nothing to serve does.
class NoFillAd : public eng::Ad {
public:
    explicit NoFillAd(eng::AdEvents events) : events_(std::move(events)) {}
    void Load() override {
        if (events_.failedToLoad) events_.failedToLoad(NoFillAdService::kMessage);
    }
    bool IsLoaded() const override { return false; }
    void Show() override {
        if (events_.failedToShow) events_.failedToShow(NoFillAdService::kMessage);
    }

private:
    eng::AdEvents events_;
};
}  // namespace

std::unique_ptr<eng::Ad> NoFillAdService::Create(eng::AdKind, const std::string&, eng::AdEvents events) {
    ++created_;
    return std::make_unique<NoFillAd>(std::move(events));
}
