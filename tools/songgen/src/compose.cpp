#include "compose.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "rng.hpp"

namespace songgen {

namespace {

const int kScales[3][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // natural minor
    {0, 2, 3, 5, 7, 9, 10},  // dorian
};

// Progressions as scale degrees (0 = tonic), one chord per bar.
const std::vector<std::vector<int>> kMajorProgressions = {
    {0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}, {3, 0, 4, 5}, {0, 2, 3, 4}, {0, 3, 5, 4}, {1, 4, 0, 5},
};
const std::vector<std::vector<int>> kMinorProgressions = {
    {0, 5, 2, 6}, {0, 3, 6, 2}, {0, 6, 5, 6}, {0, 5, 3, 4}, {0, 3, 4, 0}, {5, 6, 0, 0}, {0, 2, 6, 3},
};
const std::vector<std::vector<int>> kDorianProgressions = {
    {0, 3, 0, 6}, {0, 6, 3, 3}, {0, 1, 6, 3},
};

int mod(int a, int m) { return ((a % m) + m) % m; }

class Composer {
public:
    Composer(SongPlan& plan, Rng& rng) : p_(plan), rng_(rng), c_(plan.ch) {}

    void build();

private:
    int degreePitch(int degree, int octave) const {
        const int* sc = kScales[c_.scale];
        const int oct = (degree >= 0) ? degree / 7 : -((-degree + 6) / 7);
        return 12 * (octave + 1) + c_.key + sc[mod(degree, 7)] + 12 * oct;
    }
    int chordAt(int bar) const;
    std::vector<int> voicing(int degree, bool seventh);
    void add(Inst inst, int unit, int length, int pitch, float vel) {
        if (unit < 0 || unit >= p_.totalUnits) return;
        p_.events.push_back({inst, unit, length, pitch, std::clamp(vel, 0.0f, 1.0f)});
    }

    void drums(const SectionPlan& s, int bar, int barInSection);
    void buildUp(const SectionPlan& s, int bar, int barInSection);
    void bass(const SectionPlan& s, int bar, int degree);
    void harmony(const SectionPlan& s, int bar, int degree, int barInSection);
    void melody(const SectionPlan& s);
    void finale();

    struct MNote {
        int slot;  // eighth within a two-bar phrase
        int len;   // eighths
        int offset;
    };
    std::vector<MNote> makeMotif(double busy);
    std::vector<MNote> answer(const std::vector<MNote>& m);

