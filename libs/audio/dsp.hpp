// Small signal-processing pieces the instruments are built from.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace songgen {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Bus {
    std::vector<float> l, r;
    explicit Bus(std::size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
    std::size_t size() const { return l.size(); }
    // Equal-power pan, pan in [-1, 1].
    void add(std::size_t i, float v, float pan) {
        if (i >= l.size()) return;
        const float a = static_cast<float>((pan + 1.0) * kPi * 0.25);
        l[i] += v * std::cos(a);
        r[i] += v * std::sin(a);
    }
    void addStereo(std::size_t i, float vl, float vr) {
        if (i >= l.size()) return;
        l[i] += vl;
        r[i] += vr;
    }
};

// Pan gains computed once per voice instead of per sample.
struct PanGain {
    float gl, gr;
    explicit PanGain(float pan) {
        const double a = (pan + 1.0) * kPi * 0.25;
        gl = static_cast<float>(std::cos(a));
        gr = static_cast<float>(std::sin(a));
    }
};

inline float polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

// Band-limited oscillator: saw, square (with pulse width), triangle-ish, sine.
struct Osc {
    enum Wave { Saw, Square, Sine, Triangle };
    double phase = 0.0;
    Wave wave = Saw;
    double pw = 0.5;
    float tri = 0.0f;  // leaky integrator state for the triangle

