/*
 * Builds the calibration click track in code and keeps it as an MP3 in private storage. Ensure
 * returns at once when the file exists; otherwise it has Samples draw the clicks, encodes them and
 * writes the result.
 */
#include "music/ClickTrack.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "audio_io.hpp"
#include "engine/storage.h"

namespace ClickTrack {

using songgen::kRate;

std::vector<float> Samples() {
    std::vector<float> s(static_cast<std::size_t>(LengthMs() * kRate / 1000.0), 0.0f);
    constexpr double kClickSec = 0.06;
    for (int n = 0; n < kClicks; ++n) {
        const bool accent = n % 4 == 0;
        const double hz = accent ? 2000.0 : 1500.0;
        const float gain = accent ? 0.6f : 0.45f;
        // Computed from n each time, so rounding to whole samples does not add up over the track;
        // at 120 bpm click 1 starts at 1500 ms.
        const auto start = static_cast<std::size_t>(std::llround(ClickMs(n) * kRate / 1000.0));
        const auto len = static_cast<std::size_t>(kClickSec * kRate);
        for (std::size_t i = 0; i < len && start + i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // A 1 ms rise (no crackle), then a fast decay: the onset is the click's moment.
            const double env = std::min(1.0, t / 0.001) * std::exp(-t / 0.012);
            s[start + i] += gain * static_cast<float>(env * std::sin(2.0 * songgen::kPi * hz * t));
        }
    }
    return s;
}

bool Ensure(std::string* error) {
    namespace fs = std::filesystem;
    const fs::path file = eng::Storage::DataDir() / kFile;
    std::error_code ec;
    // The content is not compared, so a change to the sound needs a new name in kFile to replace a
    // file already stored.
    if (fs::is_regular_file(file, ec)) return true;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        if (error) *error = file.parent_path().string() + ": " + ec.message();
        return false;
    }
    const std::vector<float> mono = Samples();
    songgen::Bus bus(mono.size());
    bus.l = mono;
    bus.r = mono;
    std::vector<unsigned char> mp3;
    try {
        mp3 = songgen::encodeMp3(bus, 128);
    } catch (const std::exception& e) {
        if (error) *error = std::string("the click track could not be encoded: ") + e.what();
        return false;
    }
    // Written atomically, because a partial file would pass the existence test above on the next
    // call.
    return eng::WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(mp3.data()), mp3.size()), error);
}

}  // namespace ClickTrack
