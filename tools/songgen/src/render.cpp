/*
 * Turns a composed plan into one stereo buffer by synthesising its events sample by sample.
 * render() feeds the events in plan order to a Renderer, whose voices add their sound to shared
 * buses and effect sends; once all are in, mix() runs the effects, applies the kick's ducking and
 * sums the result. The noisy voices draw from one generator, so event order and the number of
 * draws in a voice change the noise of whatever follows. Songs then get section dynamics and
 * fades, while menu music folds its tail over its start. loudestStretch() later searches a
 * finished mix for a preview.
 */
#include "render.hpp"

#include <algorithm>
#include <cmath>

#include "loudness.hpp"
#include "master.hpp"
#include "rng.hpp"

namespace songgen {

namespace {

// All six buses have the same length and timeline, so mix() can add them index by index. The two
// sends carry scaled copies of what the voices play and are heard only through the reverb and the
// delay.
struct Buses {
    Bus drums, bass, chords, lead, reverbSend, delaySend;
    explicit Buses(std::size_t n) : drums(n), bass(n), chords(n), lead(n), reverbSend(n), delaySend(n) {}
};

class Renderer {
public:
    // The ducking curve starts at 1, which means no ducking. Seeding from the song's own seed
    // makes its noise repeat from run to run. The plan is held by reference and must outlive the
    // renderer.
    Renderer(const SongPlan& p, std::size_t n) : p_(p), c_(p.ch), b_(n), sc_(n, 1.0f), rng_(p.ch.seed ^ 0xA11CEull) {}

    void event(const Event& e);
    void sidechain(std::size_t at, float depth);
    Bus mix();

private:
    std::size_t samples(int units) const { return unitSample(p_, units); }
    void kick(std::size_t at, float vel);
    void snare(std::size_t at, float vel);
    void clap(std::size_t at, float vel);
    void hat(std::size_t at, float vel, bool open);
    void rim(std::size_t at, float vel);
    void shaker(std::size_t at, float vel);
    void tom(std::size_t at, int pitch, float vel);
    void keys(std::size_t at, std::size_t len, int pitch, float vel);
    void strum(std::size_t at, std::size_t len, int pitch, float vel);
    void pluckString(Bus& bus, std::size_t at, std::size_t len, double hz, float vel, float pan, double decay);
    void crash(std::size_t at, float vel);
    void riser(std::size_t at, std::size_t len, float vel);
    void bass(std::size_t at, std::size_t len, int pitch, float vel);
    void pad(std::size_t at, std::size_t len, int pitch, float vel);
    void stab(std::size_t at, std::size_t len, int pitch, float vel, bool pluck);
    void lead(std::size_t at, std::size_t len, int pitch, float vel);

    const SongPlan& p_;
    const Character& c_;
    Buses b_;
    std::vector<float> sc_;
    Rng rng_;
    // Both counters run on through the whole song, so a note's side or delay depends on how many
    // such notes came before it.
    int pluckSide_ = 0;
    int strumString_ = 0;
};

// A sine whose pitch drops quickly, with a short burst of high-passed noise as the click. It is
// also the one voice that ducks the bass and chords.
void Renderer::kick(std::size_t at, float vel) {
    const auto n = static_cast<std::size_t>(c_.kickDecay * 5 * kRate);
    double phase = 0;
    Svf click;
    click.set(3000, 0.7);
    Decay sweep(0.035), snap(0.003), body(c_.kickDecay);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        // Each call to next() moves the envelope on by one sample, so the value is stored for its
        // two uses below instead of being fetched twice.
        const double sn = snap.next();
        // With both envelopes at 1 and the default 150 and 48 Hz, this gives 48 + 102 + 300 = 450
        // Hz, settling to 48 Hz as they die away.
        const double f = c_.kickEnd + (c_.kickStart - c_.kickEnd) * sweep.next() + 300.0 * sn;
        // The phase is summed step by step because the frequency changes; computing it as
        // frequency times time would bend the pitch wrongly.
        phase += f / kRate;
        // The half-millisecond ramp starts the drum from zero, so it does not begin with a jump.
        const double amp = std::min(1.0, t / 0.0005) * body.next();
        double s = std::sin(2 * kPi * phase) * amp;
        s += click.hp(rng_.noise()) * 0.35 * sn;
        // tanh rounds off the driven peaks and keeps the output below 0.95 times the velocity.
        const float v = static_cast<float>(std::tanh(1.6 * s) * 0.95 * vel);
        b_.drums.addStereo(at + j, v, v);
    }
    // The gain falls to 0.45 under a four-on-the-floor kick and to 0.65 in the other styles.
    sidechain(at, c_.drums == DrumStyle::FourFloor ? 0.55f : 0.35f);
}

void Renderer::snare(std::size_t at, float vel) {
    const auto n = static_cast<std::size_t>((c_.snareDecay * 6 + 0.05) * kRate);
    Svf bp;
    bp.set(c_.snareNoiseHz, 0.8);
    Svf hp;
    hp.set(500, 0.7);
    const PanGain pan(0.05f);
    // The ratio 1.47 is not a whole number, so the two tones do not fuse into one musical note:
    // 190 Hz is paired with about 279 Hz.
    SineTone low(c_.snareTone), high(c_.snareTone * 1.47);
    Decay toneDecay(0.05), noiseDecay(c_.snareDecay);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        const double att = std::min(1.0, t / 0.0004);
        const double tone = (low.next() * 0.6 + high.next() * 0.3) * toneDecay.next();
        const double nz = hp.hp(bp.bp(rng_.noise()) * 2.5f + rng_.noise() * 0.3f) * noiseDecay.next();
        const float v = static_cast<float>(att * (tone + nz) * 0.6 * vel);
        b_.drums.addStereo(at + j, v * pan.gl, v * pan.gr);
        b_.reverbSend.addStereo(at + j, v * 0.35f, v * 0.35f);
    }
}