    float next(double hz) {
        const double dt = std::min(hz / kRate, 0.45);
        float v = 0.0f;
        switch (wave) {
            case Saw: v = static_cast<float>(2.0 * phase - 1.0) - polyBlep(phase, dt); break;
            case Square:
            case Triangle: {
                double p2 = phase + (1.0 - pw);
                if (p2 >= 1.0) p2 -= 1.0;
                v = (phase < pw ? 1.0f : -1.0f) + polyBlep(phase, dt) - polyBlep(p2, dt);
                if (wave == Triangle) {
                    tri = static_cast<float>(dt * 4.0) * v + (1.0f - static_cast<float>(dt * 0.5)) * tri;
                    v = tri;
                }
                break;
            }
            case Sine: v = static_cast<float>(std::sin(2.0 * kPi * phase)); break;
        }
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// Topology-preserving state-variable filter.
struct Svf {
    double ic1 = 0, ic2 = 0, a1 = 1, a2 = 0, a3 = 0, k = 1.4;
    void set(double hz, double q) {
        hz = std::clamp(hz, 20.0, kRate * 0.45);
        const double g = std::tan(kPi * hz / kRate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns low, band and high outputs through references.
    void tick(double v0, double& low, double& band, double& high) {
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1;
        high = v0 - k * v1 - v2;
    }
    float lp(float x) {
        double l, b, h;
        tick(x, l, b, h);
        return static_cast<float>(l);
    }
    float bp(float x) {
        double l, b, h;
        tick(x, l, b, h);
        return static_cast<float>(b);
    }
    float hp(float x) {
        double l, b, h;
        tick(x, l, b, h);
        return static_cast<float>(h);
    }
};

// exp(-t / tau) at t = 0, 1/kRate, 2/kRate, ...: one multiply a sample
// instead of an exponential.
struct Decay {
    double v = 1.0, k;
    explicit Decay(double tau) : k(std::exp(-1.0 / (tau * kRate))) {}
    double next() {
        const double out = v;
        v *= k;
        return out;
    }
};

// sin(2 pi hz t) at t = 0, 1/kRate, ...: a unit phasor turned by a fixed
// step, for tones whose pitch does not move.
struct SineTone {
    double c = 1.0, s = 0.0, stepC, stepS;
    explicit SineTone(double hz) : stepC(std::cos(2 * kPi * hz / kRate)), stepS(std::sin(2 * kPi * hz / kRate)) {}
    double next() {
        const double out = s;
        const double nc = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = nc;
        return out;
    }
};

// Attack / decay / sustain / release shape of a note.
struct Adsr {
    double a = 0.002, d = 0.1, s = 0.7, r = 0.05;
    double tailSeconds() const { return r * 7.0; }
};

// An Adsr stepped sample by sample for a note released after `len` s:
// a linear attack, then s + (1 - s) e^(-x/d), and from the release on its
// level at `len` times e^(-rel/r). next() is called once a sample, from the
// note's first sample on.
class Envelope {
public:
    Envelope(const Adsr& shape, double len)
        : e_(shape), len_(len), decay_(std::max(shape.d, 1e-4)), release_(std::max(shape.r, 1e-4)) {}
    float next() {
        const double t = static_cast<double>(j_++) / kRate;
        if (t < len_) {
            if (t < e_.a) return static_cast<float>(t / e_.a);
            if (!decaying_) {
                decaying_ = true;
                decay_.v = std::exp(-(t - e_.a) / std::max(e_.d, 1e-4));
            }
            return static_cast<float>(e_.s + (1.0 - e_.s) * decay_.next());
        }
        if (!released_) {
            released_ = true;
            from_ = len_ < e_.a ? len_ / e_.a : e_.s + (1.0 - e_.s) * std::exp(-(len_ - e_.a) / std::max(e_.d, 1e-4));
            release_.v = std::exp(-(t - len_) / std::max(e_.r, 1e-4));
        }
        return static_cast<float>(from_ * release_.next());
    }

private:
    Adsr e_;
    double len_;
    Decay decay_, release_;
    std::size_t j_ = 0;
    bool decaying_ = false, released_ = false;
    double from_ = 0;  // the level at the release
};

// Stereo reverb: parallel damped combs into series all-passes per side.
class Reverb {
public:
    explicit Reverb(double room = 0.84, double damp = 0.3) : room_(room), damp_(damp) {
        static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int alls[4] = {556, 441, 341, 225};
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 8; ++i) comb_[side][i].buf.assign(combs[i] + side * 23, 0.0f);
            for (int i = 0; i < 4; ++i) all_[side][i].buf.assign(alls[i] + side * 23, 0.0f);
        }
    }
    void process(const Bus& in, Bus& out, float wet) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            const float x = (in.l[i] + in.r[i]) * 0.015f;
            for (int side = 0; side < 2; ++side) {
                float acc = 0.0f;
                for (auto& c : comb_[side]) acc += c.tick(x, static_cast<float>(room_), static_cast<float>(damp_));
                for (auto& a : all_[side]) acc = a.tick(acc);
                (side == 0 ? out.l : out.r)[i] += acc * wet;
            }
        }
    }

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        float store = 0.0f;
        float tick(float x, float fb, float damp) {
            const float y = buf[pos];
            store = y * (1.0f - damp) + store * damp;
            buf[pos] = x + store * fb;
            if (++pos == buf.size()) pos = 0;
            return y;
        }
    };
    struct AllPass {
        std::vector<float> buf;
        std::size_t pos = 0;
        float tick(float x) {
            const float b = buf[pos];
            buf[pos] = x + b * 0.5f;
            if (++pos == buf.size()) pos = 0;
            return b - x;
        }
    };
    double room_, damp_;
    std::array<std::array<Comb, 8>, 2> comb_;
    std::array<std::array<AllPass, 4>, 2> all_;
};

// Ping-pong echo with a damped feedback path.
inline void pingPong(const Bus& in, Bus& out, std::size_t delaySamples, float feedback, float wet) {
    if (delaySamples == 0) return;
    std::vector<float> dl(delaySamples, 0.0f), dr(delaySamples, 0.0f);
    std::size_t pos = 0;
    float lpL = 0.0f, lpR = 0.0f;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float yl = dl[pos], yr = dr[pos];
        lpL += 0.35f * (yl - lpL);
        lpR += 0.35f * (yr - lpR);
        dl[pos] = (in.l[i] + in.r[i]) * 0.5f + lpR * feedback;
        dr[pos] = lpL * feedback;
        if (++pos == delaySamples) pos = 0;
        out.l[i] += yl * wet;
        out.r[i] += yr * wet;
    }
}

}  // namespace songgen