    SongPlan& p_;
    Rng& rng_;
    Character& c_;
    std::vector<int> lastVoicing_;
    std::vector<MNote> hook_, verse_;
};

int Composer::chordAt(int bar) const {
    for (const auto& s : p_.sections) {
        if (bar >= s.startBar && bar < s.startBar + s.bars) {
            const auto& prog = (s.kind == Section::Drop) ? c_.dropProgression : c_.progression;
            return prog[static_cast<std::size_t>(bar - s.startBar) % prog.size()];
        }
    }
    return 0;
}

std::vector<int> Composer::voicing(int degree, bool seventh) {
    std::vector<int> pcs;
    for (int k = 0; k < (seventh ? 4 : 3); ++k) pcs.push_back(mod(degreePitch(degree + 2 * k, 4), 12));
    // Place each pitch class in 55..70 nearest the previous chord.
    std::vector<int> best;
    long bestCost = -1;
    for (int inv = 0; inv < static_cast<int>(pcs.size()); ++inv) {
        std::vector<int> v;
        int prev = 52;
        for (std::size_t k = 0; k < pcs.size(); ++k) {
            int pc = pcs[(k + static_cast<std::size_t>(inv)) % pcs.size()];
            int n = pc + 12 * (prev / 12);
            while (n <= prev) n += 12;
            v.push_back(n);
            prev = n;
        }
        while (v.front() < 55) for (auto& n : v) n += 12;
        while (v.front() > 66) for (auto& n : v) n -= 12;
        long cost = 0;
        if (!lastVoicing_.empty())
            for (std::size_t k = 0; k < v.size(); ++k)
                cost += std::abs(v[k] - lastVoicing_[std::min(k, lastVoicing_.size() - 1)]);
        else
            cost = std::abs(v.front() - 60);
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = v;
        }
    }
    lastVoicing_ = best;
    return best;
}

void Composer::drums(const SectionPlan& s, int bar, int barInSection) {
    const int base = bar * kUnitsPerBar;
    const double e = s.energy;
    auto at = [&](int slot) { return base + slot * kUnitsPer16th; };
    const Inst snare = c_.clap ? Inst::Clap : Inst::Snare;
    const bool lastOfFour = (barInSection % 4) == 3;

    if (s.kind == Section::Break) {
        // The music breathes: only a soft pulse near the end of the break.
        if (barInSection >= s.bars - 2)
            for (int slot = 0; slot < 16; slot += 4) add(Inst::HatClosed, at(slot + 2), 0, 0, 0.35f);
        return;
    }
    if (s.kind == Section::Intro) {
        const bool late = barInSection >= s.bars / 2;
        for (int slot = 2; slot < 16; slot += 4) add(Inst::HatClosed, at(slot), 0, 0, late ? 0.55f : 0.35f);
        if (late || p_.setup.tutorial) {
            for (int slot = 0; slot < 16; slot += p_.setup.tutorial ? 4 : 8) add(Inst::Kick, at(slot), 0, 0, 0.8f);
            if (late) add(snare, at(12), 0, 0, 0.6f);
        }
        return;
    }

    std::vector<int> kick, snr, ghost;
    switch (c_.drums) {
    case DrumStyle::FourFloor:
        kick = {0, 4, 8, 12};
        snr = {4, 12};
        break;
    case DrumStyle::Breakbeat:
        kick = (bar % 2) ? std::vector<int>{0, 6, 10} : std::vector<int>{0, 3, 10};
        snr = {4, 12};
        ghost = {7, 15};
        break;
    case DrumStyle::HalfTime:
        kick = (bar % 2) ? std::vector<int>{0, 6, 11} : std::vector<int>{0, 3, 14};
        snr = {8};
        ghost = {15};
        break;
    case DrumStyle::Pop:
        kick = (bar % 2) ? std::vector<int>{0, 8, 10} : std::vector<int>{0, 7, 8};
        snr = {4, 12};
        break;
    }
    if (s.kind == Section::Outro) {
        const int left = s.bars - barInSection;
        if (left <= 2) {
            kick = {0, 8};
            snr = left == 2 ? std::vector<int>{12} : std::vector<int>{};
            ghost.clear();
        }
    }
    if (s.kind == Section::Verse && e < 0.55) ghost.clear();
    const float kv = static_cast<float>(0.8 + 0.2 * e);
    for (int slot : kick) add(Inst::Kick, at(slot), 0, 0, kv);
    for (int slot : snr) {
        if (lastOfFour && slot >= 12 && s.kind != Section::Outro) continue;
        add(snare, at(slot), 0, 0, static_cast<float>(0.75 + 0.25 * e));
    }
    for (int slot : ghost) add(Inst::Snare, at(slot), 0, 0, 0.25f);
    if (lastOfFour && s.kind != Section::Outro) {
        // A fill into the next phrase.
        const int fill = (bar / 4) % 2 ? 13 : 12;
        for (int slot = fill; slot < 16; ++slot)
            add(snare, at(slot), 0, 0, static_cast<float>(0.55 + 0.1 * (slot - fill) + 0.2 * e));
    }
    const bool sixteenths = c_.sixteenthHats && s.kind == Section::Drop;
    for (int slot = 0; slot < 16; slot += sixteenths ? 1 : 2) {
        const bool off = slot % 4 == 2;
        if (s.kind == Section::Drop && off && !sixteenths)
            add(Inst::HatOpen, at(slot), 0, 0, 0.45f);
        else
            add(Inst::HatClosed, at(slot), 0, 0, (slot % 2 ? 0.3f : 0.5f) + (off ? 0.15f : 0.0f));
    }
    if (barInSection == 0 && (s.kind == Section::Drop || s.kind == Section::Verse))
        add(Inst::Crash, base, 0, 0, s.kind == Section::Drop ? 0.8f : 0.5f);
}

void Composer::buildUp(const SectionPlan& s, int bar, int barInSection) {
    const int base = bar * kUnitsPerBar;
    const Inst snare = c_.clap ? Inst::Clap : Inst::Snare;
    const double progress = static_cast<double>(barInSection) / s.bars;
    const bool last = barInSection == s.bars - 1;
    if (barInSection == 0) add(Inst::Riser, base, s.bars * kUnitsPerBar, 0, 0.7f);
    for (int slot = 0; slot < 16; slot += 4)
        if (!(last && slot == 12)) add(Inst::Kick, base + slot * kUnitsPer16th, 0, 0, 0.85f);
    const int step = progress < 0.5 ? 4 : (progress < 0.75 ? 2 : 1);
    for (int slot = 0; slot < 16; slot += step) {
        if (last && slot >= 12) break;  // a beat of silence before the drop
        const double t = (barInSection * 16 + slot) / (s.bars * 16.0);
        add(snare, base + slot * kUnitsPer16th, 0, 0, static_cast<float>(0.45 + 0.55 * t));
    }
    for (int slot = 2; slot < 16; slot += 4)
        if (!(last && slot >= 12)) add(Inst::HatClosed, base + slot * kUnitsPer16th, 0, 0, 0.4f);
}

void Composer::bass(const SectionPlan& s, int bar, int degree) {
    const int base = bar * kUnitsPerBar;
    int root = degreePitch(degree, 1);
    while (root < 36) root += 12;
    while (root > 47) root -= 12;
    const int fifth = root + 7;
    if (s.kind == Section::Intro) return;
    if (s.kind == Section::Break) {
        const int barInSection = bar - s.startBar;
        if (barInSection >= s.bars / 2) add(Inst::Bass, base, kUnitsPerBar - 8, root, 0.5f);
        return;
    }
    if (s.kind == Section::Build) {
        for (int slot = 0; slot < 16; slot += 4)
            add(Inst::Bass, base + slot * kUnitsPer16th, 2 * kUnitsPer16th, root, 0.7f);
        return;
    }
    struct B {
        int slot, len, pitch;
    };
    std::vector<B> pat;
    const bool calm = s.energy < 0.55 || s.kind == Section::Outro;
    int pattern = calm ? 4 : c_.bassPattern;
    switch (pattern) {
    case 0:
        for (int slot = 0; slot < 16; slot += 2) pat.push_back({slot, 2, root});
        break;
    case 1:
        pat = {{2, 2, root}, {6, 2, root}, {10, 2, root}, {14, 2, root + 12}};
        break;
    case 2:
        pat = {{0, 3, root}, {3, 3, root}, {6, 2, root + 12}, {8, 3, root}, {11, 3, root}, {14, 2, fifth}};
        break;
    case 3:
        pat = {{0, 6, root}, {6, 2, root}, {8, 6, root}, {14, 2, fifth}};
        break;
    default:
        pat = {{0, 7, root}, {8, 5, root}, {14, 2, fifth}};
        break;
    }
    for (const auto& b : pat)
        add(Inst::Bass, base + b.slot * kUnitsPer16th, b.len * kUnitsPer16th - 2, b.pitch,
            static_cast<float>(0.7 + 0.3 * s.energy));
}

void Composer::harmony(const SectionPlan& s, int bar, int degree, int barInSection) {
    const int base = bar * kUnitsPerBar;
    const bool seventh = c_.chords == ChordStyle::Pad || c_.scale == 2;
    const auto v = voicing(degree, seventh);
    const bool lastBuildBar = s.kind == Section::Build && barInSection == s.bars - 1;
    const int padLen = lastBuildBar ? 3 * kUnitsPerBeat : kUnitsPerBar;
    const bool padOnly = s.kind == Section::Intro || s.kind == Section::Break || s.kind == Section::Build ||
                         c_.chords == ChordStyle::Pad;
    const float padVel = static_cast<float>(0.45 + 0.4 * s.energy);
    if (padOnly || s.kind == Section::Outro) {
        for (int n : v) add(Inst::Pad, base, padLen, n, padVel);
    } else {
        for (int n : v) add(Inst::Pad, base, padLen, n, padVel * 0.45f);
    }
    if (padOnly && !(c_.chords == ChordStyle::Pluck && s.kind == Section::Break)) return;
    if (s.kind == Section::Outro) return;
    if (c_.chords == ChordStyle::Stab) {
        static const int rhythmA[] = {0, 3, 6, 10, 12};
        static const int rhythmB[] = {2, 6, 10, 14};
        const bool offbeat = c_.drums == DrumStyle::FourFloor;
        const float vel = static_cast<float>(0.6 + 0.4 * s.energy);
        if (offbeat)
            for (int slot : rhythmB)
                for (int n : v) add(Inst::Stab, base + slot * kUnitsPer16th, kUnitsPer16th + 4, n, vel);
        else
            for (int slot : rhythmA)
                for (int n : v) add(Inst::Stab, base + slot * kUnitsPer16th, kUnitsPer16th + 4, n, vel);
    } else {
        // Arpeggio over the chord, up and down.
        std::vector<int> notes = v;
        notes.push_back(v.front() + 12);
        const int step = s.kind == Section::Break ? 2 : 1;
        const float vel = static_cast<float>(s.kind == Section::Break ? 0.5 : 0.55 + 0.3 * s.energy);
        const int n = static_cast<int>(notes.size());
        for (int slot = 0, i = 0; slot < 16; slot += step, ++i) {
            const int cycle = 2 * n - 2;
            int k = i % cycle;
            if (k >= n) k = cycle - k;
            add(Inst::Pluck, base + slot * kUnitsPer16th, kUnitsPer16th * step, notes[static_cast<std::size_t>(k)] + 12,
                vel);
        }
    }
}

std::vector<Composer::MNote> Composer::makeMotif(double busy) {
    std::vector<MNote> m;
    for (int slot = 0; slot < 13; ++slot) {
        double pr = (slot % 4 == 0) ? 0.8 : (slot % 2 == 0 ? 0.5 : 0.3 * busy);
        if (slot == 0) pr = 0.95;
        if (rng_.chance(pr)) m.push_back({slot, 1, 0});
    }
    if (m.size() < 4) {
        m = {{0, 1, 0}, {2, 1, 0}, {4, 1, 0}, {7, 1, 0}};
    }
    // The phrase ends on a held note.
    if (m.back().slot < 10) m.push_back({rng_.between(10, 12), 1, 0});
    for (std::size_t i = 0; i + 1 < m.size(); ++i) m[i].len = m[i + 1].slot - m[i].slot;
    m.back().len = 16 - m.back().slot;
    int deg = rng_.between(0, 2) * 2;
    for (auto& n : m) {
        n.offset = deg;
        const int r = rng_.between(0, 9);
        const int step = r < 3 ? 1 : r < 6 ? -1 : r < 7 ? 2 : r < 8 ? -2 : r < 9 ? 0 : 3;
        deg = std::clamp(deg + step, -2, 7);
    }
    return m;
}

std::vector<Composer::MNote> Composer::answer(const std::vector<MNote>& m) {
    auto a = m;
    // Keep the call's opening, change its tail and resolve lower.
    const std::size_t keep = std::max<std::size_t>(2, a.size() / 2);
    for (std::size_t i = keep; i < a.size(); ++i) a[i].offset = std::clamp(a[i].offset - rng_.between(1, 3), -2, 7);
    a.back().offset = 0;
    return a;
}

void Composer::melody(const SectionPlan& s) {
    if (s.kind != Section::Drop && s.kind != Section::Verse && s.kind != Section::Break) return;
    const int octave = c_.leadOctave;
    const float vel = s.kind == Section::Drop ? 0.95f : s.kind == Section::Verse ? 0.7f : 0.65f;
    if (s.kind == Section::Break) {
        // Long, held notes over the chords.
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.startBar + b;
            const int deg = chordAt(bar) + (b % 2 ? 2 : 4);
            const int holdBeats = rng_.between(2, 3);
            add(Inst::Lead, bar * kUnitsPerBar, holdBeats * kUnitsPerBeat, degreePitch(deg, octave), vel);
            if (holdBeats == 2 && rng_.chance(0.6))
                add(Inst::Lead, bar * kUnitsPerBar + 3 * kUnitsPerBeat, kUnitsPerBeat - 4,
                    degreePitch(deg - 1, octave), vel * 0.9f);
        }
        return;
    }
    const auto& motif = s.kind == Section::Drop ? hook_ : verse_;
    const auto ans = answer(motif);
    for (int b = 0; b + 1 < s.bars; b += 2) {
        if (s.kind == Section::Verse && (b / 2) % 4 == 3) continue;  // room to breathe
        const int bar = s.startBar + b;
        const int phrase = (b / 2) % 4;
        const auto& m = (phrase % 2 == 1) ? ans : motif;
        const int first = chordAt(bar);
        const int baseDeg = first > 3 ? first - 7 : first;
        for (const auto& n : m) {
            const int chord = n.slot < 8 ? first : chordAt(bar + 1);
            int deg = (phrase == 2 ? baseDeg : 0) + n.offset;
            if (n.slot % 4 == 0) {
                // Strong beats land on a chord tone.
                int bestDeg = deg, bestDist = 99;
                for (int k = -8; k <= 8; ++k) {
                    const int cand = deg + k;
                    const int rel = mod(cand - chord, 7);
                    if ((rel == 0 || rel == 2 || rel == 4) && std::abs(k) < bestDist) {
                        bestDist = std::abs(k);
                        bestDeg = cand;
                    }
                }
                deg = bestDeg;
            }
            const int unit = bar * kUnitsPerBar + n.slot * 2 * kUnitsPer16th;
            const int len = n.len * 2 * kUnitsPer16th;
            const bool held = n.len >= 2;
            add(Inst::Lead, unit, held ? len - 6 : len - 4, degreePitch(deg, octave), vel);
        }
    }
}