void Renderer::clap(std::size_t at, float vel) {
    const auto n = static_cast<std::size_t>(0.6 * kRate);
    Svf bp;
    bp.set(1300, 1.1);
    const PanGain pan(-0.05f);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        // Three bursts 9 ms apart imitate several hands, the last carrying the long tail. At 20 ms
        // the first has fallen to 0.02 and the second to 0.09, while the third still stands at
        // 0.69.
        double env = std::exp(-t / 0.005) + (t > 0.009 ? std::exp(-(t - 0.009) / 0.005) : 0.0) * 0.8 +
                     (t > 0.018 ? std::exp(-(t - 0.018) / 0.13) : 0.0) * 0.7;
        env *= std::min(1.0, t / 0.0004);
        const float v = static_cast<float>(bp.bp(rng_.noise()) * 2.6 * env * vel * 0.7);
        b_.drums.addStereo(at + j, v * pan.gl, v * pan.gr);
        b_.reverbSend.addStereo(at + j, v * 0.45f, v * 0.45f);
    }
}

void Renderer::hat(std::size_t at, float vel, bool open) {
    // The lengths follow the decay: an open hat is rendered for 1.2 s, a closed one for 0.24 s at
    // the default 0.04. A closed hat does not cut off an open one; they simply add up.
    const double decay = open ? 0.2 : c_.hatDecay;
    const auto n = static_cast<std::size_t>(decay * 6 * kRate);
    Svf hp;
    hp.set(open ? 6500 : 7500, 0.8);
    const PanGain pan(open ? -0.25f : 0.3f);
    Decay env(decay);
    for (std::size_t j = 0; j < n; ++j) {
        const float v = static_cast<float>(hp.hp(rng_.noise()) * env.next() * vel * (open ? 0.2 : 0.24));
        b_.drums.addStereo(at + j, v * pan.gl, v * pan.gr);
    }
}

void Renderer::rim(std::size_t at, float vel) {
    const auto n = static_cast<std::size_t>(0.08 * kRate);
    Svf bp;
    bp.set(1700, 4.0);
    const PanGain pan(0.2f);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        // After the 80 ms rendered here the envelope is down to about 0.001, so the end is not
        // heard as a cut.
        const double env = std::exp(-t / 0.012);
        const double s = (std::sin(2 * kPi * 820 * t) * 0.6 + bp.bp(rng_.noise()) * 1.5) * env;
        const float v = static_cast<float>(s * 0.45 * vel);
        b_.drums.addStereo(at + j, v * pan.gl, v * pan.gr);
        b_.reverbSend.addStereo(at + j, v * 0.3f, v * 0.3f);
    }
}

void Renderer::shaker(std::size_t at, float vel) {
    const auto n = static_cast<std::size_t>(0.07 * kRate);
    Svf bp;
    bp.set(6000, 1.2);
    const PanGain pan(-0.35f);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        // The 8 ms rise gives a soft start instead of a sharp tick. The level peaks at the end of
        // that rise, at about 0.67.
        const double env = std::min(1.0, t / 0.008) * std::exp(-t / 0.02);
        const float v = static_cast<float>(bp.bp(rng_.noise()) * env * vel * 0.22);
        b_.drums.addStereo(at + j, v * pan.gl, v * pan.gr);
    }
}

