#pragma once
// Finding the audio offset: the player taps along with a click track (120 bpm, a bar of count-in,
// then 16 clicks), then watches blocks cross the judgement line on every click and nudges the
// value until flash and click coincide. The value moves the heard-music clock (the
// audioOffsetMs setting) at once and is written to the settings file when the dialog closes.
#include <string>
#include <vector>

class OffsetCalibration {
public:
    static constexpr double kBpm = 120;
    static constexpr double kBeatMs = 60000.0 / kBpm;
    static constexpr int kCountIn = 4;  // one bar of 4/4
    static constexpr int kTaps = 16;
    static constexpr int kMinTrusted = 10;
    static constexpr double kMaxOffsetMs = 500;
    static constexpr double kOutlierMads = 3;

    struct Estimate {
        int taken = 0;        // taps after the count-in
        int trusted = 0;      // of them, within 3 median absolute deviations of the median lag
        double medianMs = 0;  // median lag of the trusted taps (late positive)
        double spreadMs = 0;  // their median absolute deviation
        bool enough = false;  // at least kMinTrusted trusted taps
    };

    // Starts tapping along: the click track's first click is heard at clickZeroMs on the
    // heard-music clock (as it ran with the offset then in force).
    void Begin(double clickZeroMs, double offsetInForceMs);
    // A tap at that moment of the heard-music clock (from the input event's time). Taps during
    // the count-in and after the 16th click's beat are not counted.
    void Tap(double heardMs);
    Estimate estimate() const;
    // The value to use after tapping: the old one moved by the median lag, or the old one when
    // too few taps could be trusted.
    double Suggested() const;

    // The offset in force; Set clamps it to ±kMaxOffsetMs (with a warning) and applies it to
    // the music clock at once.
    static double Current();
    static double Set(double ms);
    static double Nudge(double deltaMs) { return Set(Current() + deltaMs); }
    // Writes the value to the settings file (closing the dialog). False with the reason.
    static bool Save(std::string* error);

    const std::vector<double>& lags() const { return lags_; }
    // The calibration the dialog runs (and the dump shows).
    static OffsetCalibration& Active();

private:
    double zero_ = 0, offsetThen_ = 0;
    std::vector<double> lags_;
};