void Composer::finale() {
    // The last chord rings out over the tail.
    const int unit = p_.musicUnits;
    lastVoicing_.clear();
    for (int n : voicing(0, true)) add(Inst::Pad, unit, p_.totalUnits - unit - kUnitsPerBeat, n, 0.7f);
    for (int n : voicing(0, false)) add(Inst::Stab, unit, kUnitsPerBeat, n, 0.9f);
    int root = degreePitch(0, 1);
    while (root < 36) root += 12;
    add(Inst::Bass, unit, 2 * kUnitsPerBeat, root, 0.9f);
    add(Inst::Kick, unit, 0, 0, 1.0f);
    add(Inst::Crash, unit, 0, 0, 0.9f);
    if (!p_.menu) add(Inst::Lead, unit, 3 * kUnitsPerBeat, degreePitch(7, c_.leadOctave), 0.8f);
}

void Composer::build() {
    hook_ = makeMotif(1.0);
    verse_ = makeMotif(0.4);
    for (const auto& s : p_.sections) {
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.startBar + b;
            const int degree = chordAt(bar);
            if (s.kind == Section::Build)
                buildUp(s, bar, b);
            else
                drums(s, bar, b);
            bass(s, bar, degree);
            harmony(s, bar, degree, b);
        }
        melody(s);
    }
    if (!p_.menu) finale();
    std::stable_sort(p_.events.begin(), p_.events.end(),
                     [](const Event& a, const Event& b) { return a.unit < b.unit; });
}