void Renderer::tom(std::size_t at, int pitch, float vel) {
    const auto n = static_cast<std::size_t>(0.5 * kRate);
    // Sounds an octave below the written pitch.
    const double hz = midiHz(pitch - 12);
    double phase = 0;
    // Spreads the toms by pitch: 54 sits in the middle, 57 at 0.25, and the clamp stops the spread
    // at 0.6 on either side.
    const PanGain pan(static_cast<float>(std::clamp((pitch - 54) / 12.0, -0.6, 0.6)));
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        // The pitch starts at 1.6 times its final value and falls back with a 40 ms time constant.
        phase += hz * (1.0 + 0.6 * std::exp(-t / 0.04)) / kRate;
        const double s = std::sin(2 * kPi * phase) * std::exp(-t / 0.16) * std::min(1.0, t / 0.0008) +
                         rng_.noise() * 0.15 * std::exp(-t / 0.01);
        const float v = static_cast<float>(std::tanh(1.3 * s) * 0.6 * vel);
        b_.drums.addStereo(at + j, v * pan.gl, v * pan.gr);
        b_.reverbSend.addStereo(at + j, v * 0.3f, v * 0.3f);
    }
}

void Renderer::keys(std::size_t at, std::size_t len, int pitch, float vel) {
    // Electric piano: a sine carrier with a decaying 1:1 modulator (the tine)
    // and a faint 14:1 bell on the attack.
    const double dur = static_cast<double>(len) / kRate;
    const Adsr env{0.002, 0.9, 0.25, 0.18};
    // The held length plus the envelope's tail, so the release is rendered and not cut at the
    // note's end.
    const auto n = len + static_cast<std::size_t>(env.tailSeconds() * kRate);
    const double hz = midiHz(pitch);
    double car = 0;
    SineTone tine(hz), bell(14.0 * hz);
    tine.next();
    bell.next();  // the phases start one step in, as the carrier's does
    Decay tineDecay(0.35), bellDecay(0.02);
    Envelope amp(env, dur);
    // Gives the notes of a chord different places using only their pitch, from -0.24 to 0.24.
    // Pitch 60 leaves remainder 4 and lands at 0.08.
    const PanGain pan(static_cast<float>(((pitch % 7) - 3) * 0.08));
    for (std::size_t j = 0; j < n; ++j) {
        car += hz / kRate;
        const double index = 1.6 * tineDecay.next() + 0.2;
        const double s = std::sin(2 * kPi * car + index * tine.next()) + 0.12 * bell.next() * bellDecay.next();
        const float v = static_cast<float>(s * amp.next() * vel * 0.085);
        b_.chords.addStereo(at + j, v * pan.gl, v * pan.gr);
        b_.reverbSend.addStereo(at + j, v * 0.35f, v * 0.35f);
    }
}

// Karplus-Strong string: a noise burst circulating in a damped delay line.
void Renderer::pluckString(Bus& bus, std::size_t at, std::size_t len, double hz, float vel, float pan, double decay) {
    // The line holds one period of the note, so its length sets the pitch. The minimum of two
    // keeps it usable for extremely high notes.
    const auto period = std::max<std::size_t>(2, static_cast<std::size_t>(kRate / hz));
    std::vector<float> line(period);
    Svf soft;
    soft.set(std::min(9000.0, hz * 8), 0.7);
    // Softening the burst in proportion to the pitch keeps low strings dull and high ones bright:
    // at 110 Hz the filter sits at 880 Hz.
    for (auto& x : line) x = soft.lp(rng_.noise());
    const double dur = static_cast<double>(len) / kRate;
    const auto n = len + static_cast<std::size_t>(0.25 * kRate);
    // Loop gain from the wanted decay time (s to -60 dB).
    const float fb = static_cast<float>(std::pow(10.0, -3.0 / (decay * hz)));
    const PanGain pg(pan);
    std::size_t pos = 0;
    float prev = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        const float y = line[pos];
        // Averaging neighbouring samples damps the high partials faster than the low ones, as on a
        // real string.
        const float avg = 0.5f * (y + prev);
        prev = y;
        line[pos] = avg * fb;
        if (++pos == period) pos = 0;
        // The string rings freely while held, then is damped with a 50 ms time constant. The extra
        // quarter second rendered above is five of those, leaving under 1 percent.
        const double damp = t < dur ? 1.0 : std::exp(-(t - dur) / 0.05);
        const float v = static_cast<float>(y * damp * vel * 0.5);
        bus.addStereo(at + j, v * pg.gl, v * pg.gr);
        b_.reverbSend.addStereo(at + j, v * 0.25f, v * 0.25f);
    }
}

