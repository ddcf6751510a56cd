#include "music/OffsetCalibration.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

void OffsetCalibration::Begin(double clickZeroMs, double offsetInForceMs) {
    zero_ = clickZeroMs;
    offsetThen_ = offsetInForceMs;
    lags_.clear();
}

void OffsetCalibration::Tap(double heardMs) {
    const double beats = (heardMs - zero_) / kBeatMs;
    const long nearest = std::lround(beats);
    // The count-in only shows the beat; the counted clicks follow it.
    if (nearest < kCountIn || nearest >= kCountIn + kTaps) return;
    if (static_cast<int>(lags_.size()) >= kTaps) return;
    lags_.push_back(heardMs - (zero_ + static_cast<double>(nearest) * kBeatMs));
}

OffsetCalibration::Estimate OffsetCalibration::estimate() const {
    Estimate e;
    e.taken = static_cast<int>(lags_.size());
    if (lags_.empty()) return e;
    const double median = Median(lags_);
    std::vector<double> dev;
    for (double l : lags_) dev.push_back(std::abs(l - median));
    const double mad = Median(dev);
    std::vector<double> trusted;
    // A spread of zero (every tap alike) trusts the alike ones only; a floor of 1 ms keeps
    // taps a rounding apart together.
    const double limit = kOutlierMads * std::max(mad, 1.0);
    for (double l : lags_)
        if (std::abs(l - median) <= limit) trusted.push_back(l);
    e.trusted = static_cast<int>(trusted.size());
    e.medianMs = Median(trusted);
    std::vector<double> tdev;
    tdev.reserve(trusted.size());
    for (double l : trusted) tdev.push_back(std::abs(l - e.medianMs));
    e.spreadMs = Median(tdev);
    e.enough = e.trusted >= kMinTrusted;
    return e;
}

double OffsetCalibration::Suggested() const {
    const Estimate e = estimate();
    // A tap heard late means the clock runs ahead of the speakers: the offset grows by the lag.
    return e.enough ? offsetThen_ + e.medianMs : offsetThen_;
}

OffsetCalibration& OffsetCalibration::Active() {
    static OffsetCalibration c;
    return c;
}

double OffsetCalibration::Current() { return eng::Audio::OffsetMs(); }

double OffsetCalibration::Set(double ms) {
    double v = std::round(ms);
    if (std::abs(v) > kMaxOffsetMs) {
        const double clamped = std::clamp(v, -kMaxOffsetMs, kMaxOffsetMs);
        eng::Log::Warning("audio offset " + std::to_string(static_cast<long>(v)) + " ms is outside ±500 ms; using " +
                          std::to_string(static_cast<long>(clamped)) + " ms");
        v = clamped;
    }
    eng::Settings::Set("audioOffsetMs", v);
    return v;
}

bool OffsetCalibration::Save(std::string* error) { return eng::Settings::Persist("audioOffsetMs", error); }