// ---- section layout ----

std::vector<SectionPlan> layoutSections(int targetBars, int phrase, bool tutorial, bool menu, Rng& rng) {
    struct S {
        Section kind;
        int bars;
        double energy;
    };
    std::vector<S> seq;
    if (menu) {
        seq = {{Section::Intro, 4, 0.25}, {Section::Verse, 8, 0.4}, {Section::Drop, 8, 0.55}, {Section::Break, 4, 0.3}};
    } else if (tutorial) {
        // The first-run song keeps a steady beat through its first 70 s.
        seq = {{Section::Intro, 2, 0.45}, {Section::Verse, 8, 0.6}, {Section::Build, 2, 0.7},
               {Section::Drop, 8, 0.85},  {Section::Verse, 4, 0.65}, {Section::Drop, 8, 0.9},
               {Section::Break, 4, 0.35}, {Section::Outro, 4, 0.4}};
    } else {
        seq = {{Section::Intro, phrase, 0.2},  {Section::Verse, 2 * phrase, 0.5}, {Section::Build, phrase, 0.7},
               {Section::Drop, 2 * phrase, 1.0}, {Section::Outro, phrase, 0.3}};
        auto total = [&] {
            int t = 0;
            for (auto& s : seq) t += s.bars;
            return t;
        };
        // Grow the skeleton while it fits, in an order that keeps the song's arc.
        for (int round = 0; round < 12; ++round) {
            bool grew = false;
            const int left = targetBars - total();
            const int breakBars = std::max(4, phrase);
            const int cycle = breakBars + 3 * phrase;  // break, build, drop
            if (left >= cycle + (round == 0 ? 0 : phrase)) {
                const double breakEnergy = rng.range(0.25, 0.4);
                seq.insert(seq.end() - 1, {Section::Break, breakBars, breakEnergy});
                seq.insert(seq.end() - 1, {Section::Build, phrase, 0.75});
                seq.insert(seq.end() - 1, {Section::Drop, 2 * phrase, 1.0});
                grew = true;
            } else if (targetBars - total() >= 2 * phrase) {
                // Lengthen the last drop, then the first verse.
                for (auto it = seq.rbegin(); it != seq.rend(); ++it)
                    if (it->kind == Section::Drop && it->bars < 4 * phrase) {
                        it->bars += 2 * phrase;
                        grew = true;
                        break;
                    }
                if (!grew && seq[1].bars < 4 * phrase) {
                    seq[1].bars += 2 * phrase;
                    grew = true;
                }
            } else if (targetBars - total() >= phrase && seq[0].bars < 2 * phrase) {
                seq[0].bars += phrase;
                grew = true;
            }
            if (!grew) break;
        }
        while (targetBars - total() >= 2 && seq.back().bars < 3 * phrase) seq.back().bars += 2;
    }
    std::vector<SectionPlan> out;
    int bar = 0;
    for (const auto& s : seq) {
        out.push_back({s.kind, bar, s.bars, s.energy});
        bar += s.bars;
    }
    return out;
}