void Renderer::strum(std::size_t at, std::size_t len, int pitch, float vel) {
    // Each string of a strum starts a little after the last.
    const std::size_t offset = static_cast<std::size_t>(0.008 * kRate) * static_cast<std::size_t>(strumString_++ % 4);
    // Taking the delay off the length lets a late string end where the note was meant to end. The
    // lengths are unsigned, so a note no longer than the delay keeps its full length instead of
    // wrapping round to a huge one. The counter has already moved on here, so the first string
    // gets the negative side.
    pluckString(b_.chords, at + offset, len > offset ? len - offset : len, midiHz(pitch), vel * 0.55f,
                (strumString_ % 2) ? -0.3f : 0.3f, 1.2);
}

void Renderer::crash(std::size_t at, float vel) {
    const auto n = static_cast<std::size_t>(3.0 * kRate);
    Svf hl, hr;
    hl.set(4200, 0.7);
    hr.set(4600, 0.7);
    Decay ring(0.9);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        const double env = ring.next() * std::min(1.0, t / 0.0005) * vel * 0.22;
        // Each channel has its own noise and filter, which makes the crash wide. Drawing left and
        // right in separate statements fixes which gets the earlier value.
        const float l = static_cast<float>(hl.hp(rng_.noise()) * env);
        const float r = static_cast<float>(hr.hp(rng_.noise()) * env);
        b_.drums.addStereo(at + j, l, r);
        b_.reverbSend.addStereo(at + j, l * 0.3f, r * 0.3f);
    }
}

// The sound grows until the last sample and then stops dead, with no tail of its own in the drum
// bus, leaving room for the hit that follows.
void Renderer::riser(std::size_t at, std::size_t len, float vel) {
    Svf bp;
    for (std::size_t j = 0; j < len; ++j) {
        const double x = static_cast<double>(j) / static_cast<double>(len);
        // Sweeps by equal ratios, so the rise sounds even: 300 Hz at the start, about 1342 Hz
        // halfway and towards 6000 Hz at the end. Setting the filter every 16 samples saves work,
        // and the first pass sets it before it is used.
        if (j % 16 == 0) bp.set(300.0 * std::pow(20.0, x), 1.5);
        const float v = static_cast<float>(bp.bp(rng_.noise()) * x * x * vel * 0.35);
        b_.drums.addStereo(at + j, v, v);
        b_.reverbSend.addStereo(at + j, v * 0.6f, v * 0.6f);
    }
}

// Stays in the centre and feeds neither send. The waveform comes from the song's character, so all
// its bass notes share one sound.
void Renderer::bass(std::size_t at, std::size_t len, int pitch, float vel) {
    Adsr env{0.003, 0.25, 0.7, 0.03};
    const double dur = static_cast<double>(len) / kRate;
    const auto n = len + static_cast<std::size_t>(env.tailSeconds() * kRate);
    Osc o;
    o.wave = c_.bassWave == BassWave::Square ? Osc::Square : Osc::Saw;
    Osc sub;
    sub.wave = Osc::Sine;
    Svf lp;
    const double hz = midiHz(pitch);
    double car = 0, mod = 0;
    Envelope amp(env, dur);
    Decay depth(0.06);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        const double fall = depth.next();
        double s = 0;
        switch (c_.bassWave) {
            case BassWave::Saw:
            case BassWave::Square:
                // Opens to four times the base cutoff on the attack, 2000 Hz for the default 500,
                // and closes with a 70 ms time constant.
                if (j % 8 == 0) lp.set(c_.bassCutoff * (1.0 + 3.0 * std::exp(-t / 0.07)), 1.3);
                s = lp.lp(o.next(hz)) * 0.6 + sub.next(hz) * 0.7;
                break;
            case BassWave::Fm: {
                // A plucked FM bass: the modulator's depth falls after the attack.
                car += hz / kRate;
                mod += 2.0 * hz / kRate;
                // The remaining 0.4 keeps some overtones in a held note after the plucked attack
                // has gone.
                const double index = 2.5 * fall + 0.4;
                s = std::sin(2 * kPi * car + index * std::sin(2 * kPi * mod)) * 0.75 + sub.next(hz) * 0.35;
                break;
            }
            case BassWave::Sub:
                // A round sub with a little drive for the upper harmonics.
                s = std::tanh(2.2 * sub.next(hz)) * 0.85;
                break;
        }
        const float v = static_cast<float>(s * amp.next() * vel * 0.4);
        b_.bass.addStereo(at + j, v, v);
    }
}

