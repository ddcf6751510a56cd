/*
 * Synthesises the game's short sounds as single-channel float buffers at kRate. Each sound starts
 * as a silent buffer, tone, bell and click add their layers onto what is already there, and
 * normalise has to come last because it scales the summed peak and fades the end. The random draws
 * come from an Rng seeded with the caller's seed and the sound's name, so a sound does not depend
 * on which others were made before it.
 */
#include "sfx.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dsp.hpp"
#include "rng.hpp"

namespace songgen {

namespace {

std::vector<float> buffer(double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

// The peak starts at 1e-9 instead of zero, so a silent buffer does not divide by zero. An empty
// buffer passes through untouched, because both loops and the fade then have length 0.
void normalise(std::vector<float>& v, float peakTarget) {
    float peak = 1e-9f;
    for (float x : v) peak = std::max(peak, std::fabs(x));
    for (auto& x : v) x *= peakTarget / peak;
    // Short fade at the very end against clicks.
    const std::size_t fade = std::min<std::size_t>(v.size(), 220);
    // Counts back from the end: i = 0 is the last sample and becomes exactly 0, while i = 219
    // keeps 219/220 of its level.
    for (std::size_t i = 0; i < fade; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / fade;
}

// A tone with an exponential decay and a quick attack, added at `start` s.
void tone(std::vector<float>& v, double start, double length, double hz, double decay, Osc::Wave wave, double gain,
          double glideTo = 0.0) {
    Osc o;
    o.wave = wave;
    const auto s0 = static_cast<std::size_t>(start * kRate);
    const auto n = static_cast<std::size_t>(length * kRate);
    Svf lp;
    // The cutoff follows the start pitch and stays put during a glide: 392 Hz gives 2352 Hz, while
    // 2637 Hz would give 15822 and is held at 12000.
    lp.set(std::min(hz * 6, 12000.0), 0.8);
    for (std::size_t j = 0; j < n && s0 + j < v.size(); ++j) {
        const double t = static_cast<double>(j) / kRate;
        // The glide moves by equal ratios, as pitch is heard: from 1000 Hz to 250 Hz it passes 500
        // Hz at half time. A glideTo of 0 keeps the pitch fixed.
        const double f = glideTo > 0 ? hz * std::pow(glideTo / hz, t / length) : hz;
        // Three factors: a 2 ms rise, a decay to 1/e after `decay` seconds, and a 5 ms ramp to
        // zero, so a tone that stops in the middle of a buffer does not click.
        const double env = std::min(1.0, t / 0.002) * std::exp(-t / decay) * std::min(1.0, (length - t) / 0.005);
        v[s0 + j] += static_cast<float>(lp.lp(o.next(f)) * env * gain);
    }
}

void bell(std::vector<float>& v, double start, double length, double hz, double gain) {
    const auto s0 = static_cast<std::size_t>(start * kRate);
    const auto n = static_cast<std::size_t>(length * kRate);
    for (std::size_t j = 0; j < n && s0 + j < v.size(); ++j) {
        const double t = static_cast<double>(j) / kRate;
        const double index = 1.8 * std::exp(-t / 0.08) + 0.2;
        const double env = std::min(1.0, t / 0.001) * std::exp(-t / (length * 0.35));
        v[s0 + j] +=
            static_cast<float>(std::sin(2 * kPi * hz * t + index * std::sin(2 * kPi * hz * 3.0 * t)) * env * gain);
    }
}

// High-passed noise with a 1.5 ms decay. It takes one draw from the shared rng per sample, up to
// 300.
void click(std::vector<float>& v, double start, Rng& rng, double gain) {
    Svf hp;
    hp.set(2500, 0.7);
    const auto s0 = static_cast<std::size_t>(start * kRate);
    for (std::size_t j = 0; j < 300 && s0 + j < v.size(); ++j) {
        const double t = static_cast<double>(j) / kRate;
        v[s0 + j] += static_cast<float>(hp.hp(rng.noise()) * std::exp(-t / 0.0015) * gain);
    }
}

}  // namespace

// Each name here needs its own branch in interfaceSound, which throws for a name it does not know.
const std::vector<std::string>& interfaceSoundNames() {
    static const std::vector<std::string> names = {"btn1",    "btn2",    "btn3", "error", "gold",
                                                   "overWin", "getgold", "4-1",  "1-0"};
    return names;
}

const std::vector<std::string>& fallbackShotNames() {
    static const std::vector<std::string> names = {"shot1", "shot2", "shot3", "shot4",
                                                   "shot5", "shot6", "shot7", "shot8"};
    return names;
}

std::vector<float> interfaceSound(const std::string& name, std::uint64_t seed) {
    // Only the buttons draw from rng, through click; the other interface sounds are the same for
    // every seed.
    Rng rng(mixSeed(seed, hashName(name.c_str())));
    std::vector<float> v;
    if (name == "btn1" || name == "btn2" || name == "btn3") {
        const double hz = name == "btn1" ? 1046.5 : name == "btn2" ? 1174.7 : 1318.5;
        v = buffer(0.09);
        tone(v, 0, 0.09, hz, 0.025, Osc::Sine, 1.0, hz * 0.7);
        click(v, 0, rng, 0.3);
        normalise(v, 0.7f);
    } else if (name == "error") {
        v = buffer(0.5);
        tone(v, 0.0, 0.18, 392.0, 0.2, Osc::Square, 0.6);
        tone(v, 0.2, 0.3, 277.2, 0.25, Osc::Square, 0.6, 246.9);
        normalise(v, 0.75f);
    } else if (name == "gold") {
        v = buffer(0.75);
        const double notes[] = {1318.5, 1568.0, 1975.5, 2637.0};
        // Each bell starts 60 ms after the one before and is shortened by as much, so all four end
        // together at the end of the buffer.
        for (int i = 0; i < 4; ++i) bell(v, i * 0.06, 0.75 - i * 0.06, notes[i], 0.5);
        normalise(v, 0.75f);
    } else if (name == "getgold") {
        v = buffer(0.35);
        tone(v, 0.0, 0.07, 987.8, 0.2, Osc::Square, 0.5);
        tone(v, 0.07, 0.28, 1318.5, 0.1, Osc::Square, 0.5);
        normalise(v, 0.7f);
    } else if (name == "overWin") {
        v = buffer(1.7);
        const double notes[] = {523.3, 659.3, 784.0};
        for (int i = 0; i < 3; ++i) {
            tone(v, i * 0.13, 0.13, notes[i], 0.3, Osc::Saw, 0.35);
            tone(v, i * 0.13, 0.13, notes[i] * 2, 0.2, Osc::Square, 0.12);
        }
        // The chord enters at 0.39 s, just as the three 0.13 s notes are over.
        for (double hz : {523.3, 659.3, 784.0, 1046.5}) {
            tone(v, 0.39, 1.3, hz, 0.6, Osc::Saw, 0.25);
            bell(v, 0.39, 1.3, hz * 2, 0.08);
        }
        normalise(v, 0.8f);
    } else if (name == "4-1") {
        v = buffer(0.15);
        tone(v, 0, 0.15, 880.0, 0.06, Osc::Sine, 1.0);
        tone(v, 0, 0.15, 1760.0, 0.03, Osc::Sine, 0.25);
        normalise(v, 0.7f);
    } else if (name == "1-0") {
        v = buffer(0.4);
        tone(v, 0, 0.4, 1318.5, 0.15, Osc::Sine, 1.0);
        tone(v, 0, 0.4, 2637.0, 0.08, Osc::Sine, 0.3);
        normalise(v, 0.75f);
    } else {
        throw std::invalid_argument("no interface sound named " + name);
    }
    return v;
}

std::vector<float> shotSound(const std::string& name, std::size_t index, std::uint64_t seed) {
    // The xor gives shots a different random stream from an interface sound of the same name.
    Rng rng(mixSeed(seed ^ 0x5107u, hashName(name.c_str())));
    const int flavour = static_cast<int>(index % 4);
    // The order of the draws is part of the sound: length, start pitch and end pitch come first,
    // then noise. An extra draw before them would change every shot.
    const double length = rng.range(0.12, 0.22) + (flavour == 3 ? 0.1 : 0.0);
    std::vector<float> v = buffer(length);
    const double from = rng.range(1400, 3200);
    const double to = rng.range(180, 520);
    switch (flavour) {
        case 0:  // laser
            tone(v, 0, length, from, length * 0.5, Osc::Square, 0.6, to);
            tone(v, 0, length, from * 1.01, length * 0.4, Osc::Saw, 0.3, to * 1.01);
            break;
        case 1: {  // blaster: noise burst over a falling tone
            tone(v, 0, length, from * 0.6, length * 0.4, Osc::Saw, 0.5, to);
            Svf bp;
            for (std::size_t j = 0; j < v.size(); ++j) {
                const double t = static_cast<double>(j) / kRate;
                // Retuned every 16 samples to save work, and at j = 0 before the first use. The
                // band falls from 4300 Hz to about 840 Hz at the end of the shot.
                if (j % 16 == 0) bp.set(4000 * std::exp(-t / (length * 0.5)) + 300, 1.0);
                v[j] += static_cast<float>(bp.bp(rng.noise()) * std::exp(-t / (length * 0.3)) * 0.9);
            }
            break;
        }
        case 2:  // zap: two detuned sweeps
            tone(v, 0, length, from, length * 0.35, Osc::Sine, 0.7, to * 2);
            tone(v, 0, length, from * 1.5, length * 0.3, Osc::Square, 0.25, to);
            break;
        default:  // plasma: low and round
            tone(v, 0, length, from * 0.4, length * 0.45, Osc::Triangle, 0.9, to * 0.6);
            tone(v, 0, length, from * 0.8, length * 0.25, Osc::Saw, 0.2, to);
            break;
    }
    click(v, 0, rng, 0.2);
    normalise(v, 0.6f);
    return v;
}

}  // namespace songgen