// ---- picking the notes ----

struct Candidate {
    int unit = 0;
    double salience = 0;
    int hold = 0;   // units a lead note is held from here
    int pitch = -1; // lead pitch for the lane hint
};

std::vector<Candidate> candidates(const SongPlan& p) {
    std::map<int, Candidate> at;
    for (const auto& e : p.events) {
        double w = 0;
        switch (e.inst) {
        case Inst::Kick: w = 1.0; break;
        case Inst::Snare: w = e.vel < 0.3f ? 0.0 : 1.0; break;
        case Inst::Clap: w = 0.95; break;
        case Inst::Crash: w = 0.3; break;
        case Inst::Lead: w = 0.9; break;
        case Inst::Stab: w = 0.22; break;  // per chord note
        case Inst::Pluck: w = 0.3; break;
        case Inst::Bass: w = 0.3; break;
        case Inst::HatOpen: w = 0.15; break;
        case Inst::HatClosed: w = 0.05; break;
        case Inst::Pad:
        case Inst::Riser: w = 0.0; break;
        }
        if (w <= 0) continue;
        auto& c = at[e.unit];
        c.unit = e.unit;
        c.salience += w * e.vel;
        if (e.inst == Inst::Lead) {
            c.hold = std::max(c.hold, e.length);
            c.pitch = e.pitch;
        }
    }
    std::vector<Candidate> out;
    for (auto& [u, c] : at)
        if (c.salience >= 0.5) out.push_back(c);
    return out;
}