void Renderer::pad(std::size_t at, std::size_t len, int pitch, float vel) {
    Adsr env{0.18, 0.6, 0.8, 0.5};
    const double dur = static_cast<double>(len) / kRate;
    // An upper limit of 2.5 s for the release; the loop leaves earlier once the note can no longer
    // be heard.
    const auto n = len + static_cast<std::size_t>(0.5 * 5 * kRate);
    Osc o[3];
    // In semitones, so the outer voices lie 9 cents below and above the middle one, and the slow
    // beating between them widens the pad.
    const double det[3] = {-0.09, 0.0, 0.09};
    const PanGain pans[3] = {PanGain(-0.5f), PanGain(0.0f), PanGain(0.5f)};
    Svf lp[3];
    // Different starting phases keep the three voices from beginning in step and adding up to one
    // sharp peak.
    for (int k = 0; k < 3; ++k) o[k].phase = 0.31 * k;
    double hz[3];
    for (int k = 0; k < 3; ++k) hz[k] = midiHz(pitch + det[k]);
    Envelope amp(env, dur);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        const float a = amp.next() * vel * 0.075f;
        // The level is also close to zero at the start of the slow attack, so the time test is
        // what keeps the note from ending on its first samples.
        if (a < 1e-6f && t > dur) break;
        if (j % 16 == 0) {
            // Softer notes are darker, and a 5 s wobble moves the cutoff by a quarter each way. At
            // velocity 0.5 and the default 2200 Hz it moves between 1320 and 2200 Hz.
            const double cut = c_.padCutoff * (0.6 + 0.4 * vel) * (1.0 + 0.25 * std::sin(2 * kPi * 0.2 * t));
            for (auto& f : lp) f.set(cut, 0.9);
        }
        float l = 0, r = 0;
        for (int k = 0; k < 3; ++k) {
            const float s = lp[k].lp(o[k].next(hz[k])) * a;
            l += s * pans[k].gl;
            r += s * pans[k].gr;
        }
        b_.chords.addStereo(at + j, l, r);
        b_.reverbSend.addStereo(at + j, l * 0.6f, r * 0.6f);
    }
}

// Serves both stab and pluck events. The pluck decays to nothing even while held, alternates sides
// and feeds the delay; the stab keeps a sustained level and stays in the centre.
void Renderer::stab(std::size_t at, std::size_t len, int pitch, float vel, bool pluck) {
    Adsr env = pluck ? Adsr{0.001, 0.12, 0.0, 0.05} : Adsr{0.001, 0.15, 0.35, 0.06};
    const double dur = static_cast<double>(len) / kRate;
    const auto n = len + static_cast<std::size_t>(env.tailSeconds() * kRate);
    Osc a, b;
    a.wave = pluck ? Osc::Square : Osc::Saw;
    b.wave = Osc::Saw;
    b.phase = 0.5;
    Svf lp;
    const double hz = midiHz(pitch);
    // Seven cents above the first oscillator, enough for the pair to drift against each other.
    const double hz2 = midiHz(pitch + 0.07);
    float side = 0.0f;
    if (pluck) side = (pluckSide_++ % 2) ? 0.35f : -0.35f;
    const PanGain pan(side);
    Envelope amp(env, dur);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        if (j % 8 == 0)
            lp.set((pluck ? 600.0 : 900.0) + (pluck ? 5000.0 : 4500.0) * std::exp(-t / (pluck ? 0.05 : 0.09)), 1.1);
        const float s = lp.lp(a.next(hz) * 0.6f + b.next(hz2) * 0.4f) * amp.next() * vel * (pluck ? 0.16f : 0.11f);
        b_.chords.addStereo(at + j, s * pan.gl, s * pan.gr);
        b_.reverbSend.addStereo(at + j, s * 0.3f, s * 0.3f);
        if (pluck) b_.delaySend.addStereo(at + j, s * 0.35f, s * 0.35f);
    }
}