std::vector<BeatNote> pickNotes(const SongPlan& p, double densityScale, Rng rng) {
    const auto all = candidates(p);
    const double spu = p.secondsPerUnit();
    const int firstUnit = static_cast<int>(std::ceil(2.05 / spu));
    const int lastUnit = p.musicUnits;  // the final chord may carry a note
    const int minGapFast = std::max(kUnitsPer16th, static_cast<int>(std::ceil(0.16 / spu)));
    const int minGapNormal = std::max(2 * kUnitsPer16th, static_cast<int>(std::ceil(0.2 / spu)));
    int leadLo = 127, leadHi = 0;
    for (const auto& c : all)
        if (c.pitch >= 0) {
            leadLo = std::min(leadLo, c.pitch);
            leadHi = std::max(leadHi, c.pitch);
        }

    struct Pick {
        int unit, length, pitch;
    };
    std::vector<Pick> picks;
    for (const auto& s : p.sections) {
        const int begin = std::max(s.startBar * kUnitsPerBar, firstUnit);
        int end = (s.startBar + s.bars) * kUnitsPerBar;
        if (&s == &p.sections.back()) end = lastUnit + 1;
        if (begin >= end) continue;
        std::vector<Candidate> pool;
        for (const auto& c : all)
            if (c.unit >= begin && c.unit < end) pool.push_back(c);
        const double seconds = (end - begin) * spu;
        const double nps = p.ch.density * densityScale * (0.45 + 2.6 * std::pow(s.energy, 1.2));
        const auto target = static_cast<std::size_t>(std::lround(nps * seconds));
        const int minGap = (s.energy >= 0.9 && p.setup.bpm < 110) ? minGapFast : minGapNormal;
        std::vector<std::pair<int, int>> taken;  // [from, to) spans
        auto isFree = [&](int from, int to) {
            for (const auto& [a, b] : taken)
                if (from < b + minGap && to + minGap > a) return false;
            return true;
        };
        std::size_t count = 0;
        // Held sounds first: they become long notes when nothing else needs the span.
        const double longChance = s.kind == Section::Break ? 1.0 : p.ch.longNoteChance;
        for (const auto& c : pool) {
            if (count >= target) break;
            if (c.hold < kUnitsPerBeat || !rng.chance(longChance)) continue;
            const int hold = std::min(c.hold, 3 * kUnitsPerBeat);
            if (!isFree(c.unit, c.unit + hold)) continue;
            taken.push_back({c.unit, c.unit + hold});
            picks.push_back({c.unit, hold, c.pitch});
            ++count;
        }
        // Then the strongest onsets, strong beats before weak ones.
        std::vector<Candidate> order = pool;
        auto rank = [](const Candidate& c) {
            const int pos = c.unit % kUnitsPerBar;
            const double metric = pos % kUnitsPerBeat == 0 ? 0.3 : pos % (kUnitsPerBeat / 2) == 0 ? 0.15 : 0.0;
            return c.salience + metric;
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](const Candidate& a, const Candidate& b) { return rank(a) > rank(b); });
        for (const auto& c : order) {
            if (count >= target) break;
            if (!isFree(c.unit, c.unit)) continue;
            taken.push_back({c.unit, c.unit});
            picks.push_back({c.unit, 0, c.pitch});
            ++count;
        }
    }
    std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.unit < b.unit; });

    std::vector<BeatNote> notes;
    int lane = 2;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const int next = i + 1 < picks.size() ? picks[i + 1].unit : p.totalUnits;
        const int room = next - picks[i].unit;
        int length = std::min(room, 16);
        if (picks[i].length > 16 && picks[i].length <= room) length = picks[i].length;
        if (picks[i].pitch >= 0 && leadHi > leadLo)
            lane = std::clamp((picks[i].pitch - leadLo) * 5 / (leadHi - leadLo + 1), 0, 4);
        notes.push_back({picks[i].unit, length, lane});
    }
    return notes;
}

int countBefore(const SongPlan& p, double seconds) {
    int n = 0;
    for (const auto& note : p.notes)
        if (note.unit * p.secondsPerUnit() < seconds) ++n;
    return n;
}

void chooseCharacter(SongPlan& p, Rng& rng) {
    auto& c = p.ch;
    c.key = rng.between(0, 11);
    const int r = rng.between(0, 9);
    c.scale = r < 4 ? 0 : r < 8 ? 1 : 2;
    const auto& progs = c.scale == 0 ? kMajorProgressions : c.scale == 1 ? kMinorProgressions : kDorianProgressions;
    c.progression = progs[static_cast<std::size_t>(rng.between(0, static_cast<int>(progs.size()) - 1))];
    c.dropProgression =
        rng.chance(0.5) ? c.progression
                        : progs[static_cast<std::size_t>(rng.between(0, static_cast<int>(progs.size()) - 1))];
    const double bpm = p.setup.bpm;
    if (bpm >= 150)
        c.drums = rng.chance(0.6) ? DrumStyle::HalfTime : DrumStyle::Breakbeat;
    else if (bpm >= 115)
        c.drums = rng.chance(0.5) ? DrumStyle::FourFloor : (rng.chance(0.5) ? DrumStyle::Breakbeat : DrumStyle::Pop);
    else
        c.drums = rng.chance(0.5) ? DrumStyle::Pop : (rng.chance(0.5) ? DrumStyle::Breakbeat : DrumStyle::FourFloor);
    c.chords = static_cast<ChordStyle>(rng.between(0, 2));
    c.bassPattern = rng.between(0, 3);
    c.bassWave = rng.between(0, 1);
    c.bassCutoff = rng.range(350, 900);
    c.leadTimbre = rng.between(0, 3);
    c.leadOctave = c.leadTimbre == 2 ? 5 : rng.between(4, 5);
    c.kickStart = rng.range(120, 190);
    c.kickEnd = rng.range(42, 56);
    c.kickDecay = rng.range(0.22, 0.45);
    c.snareTone = rng.range(160, 240);
    c.snareNoiseHz = rng.range(1800, 4200);
    c.snareDecay = rng.range(0.1, 0.22);
    c.clap = rng.chance(0.4);
    c.hatDecay = rng.range(0.025, 0.06);
    c.sixteenthHats = rng.chance(0.5);
    c.reverb = rng.range(0.2, 0.45);
    c.delayBeats = rng.chance(0.5) ? 0.75 : 0.5;
    c.padCutoff = rng.range(1400, 3600);
    c.density = rng.range(0.75, 1.3);
    c.longNoteChance = rng.range(0.3, 0.8);
}

std::string durationLetters(int units) {
    static const std::pair<char, int> letters[] = {{'Q', 512}, {'G', 256}, {'H', 128}, {'I', 64}, {'J', 32},
                                                   {'K', 16},  {'L', 8},   {'M', 4},   {'N', 2},  {'O', 1}};
    std::string s;
    for (const auto& [ch, v] : letters)
        while (units >= v) {
            s += ch;
            units -= v;
        }
    return s;
}

}  // namespace

SongPlan compose(const SongSetup& setup, std::uint64_t globalSeed) {
    SongPlan p;
    p.setup = setup;
    Rng rng(mixSeed(globalSeed, static_cast<std::uint64_t>(setup.id)));
    p.ch.seed = rng.next();
    chooseCharacter(p, rng);
    if (setup.tutorial) {
        p.ch.drums = DrumStyle::FourFloor;
        p.ch.chords = ChordStyle::Stab;
        p.ch.density = 1.0;
        p.ch.longNoteChance = 0.3;
    }

    const double barSec = 4 * 60.0 / setup.bpm;
    const double tail = std::max(3.0, 2 * barSec * 0.75);
    const double lo = std::max({kMinSongSeconds + 1, setup.shortSongTime + 12.0, setup.tutorial ? 86.0 : 70.0});
    const double hi = kMaxSongSeconds - 2;
    if (lo > hi)
        throw TableError("song " + std::to_string(setup.id) + ": ShortSongTime " + std::to_string(setup.shortSongTime) +
                         " s leaves no room in a song of at most " + std::to_string(static_cast<int>(hi)) + " s");
    const double target = setup.tutorial ? 90.0 : rng.range(lo, std::min(hi, std::max(lo, 140.0)));
    const int phrase = barSec > 2.6 ? 2 : 4;
    const int targetBars = std::max(8, static_cast<int>((target - tail) / barSec));
    p.sections = layoutSections(targetBars, phrase, setup.tutorial, false, rng);
    int bars = 0;
    for (const auto& s : p.sections) bars = std::max(bars, s.startBar + s.bars);
    p.musicUnits = bars * kUnitsPerBar;
    p.totalUnits = p.musicUnits + static_cast<int>(std::ceil(tail / p.secondsPerUnit()));
    const double len = p.seconds();
    if (len < kMinSongSeconds || len > kMaxSongSeconds || len < setup.shortSongTime + 8.0) {
        std::ostringstream msg;
        msg << "song " << setup.id << ": at " << setup.bpm << " BPM the song would last " << len
            << " s, outside what the tables allow";
        throw TableError(msg.str());
    }

    Composer composer(p, rng);
    composer.build();

    double scale = 1.0;
    p.notes = pickNotes(p, scale, Rng(p.ch.seed ^ 0x5A5Au));
    if (setup.tutorial) {
        // The tutorial run stops after 129 blocks inside its 75 s; leave margin.
        for (int i = 0; i < 30 && countBefore(p, 69.0) < 136; ++i) {
            scale *= 1.1;
            p.notes = pickNotes(p, scale, Rng(p.ch.seed ^ 0x5A5Au));
        }
        if (countBefore(p, 69.0) < 129)
            throw TableError("song 2015: cannot place 129 notes in the first 70 s at " + std::to_string(setup.bpm) +
                             " BPM");
    }
    if (p.notes.empty()) throw TableError("song " + std::to_string(setup.id) + ": no notes could be placed");
    return p;
}