void Renderer::lead(std::size_t at, std::size_t len, int pitch, float vel) {
    const LeadTimbre timbre = c_.lead;
    // The string has its own synthesis and leaves early. It still reaches the lead bus and the
    // reverb, but not the delay.
    if (timbre == LeadTimbre::StringPluck) {
        pluckString(b_.lead, at, len, midiHz(pitch), vel * 0.9f, 0.0f, 2.5);
        return;
    }
    Adsr env = timbre == LeadTimbre::Bell     ? Adsr{0.001, 0.5, 0.35, 0.25}
               : timbre == LeadTimbre::Flute  ? Adsr{0.006, 0.3, 0.85, 0.1}
               : timbre == LeadTimbre::EPiano ? Adsr{0.001, 0.6, 0.3, 0.2}
               : timbre == LeadTimbre::Organ  ? Adsr{0.002, 0.05, 0.95, 0.05}
               : timbre == LeadTimbre::Brass  ? Adsr{0.004, 0.2, 0.8, 0.08}
                                              : Adsr{0.002, 0.25, 0.75, 0.08};
    const double dur = static_cast<double>(len) / kRate;
    const auto n = len + static_cast<std::size_t>(env.tailSeconds() * kRate);
    const double hz = midiHz(pitch);
    Osc o[5];
    for (int k = 0; k < 5; ++k) {
        o[k].wave = timbre == LeadTimbre::Square ? Osc::Square : timbre == LeadTimbre::Flute ? Osc::Triangle : Osc::Saw;
        o[k].phase = 0.17 * k;
    }
    const double det[5] = {0.0, -0.12, 0.12, -0.25, 0.25};
    // Voices beyond this count are set up but never played. Brass uses the first three detunings
    // at 0.4 of their size, about 5 cents, where the supersaw goes out to 25.
    const int voices = timbre == LeadTimbre::Supersaw ? 5 : timbre == LeadTimbre::Brass ? 3 : 1;
    double ratio[5];
    for (int k = 0; k < 5; ++k) ratio[k] = std::pow(2.0, det[k] / 12.0 * (timbre == LeadTimbre::Brass ? 0.4 : 1.0));
    Svf lp;
    Svf breath;
    breath.set(hz * 2, 2.0);
    double fmPhase = 0, carPhase = 0;
    double organ[5] = {0, 0, 0, 0, 0};
    // Each pair is a multiple of the note's frequency and its level.
    static const double drawbar[5][2] = {{1, 0.8}, {2, 0.55}, {3, 0.35}, {4, 0.25}, {6, 0.12}};
    Envelope amp(env, dur);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / kRate;
        // Short notes stay straight: vibrato begins at 0.25 s with zero depth, so there is no
        // jump, and reaches its full 0.12 semitone a third of a second later.
        const double vib = t > 0.25 ? 0.12 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, (t - 0.25) * 3) : 0.0;
        const double f = hz * std::pow(2.0, vib / 12.0);
        double s = 0;
        switch (timbre) {
            case LeadTimbre::Bell:
            case LeadTimbre::EPiano: {
                const bool bell = timbre == LeadTimbre::Bell;
                const double index = (bell ? 2.2 : 1.4) * std::exp(-t / (bell ? 0.25 : 0.4)) + 0.3;
                // The bell's modulator runs at 3.5 times the carrier, which gives the clangorous
                // partials of metal; the electric piano's 1:1 ratio keeps them harmonic.
                fmPhase += (bell ? 3.5 : 1.0) * f / kRate;
                carPhase += f / kRate;
                s = std::sin(2 * kPi * carPhase + index * std::sin(2 * kPi * fmPhase)) * 0.9;
                break;
            }
            case LeadTimbre::Organ: {
                // Drawbars with a percussive second harmonic on the attack.
                for (int k = 0; k < 5; ++k) {
                    organ[k] += drawbar[k][0] * f / kRate;
                    s += std::sin(2 * kPi * organ[k]) * drawbar[k][1];
                }
                // Reuses the phase of the second drawbar, already advanced in the loop above, so
                // the percussive hit stays aligned with it.
                s = s * 0.45 + std::sin(2 * kPi * organ[1]) * 0.5 * std::exp(-t / 0.08);
                break;
            }
            default: {
                // The pulse width drifts between 0.3 and 0.7, so a held note does not sound
                // static.
                if (timbre == LeadTimbre::Square) o[0].pw = 0.5 + 0.2 * std::sin(2 * kPi * 0.4 * t);
                for (int k = 0; k < voices; ++k) s += o[k].next(f * ratio[k]) * (voices > 1 ? 0.45 : 1.0);
                // A little noise centred an octave above the note serves as breath.
                if (timbre == LeadTimbre::Flute) s = s * 1.4 + breath.bp(rng_.noise()) * 0.08;
                if (j % 8 == 0) {
                    // Brass swells open after the attack; the others close down.
                    const double cut = timbre == LeadTimbre::Brass ? 700.0 + 3000.0 * (1.0 - std::exp(-t / 0.06))
                                                                   : 2500.0 + 4000.0 * std::exp(-t / 0.15);
                    lp.set(cut, 0.9);
                }
                s = lp.lp(static_cast<float>(s));
                break;
            }
        }
        const float v = static_cast<float>(s * amp.next() * vel * 0.24);
        b_.lead.addStereo(at + j, v, v);
        b_.delaySend.addStereo(at + j, v * 0.3f, v * 0.3f);
        b_.reverbSend.addStereo(at + j, v * 0.35f, v * 0.35f);
    }
}

// Dips within 4 ms and recovers with a 90 ms time constant. At depth 0.55 the gain bottoms out at
// 0.45 and is back to about 0.80 at 94 ms.
void Renderer::sidechain(std::size_t at, float depth) {
    const auto n = static_cast<std::size_t>(0.3 * kRate);
    const double attack = 0.004 * kRate;
    for (std::size_t j = 0; j < n && at + j < sc_.size(); ++j) {
        const double x = static_cast<double>(j);
        const double duck = x < attack ? x / attack : std::exp(-(x - attack) / (0.09 * kRate));
        // Taking the minimum lets the deeper of two overlapping dips win; multiplying them would
        // push the bass and chords down further when kicks come close together.
        sc_[at + j] = std::min(sc_[at + j], static_cast<float>(1.0 - depth * duck));
    }
}

void Renderer::event(const Event& e) {
    const std::size_t at = samples(e.unit);
    // The length is the distance between two rounded positions, so a note's end falls on the same
    // sample as the start of an event at that unit, and rounding does not pile up.
    const std::size_t len = samples(e.unit + e.length) - at;
    // Each instrument has its case and there is no default, so an instrument added to the enum
    // stays silent until it gets one here.
    switch (e.inst) {
        case Inst::Kick: kick(at, e.vel); break;
        case Inst::Snare: snare(at, e.vel); break;
        case Inst::Clap: clap(at, e.vel); break;
        case Inst::HatClosed: hat(at, e.vel, false); break;
        case Inst::HatOpen: hat(at, e.vel, true); break;
        case Inst::Rim: rim(at, e.vel); break;
        case Inst::Shaker: shaker(at, e.vel); break;
        case Inst::Tom: tom(at, e.pitch, e.vel); break;
        case Inst::Keys: keys(at, len, e.pitch, e.vel); break;
        case Inst::Strum: strum(at, len, e.pitch, e.vel); break;
        case Inst::Crash: crash(at, e.vel); break;
        case Inst::Riser: riser(at, len, e.vel); break;
        case Inst::Bass: bass(at, len, e.pitch, e.vel); break;
        case Inst::Pad: pad(at, len, e.pitch, e.vel); break;
        case Inst::Stab: stab(at, len, e.pitch, e.vel, false); break;
        case Inst::Pluck: stab(at, len, e.pitch, e.vel, true); break;
        case Inst::Lead: lead(at, len, e.pitch, e.vel); break;
    }
}

// To be called after the last event, since anything added to the buses later is not heard.
Bus Renderer::mix() {
    const std::size_t n = b_.drums.size();
    Bus out(n);
    Reverb reverb(0.82, 0.35);
    reverb.process(b_.reverbSend, out, static_cast<float>(c_.reverb * 2.0));
    // Follows the tempo: 0.75 beats at 120 bpm is 0.375 s.
    const auto delay = static_cast<std::size_t>(c_.delayBeats * 60.0 / p_.setup.bpm * kRate);
    pingPong(b_.delaySend, out, delay, 0.4f, 0.5f);
    for (std::size_t i = 0; i < n; ++i) {
        const float sc = sc_[i];
        // Only the dry bass and chords are ducked. Drums, lead and the reverb and delay already in
        // the output keep their level, so the kick makes its room without the whole mix pumping.
        out.l[i] += b_.drums.l[i] + (b_.bass.l[i] + b_.chords.l[i]) * sc + b_.lead.l[i];
        out.r[i] += b_.drums.r[i] + (b_.bass.r[i] + b_.chords.r[i]) * sc + b_.lead.r[i];
    }
    // Remove DC and sub-sonic rumble.
    const double k = std::exp(-2 * kPi * 25.0 / kRate);
    double xl = 0, yl = 0, xr = 0, yr = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double l = out.l[i], r = out.r[i];
        // A one-pole high-pass at 25 Hz. It passes on changes in the input, so a constant offset
        // adds nothing and what remains dies away. The previous input has to be kept apart,
        // because the buffer is overwritten with the output.
        yl = k * (yl + l - xl);
        xl = l;
        yr = k * (yr + r - xr);
        xr = r;
        out.l[i] = static_cast<float>(yl);
        out.r[i] = static_cast<float>(yr);
    }
    return out;
}