SongPlan composeMenu(std::uint64_t globalSeed) {
    SongPlan p;
    p.menu = true;
    p.setup.id = 0;
    p.setup.name = "menu";
    p.setup.bpm = 92;
    Rng rng(mixSeed(globalSeed, 0));
    p.ch.seed = rng.next();
    chooseCharacter(p, rng);
    p.ch.scale = 0;
    p.ch.progression = {0, 5, 3, 4};
    p.ch.dropProgression = {3, 4, 0, 5};
    p.ch.chords = ChordStyle::Pluck;
    p.ch.drums = DrumStyle::Pop;
    p.ch.leadTimbre = 2;
    p.sections = layoutSections(24, 4, false, true, rng);
    p.musicUnits = 24 * kUnitsPerBar;
    p.totalUnits = p.musicUnits;
    Composer composer(p, rng);
    composer.build();
    return p;
}

std::string beatMapEntries(const SongPlan& p) {
    std::string s;
    auto entry = [&s](const std::string& head, int units) {
        if (units <= 0) return;
        if (!s.empty()) s += ',';
        s += head + '[' + durationLetters(units) + ']';
    };
    static const char* laneHeads[5] = {"a1", "g1", "f1", "e1", "d1"};
    int cursor = 0;
    for (const auto& n : p.notes) {
        entry("empty", n.unit - cursor);
        entry(laneHeads[n.lane], n.length);
        cursor = n.unit + n.length;
    }
    const int endAt = std::max(cursor, p.totalUnits - kUnitsPerBeat);
    entry("empty", endAt - cursor);
    entry("C-99", kUnitsPerBeat);
    return s;
}

std::string beatMapJson(const SongPlan& p) {
    nlohmann::ordered_json period = {{"main", beatMapEntries(p)}, {"second", ""}};
    nlohmann::ordered_json chapter = {{"bpm", static_cast<float>(p.setup.bpm)},
                                      {"beats", "4/4"},
                                      {"baseBeats", "1/32"},
                                      {"periods", nlohmann::ordered_json::array({period})}};
    nlohmann::ordered_json root = {{"id", p.setup.id},
                                   {"name", p.setup.name},
                                   {"author", p.setup.author},
                                   {"chapters", nlohmann::ordered_json::array({chapter})}};
    return root.dump() + "\n";
}

std::string describe(const SongPlan& p) {
    static const char* names[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    static const char* scales[] = {"major", "minor", "dorian"};
    static const char* drums[] = {"four-on-the-floor", "breakbeat", "half-time", "pop"};
    static const char* chords[] = {"pad", "stabs", "arpeggio"};
    static const char* leads[] = {"square", "supersaw", "bell", "flute"};
    int longNotes = 0;
    for (const auto& n : p.notes) longNotes += n.length > 16;
    std::ostringstream o;
    o << p.setup.id << ": " << names[p.ch.key] << ' ' << scales[p.ch.scale] << ", " << p.setup.bpm << " BPM, "
      << drums[static_cast<int>(p.ch.drums)] << ", " << chords[static_cast<int>(p.ch.chords)] << ", "
      << leads[p.ch.leadTimbre] << " lead, " << p.sections.size() << " sections, " << p.seconds() << " s";
    if (!p.menu) o << ", " << p.notes.size() << " notes (" << longNotes << " long)";
    return o.str();
}

}  // namespace songgen