// The arrangement's dynamics as a fader: drops at full level, the calmer
// sections lower, builds rising into what follows, the last hit a little
// under the drops. Steps are smoothed over a few milliseconds.
void sectionDynamics(const SongPlan& plan, Bus& b) {
    // 9 dB over the upper half of the energy range, flatter below: the
    // breaks already lose their drums.
    auto db = [](double energy) {
        const double e = std::clamp(energy, 0.0, 1.0);
        // Both branches give -4.95 dB at 0.45, so the curve has no step there. Energy 1 gives 0 dB
        // and energy 0 gives -6.3 dB.
        return e >= 0.45 ? -9.0 * (1.0 - e) : -9.0 * 0.55 - 3.0 * (0.45 - e);
    };
    // Samples that no section covers, such as the last hit and its ring-out, keep this -3 dB.
    std::vector<float> target(b.size(), static_cast<float>(gainOf(-3.0)));
    for (std::size_t k = 0; k < plan.sections.size(); ++k) {
        const auto& s = plan.sections[k];
        const std::size_t from = unitSample(plan, s.startBar * kUnitsPerBar);
        const std::size_t to = std::min(b.size(), unitSample(plan, (s.startBar + s.bars) * kUnitsPerBar));
        const double g0 = db(s.energy);
        // A build climbs to the level of the midpoint between its own energy and the next
        // section's. From 0.6 into 1.0 it goes from -3.6 dB to -1.8 dB, and the remaining step is
        // left for the next section's entry. A build in last place stays level.
        const double g1 = s.kind == Section::Build && k + 1 < plan.sections.size()
                              ? db(0.5 * (s.energy + plan.sections[k + 1].energy))
                              : g0;
        for (std::size_t i = from; i < to; ++i) {
            const double x = static_cast<double>(i - from) / static_cast<double>(std::max<std::size_t>(1, to - from));
            target[i] = static_cast<float>(gainOf(g0 + (g1 - g0) * x));
        }
    }
    const float k = static_cast<float>(1.0 - std::exp(-1.0 / (0.004 * kRate)));
    // Starting on the first target avoids an unwanted fade at the beginning.
    float g = target.empty() ? 1.0f : target[0];
    for (std::size_t i = 0; i < b.size(); ++i) {
        g += k * (target[i] - g);
        b.l[i] *= g;
        b.r[i] *= g;
    }
}

}  // namespace

// Converts from the start of the song each time and rounds to the nearest sample, so events,
// section borders and preview starts at the same unit agree exactly.
std::size_t unitSample(const SongPlan& plan, int unit) {
    return static_cast<std::size_t>(std::llround(unit * plan.secondsPerUnit() * kRate));
}

Bus render(const SongPlan& plan) {
    const std::size_t n = unitSample(plan, plan.totalUnits);
    // Menu music wraps its tail onto the start so that it loops cleanly.
    const std::size_t extra = plan.menu ? static_cast<std::size_t>(4 * kRate) : 0;
    // The extra room catches sound that rings past the loop point; for a song it is zero.
    Renderer r(plan, n + extra);
    for (const auto& e : plan.events) r.event(e);
    Bus out = r.mix();
    if (plan.menu) {
        for (std::size_t i = 0; i < extra; ++i) {
            // What rings in the 4 s after the end is added to the first 4 s, so when the loop
            // comes round the old tail carries on under the new start. The spare part is then cut
            // to leave exactly the loop's length.
            out.l[i] += out.l[n + i];
            out.r[i] += out.r[n + i];
        }
        out.l.resize(n);
        out.r.resize(n);
        // Leaves before the fader and the fades, because a fade at either end would be heard as a
        // gap on each repeat.
        return out;
    }
    sectionDynamics(plan, out);
    // A song never starts at full level, and it ends in silence.
    fadeIn(out, kFadeInSeconds);
    fadeOut(out, kFadeOutSeconds);
    return out;
}

// Returns the first sample of the bar from which the window holds the most energy, or 0 if the mix
// is no longer than the window.
std::size_t loudestStretch(const SongPlan& plan, const Bus& mix, double seconds) {
    const auto len = static_cast<std::size_t>(seconds * kRate);
    if (mix.size() <= len) return 0;
    // Running sums of the squared samples make each window's energy a single subtraction, however
    // long the window is. The leading zero lets a window start at sample 0.
    std::vector<double> prefix(mix.size() + 1, 0.0);
    for (std::size_t i = 0; i < mix.size(); ++i)
        prefix[i + 1] = prefix[i] + static_cast<double>(mix.l[i]) * mix.l[i] + static_cast<double>(mix.r[i]) * mix.r[i];
    std::size_t best = 0;
    // Below any possible energy, so bar 0 is accepted even in silence. The strict comparison then
    // keeps the earliest bar on a tie.
    double bestEnergy = -1;
    for (int bar = 0;; ++bar) {
        const std::size_t start = unitSample(plan, bar * kUnitsPerBar);
        // The window must fit whole, so the search ends at the first bar too close to the end.
        if (start + len > mix.size()) break;
        const double e = prefix[start + len] - prefix[start];
        if (e > bestEnergy) {
            bestEnergy = e;
            best = start;
        }
    }
    return best;
}

}  // namespace songgen
