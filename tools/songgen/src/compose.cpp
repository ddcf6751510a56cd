/*
 * Turns a song's setup and a seed into a complete plan: the musical events to render, and the
 * notes the player taps along to. A random but repeatable character is drawn first, then the form
 * is laid out in bars, and the Composer writes drums, bass, chords and melody section by section
 * onto a grid of 1/32 beats. The notes are picked afterwards from those same events, so that they
 * fall on something audible, and the picking is repeated until the density suits the level. The
 * functions at the end write the finished plan as a beat map, a section plan or a line of text.
 * The menu music goes the same way but gets no notes.
 */
#include "compose.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "rng.hpp"

namespace songgen {

// Indexed by the enum value, so the order has to follow the declaration of Section. The names end
// up in the plan file, where the song check looks up "drop", "verse" and "break".
const char* sectionName(Section s) {
    static const char* names[] = {"intro", "verse", "build", "drop", "break", "bridge", "outro"};
    return names[static_cast<int>(s)];
}

// Indexed by the enum value in the same way; the song check counts distinct names to judge the
// variety of the set.
const char* formName(Form f) {
    static const char* names[] = {"club",      "verse-chorus", "arc",      "rondo",
                                  "slow-fast", "stop-start",   "tutorial", "menu"};
    return names[static_cast<int>(f)];
}

namespace {

// Semitones above the key note for each of the seven degrees. The row number is the character's
// scale, and the same number selects the row of progressions below.
const int kScales[4][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // natural minor
    {0, 2, 3, 5, 7, 9, 10},  // dorian
    {0, 2, 4, 5, 7, 9, 10},  // mixolydian
};

// Progressions as scale degrees (0 = tonic), one chord per bar.
const std::vector<std::vector<int>> kProgressions[4] = {
    {{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}, {3, 0, 4, 5}, {0, 2, 3, 4}, {0, 3, 5, 4}, {1, 4, 0, 5}, {0, 3, 0, 4}},
    {{0, 5, 2, 6}, {0, 3, 6, 2}, {0, 6, 5, 6}, {0, 5, 3, 4}, {0, 3, 4, 0}, {5, 6, 0, 0}, {0, 2, 6, 3}, {0, 6, 3, 4}},
    {{0, 3, 0, 6}, {0, 6, 3, 3}, {0, 1, 6, 3}, {0, 3, 1, 6}},
    {{0, 6, 3, 0}, {0, 3, 6, 3}, {0, 6, 4, 3}},
};

// Remainder that stays in 0..m-1 for negative numbers too: mod(-1, 7) is 6, where the plain
// operator gives -1 and would index before the start of a scale.
int mod(int a, int m) { return ((a % m) + m) % m; }

// Writes the events of one plan. It keeps references to the plan, its character and the random
// generator, so these must outlive it, and the sections and unit totals must be set before build
// runs. The random draws and the remembered chord make the result depend on the order of the
// calls.
class Composer {
public:
    Composer(SongPlan& plan, Rng& rng) : p_(plan), rng_(rng), c_(plan.ch) {}

    void build();

private:
    // MIDI pitch of a scale degree, where degrees beyond 0..6 go on into the neighbouring octaves.
    // In C major at octave 4, degree 4 gives 60 + 7 = 67, and degree -1 gives 60 + 11 - 12 = 59.
    int degreePitch(int degree, int octave) const {
        const int* sc = kScales[c_.scale];
        // Division that rounds down for negative degrees: -1 to -7 are one octave lower, -8 is two
        // lower. The plain operator would round towards zero and leave -1 an octave too high.
        const int oct = (degree >= 0) ? degree / 7 : -((-degree + 6) / 7);
        return 12 * (octave + 1) + c_.key + sc[mod(degree, 7)] + 12 * oct;
    }
    int chordAt(int bar) const;
    const SectionPlan* sectionAt(int bar) const;
    std::vector<int> voicing(int degree, bool seventh);
    // Off-beat eighths move late in a shuffle; everything else sits on the grid.
    void add(Inst inst, int unit, int length, int pitch, float vel) {
        // Only units exactly on the off-beat eighth are moved. Sixteenths are not, so the writers
        // below leave them out when the song swings.
        if (c_.swingUnits > 0 && mod(unit, kUnitsPerBeat) == kUnitsPer8th) unit += c_.swingUnits;
        // Tested after the swing. Events outside the song are dropped without notice, so the
        // callers need not check the ends.
        if (unit < 0 || unit >= p_.totalUnits) return;
        p_.events.push_back({inst, unit, length, pitch, std::clamp(vel, 0.0f, 1.0f)});
    }
    // False in a swung song, where a straight sixteenth would come too close to the late eighth.
    bool sixteenths() const { return c_.swingUnits == 0; }

    void drums(const SectionPlan& s, int bar, int barInSection);
    void mainGroove(const SectionPlan& s, int bar, int barInSection);
    void buildUp(const SectionPlan& s, int bar, int barInSection);
    void bass(const SectionPlan& s, int bar, int degree);
    void harmony(const SectionPlan& s, int bar, int degree, int barInSection);
    void melody(const SectionPlan& s);
    void finale();

    // One motif note. The offset counts scale degrees, not semitones, so the same motif fits every
    // key and scale.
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
    // Notes of the chord voiced last; empty until the first chord, and again just before the final
    // one.
    std::vector<int> lastVoicing_;
    // Two motifs for the whole song, the first for the drops and the second for the verses, so
    // that each returning section is recognised by its tune.
    std::vector<MNote> hook_, verse_;
};

const SectionPlan* Composer::sectionAt(int bar) const {
    for (const auto& s : p_.sections)
        if (bar >= s.startBar && bar < s.startBar + s.bars) return &s;
    return nullptr;
}

// Scale degree of the chord in a bar counted from the start of the song. The index runs from the
// section's own start, so sections other than a bridge open on the first chord. Bars outside all
// sections fall back to the tonic.
int Composer::chordAt(int bar) const {
    const SectionPlan* s = sectionAt(bar);
    if (!s) return 0;
    const bool dropChords = s->kind == Section::Drop || (s->kind == Section::Bridge && c_.form != Form::Tutorial);
    const auto& prog = dropChords ? c_.dropProgression : c_.progression;
    int i = bar - s->startBar;
    // A bridge turns the drop chords around, for a change of colour.
    if (s->kind == Section::Bridge) i += 2;
    // With {0, 5, 3, 4} a bridge starts two chords in and plays 3, 4, 0, 5.
    return prog[static_cast<std::size_t>(i) % prog.size()];
}

// Builds a chord by stacking thirds, tries each inversion and keeps the one whose notes move least
// from the chord before. For a first C major chord the choices are 60-64-67, 64-67-72 and
// 55-60-64; their lowest notes are 0, 4 and 5 away from 60, so the first one wins. Each call
// replaces the remembered chord, so an extra call changes the chords that follow.
std::vector<int> Composer::voicing(int degree, bool seventh) {
    std::vector<int> pcs;
    for (int k = 0; k < (seventh ? 4 : 3); ++k) pcs.push_back(mod(degreePitch(degree + 2 * k, 4), 12));
    // Place each pitch class in 55..70 nearest the previous chord.
    std::vector<int> best;
    long bestCost = -1;
    for (int inv = 0; inv < static_cast<int>(pcs.size()); ++inv) {
        std::vector<int> v;
        // Starting from 52 puts the lowest note in 53..64. The shift below lifts 53 and 54 by an
        // octave, which leaves it in 55..66 with the other notes stacked above.
        int prev = 52;
        for (std::size_t k = 0; k < pcs.size(); ++k) {
            int pc = pcs[(k + static_cast<std::size_t>(inv)) % pcs.size()];
            int n = pc + 12 * (prev / 12);
            while (n <= prev) n += 12;
            v.push_back(n);
            prev = n;
        }
        while (v.front() < 55)
            for (auto& n : v) n += 12;
        while (v.front() > 66)
            for (auto& n : v) n -= 12;
        long cost = 0;
        if (!lastVoicing_.empty())
            for (std::size_t k = 0; k < v.size(); ++k)
                cost += std::abs(v[k] - lastVoicing_[std::min(k, lastVoicing_.size() - 1)]);
        else
            cost = std::abs(v.front() - 60);
        // The strict comparison keeps the earlier inversion on a tie; a cost of -1 means that none
        // has been tried yet.
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = v;
        }
    }
    lastVoicing_ = best;
    return best;
}

// Chooses the drum part for one bar. Breaks, intros, builds and bridges return early with parts of
// their own; verses, drops and outros go on to the main groove, as does the tutorial's bridge,
// which keeps its full beat.
void Composer::drums(const SectionPlan& s, int bar, int barInSection) {
    const int base = bar * kUnitsPerBar;
    // Slots count sixteenths in the bar, so 0, 4, 8 and 12 are the four beats and 2, 6, 10 and 14
    // the off-beats.
    auto at = [&](int slot) { return base + slot * kUnitsPer16th; };
    const Inst snare = c_.clap ? Inst::Clap : Inst::Snare;
    const bool tutorial = c_.form == Form::Tutorial;

    if (s.kind == Section::Break) {
        // The music breathes: at most a soft pulse near the end of the break.
        if (barInSection >= s.bars - 2) {
            for (int slot = 0; slot < 16; slot += 4) add(Inst::HatClosed, at(slot + 2), 0, 0, 0.3f);
            if (c_.shaker)
                for (int slot = 0; slot < 16; slot += 2) add(Inst::Shaker, at(slot), 0, 0, 0.25f);
        }
        return;
    }
    if (s.kind == Section::Intro) {
        // The second half of the intro is fuller. A one-bar intro, as in the tutorial, never
        // counts as late and keeps to its soft hats.
        const bool late = barInSection >= s.bars / 2 && s.bars > 1;
        for (int slot = 2; slot < 16; slot += 4) add(Inst::HatClosed, at(slot), 0, 0, late ? 0.5f : 0.3f);
        if (c_.shaker && late)
            for (int slot = 0; slot < 16; slot += 2) add(Inst::Shaker, at(slot), 0, 0, 0.3f);
        if (late && !tutorial) {
            for (int slot = 0; slot < 16; slot += 8) add(Inst::Kick, at(slot), 0, 0, 0.75f);
            if (barInSection == s.bars - 1) add(snare, at(12), 0, 0, 0.6f);
        }
        return;
    }
    if (s.kind == Section::Build) {
        buildUp(s, bar, barInSection);
        return;
    }
    if (s.kind == Section::Bridge && !tutorial) {
        // Half-time: the pulse halves, the song takes a breath with drums on.
        const float e = static_cast<float>(s.energy);
        // The one backbeat on slot 8 replaces those on 4 and 12, which is what makes the tempo
        // feel halved. The additional kick in odd bars turns the pattern into a two-bar one.
        add(Inst::Kick, at(0), 0, 0, 0.7f + 0.2f * e);
        if (bar % 2) add(Inst::Kick, at(10), 0, 0, 0.6f);
        add(c_.rim ? Inst::Rim : snare, at(8), 0, 0, 0.75f);
        for (int slot = 0; slot < 16; slot += 4) add(Inst::HatClosed, at(slot + 2), 0, 0, 0.35f);
        return;
    }
    mainGroove(s, bar, barInSection);
}

// Drums for one bar of verse, drop or outro. The style first fills lists of slots, the section
// then thins them out, and only after that are they written, so that the later steps can still see
// which kicks are there.
void Composer::mainGroove(const SectionPlan& s, int bar, int barInSection) {
    const int base = bar * kUnitsPerBar;
    const double e = s.energy;
    auto at = [&](int slot) { return base + slot * kUnitsPer16th; };
    const Inst snare = c_.clap ? Inst::Clap : Inst::Snare;
    const bool tutorial = c_.form == Form::Tutorial;
    // The last bar of each group of four leads into the next with a fill. The tutorial has none,
    // so that its pulse stays even.
    const bool lastOfFour = (barInSection % 4) == 3 && !tutorial;
    const bool drop = s.kind == Section::Drop;

    std::vector<int> kick, snr, ghost;
    switch (c_.drums) {
        case DrumStyle::FourFloor:
            kick = {0, 4, 8, 12};
            snr = {4, 12};
            break;
        case DrumStyle::Breakbeat:
            // Odd and even bars differ, which makes a two-bar pattern out of two short lists.
            kick = (bar % 2) ? std::vector<int>{0, 6, 10} : std::vector<int>{0, 3, 10};
            snr = {4, 12};
            ghost = {7, 15};
            break;
        case DrumStyle::Pop:
            kick = (bar % 2) ? std::vector<int>{0, 8, 10} : std::vector<int>{0, 7, 8};
            snr = {4, 12};
            break;
        case DrumStyle::TwoStep:
            // Fast breaks: kick on one and the "and" of three, snare on two and four.
            kick = (bar % 2) ? std::vector<int>{0, 10} : std::vector<int>{0, 6, 10};
            snr = {4, 12};
            ghost = {14};
            break;
        case DrumStyle::Shuffle:
            // Off-beat eighths are swung by add().
            kick = (bar % 2) ? std::vector<int>{0, 8, 10} : std::vector<int>{0, 6, 8};
            snr = {4, 12};
            ghost = {14};
            break;
        case DrumStyle::Dembow:
            kick = {0, 4, 8, 12};
            snr = {4, 12};
            ghost = {3, 6, 11, 14};
            break;
    }
    // The groove winds down at the end: the last bar but one keeps two kicks and one snare, and
    // the last bar has only the kicks.
    if (s.kind == Section::Outro) {
        const int left = s.bars - barInSection;
        if (left <= 2) {
            kick = {0, 8};
            snr = left == 2 ? std::vector<int>{12} : std::vector<int>{};
            ghost.clear();
        }
    }
    // Quiet verses lose the ghost notes. In the dembow style these slots carry the rhythm itself,
    // so they stay.
    if (s.kind == Section::Verse && e < 0.55 && c_.drums != DrumStyle::Dembow) ghost.clear();
    const float kv = static_cast<float>(0.7 + 0.3 * e);
    for (int slot : kick) add(Inst::Kick, at(slot), 0, 0, kv);
    for (int slot : snr) {
        // Leaves out the snare on beat four, where the fill begins.
        if (lastOfFour && slot >= 12 && s.kind != Section::Outro) continue;
        add(snare, at(slot), 0, 0, static_cast<float>(0.65 + 0.35 * e));
    }
    const Inst ghostInst = c_.drums == DrumStyle::Dembow ? Inst::Rim : Inst::Snare;
    // Ghost snares at 0.25 stay under the 0.3 that candidates asks of a snare, so they are heard
    // but draw no notes.
    for (int slot : ghost) add(ghostInst, at(slot), 0, 0, c_.drums == DrumStyle::Dembow ? 0.55f : 0.25f);
    if (lastOfFour && s.kind != Section::Outro) {
        // A fill into the next phrase: snare or toms.
        const int fill = (bar / 4) % 2 ? 13 : 12;
        for (int slot = fill; slot < 16; ++slot) {
            // In a swung song the fill has eighths only.
            if (!sixteenths() && slot % 2) continue;
            // The fill grows towards the bar line: at full energy a fill from slot 12 goes from
            // 0.75 to 1.05, which add limits to 1. Toms fall by four semitones a step, from 60
            // down to 48.
            const float v = static_cast<float>(0.55 + 0.1 * (slot - fill) + 0.2 * e);
            if (c_.toms)
                add(Inst::Tom, at(slot), 0, 60 - 4 * (slot - fill), v);
            else
                add(snare, at(slot), 0, 0, v);
        }
    }
    const bool hats16 = drop && c_.busy >= 0.6 && sixteenths();
    // Busy drops have closed hats on every sixteenth. Otherwise the hats play eighths, and in
    // drops the off-beat ones are open.
    for (int slot = 0; slot < 16; slot += hats16 ? 1 : 2) {
        const bool off = slot % 4 == 2;
        if (drop && off && !hats16)
            add(Inst::HatOpen, at(slot), 0, 0, 0.4f);
        else
            add(Inst::HatClosed, at(slot), 0, 0, (slot % 2 ? 0.28f : 0.45f) + (off ? 0.12f : 0.0f));
    }
    // Where an eighth lasts under 0.235 s (from 128 BPM) the backbeat's
    // tail hides the eighth after it, and a beat three without a kick goes
    // unheard as well: a ghost snare and a kick there keep every eighth of
    // a drop heard, so that it can chart them all and play denser than its
    // verses. Easy songs chart no off-beat eighths in their drops anyway.
    const bool shortEighths = 30.0 / p_.setup.bpm < 0.235;
    if (drop && shortEighths && (p_.setup.level == Level::Normal || p_.setup.level == Level::Hard)) {
        // At 0.5 these snares are above the limit for ghost notes, so the picker counts them.
        for (int slot : {6, 14}) add(Inst::Snare, at(slot), 0, 0, 0.5f);
        // The search avoids a second kick on a beat that already has one, which would double both
        // its sound and its weight for the picker.
        if (std::find(kick.begin(), kick.end(), 8) == kick.end()) add(Inst::Kick, at(8), 0, 0, 0.6f);
    }
    if (c_.shaker && (drop || e >= 0.5))
        for (int slot = 0; slot < 16; slot += sixteenths() ? 1 : 2)
            add(Inst::Shaker, at(slot), 0, 0, slot % 4 == 2 ? 0.4f : 0.22f);
    if (c_.rim && c_.drums != DrumStyle::Dembow && s.kind == Section::Verse) add(Inst::Rim, at(14), 0, 0, 0.5f);
    // A crash marks the first bar of a drop or verse, softer for the verse.
    if (barInSection == 0 && (drop || s.kind == Section::Verse)) add(Inst::Crash, base, 0, 0, drop ? 0.8f : 0.45f);
}

// Raises the tension over the section: snares come closer together and louder under a riser, then
// kick, snare and hat leave out the last beat so that the drop enters out of a gap.
void Composer::buildUp(const SectionPlan& s, int bar, int barInSection) {
    const int base = bar * kUnitsPerBar;
    const Inst snare = c_.clap ? Inst::Clap : Inst::Snare;
    const double progress = static_cast<double>(barInSection) / s.bars;
    const bool last = barInSection == s.bars - 1;
    // A single event as long as the whole build, so it is written in the first bar only.
    if (barInSection == 0) add(Inst::Riser, base, s.bars * kUnitsPerBar, 0, 0.7f);
    for (int slot = 0; slot < 16; slot += 4)
        if (!(last && slot == 12)) add(Inst::Kick, base + slot * kUnitsPer16th, 0, 0, 0.85f);
    // In a build of four bars the progress is 0, 0.25, 0.5 and 0.75, so the snare plays quarters
    // for two bars, then eighths, then sixteenths.
    int step = progress < 0.5 ? 4 : (progress < 0.75 ? 2 : 1);
    if (!sixteenths()) step = std::max(step, 2);
    for (int slot = 0; slot < 16; slot += step) {
        if (last && slot >= 12) break;  // a beat of silence before the drop
        // Position within the whole build from 0 towards 1, so the volume climbs without a jump at
        // the bar lines.
        const double t = (barInSection * 16 + slot) / (s.bars * 16.0);
        add(snare, base + slot * kUnitsPer16th, 0, 0, static_cast<float>(0.45 + 0.55 * t));
    }
    for (int slot = 2; slot < 16; slot += 4)
        if (!(last && slot >= 12)) add(Inst::HatClosed, base + slot * kUnitsPer16th, 0, 0, 0.4f);
}

// One bar of bass. Intros have none, breaks only a held root in their second half and builds a
// root on each beat; other sections follow a pattern.
void Composer::bass(const SectionPlan& s, int bar, int degree) {
    const int base = bar * kUnitsPerBar;
    // Moved by octaves into 36..47 below, so the line stays in one register whatever the key and
    // chord: degree 4 in C starts at 31 and is played at 43.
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
    const bool calm = s.energy < 0.55 || s.kind == Section::Outro || s.kind == Section::Bridge;
    // Pattern 4 is never drawn for a character; it stands for calm sections and falls to the
    // default case, with long roots and a fifth leading into the next bar.
    int pattern = calm ? 4 : c_.bassPattern;
    switch (pattern) {
        case 0:
            for (int slot = 0; slot < 16; slot += 2) pat.push_back({slot, 2, root});
            break;
        case 1: pat = {{2, 2, root}, {6, 2, root}, {10, 2, root}, {14, 2, root + 12}}; break;
        case 2:
            pat = {{0, 3, root}, {3, 3, root}, {6, 2, root + 12}, {8, 3, root}, {11, 3, root}, {14, 2, fifth}};
            break;
        case 3: pat = {{0, 6, root}, {6, 2, root}, {8, 6, root}, {14, 2, fifth}}; break;
        case 5:
            // Walking: root, fifth, octave, a step below the next root.
            pat = {{0, 4, root}, {4, 4, fifth}, {8, 4, root + 12}, {12, 4, root + 10}};
            break;
        default: pat = {{0, 7, root}, {8, 5, root}, {14, 2, fifth}}; break;
    }
    for (const auto& b : pat) {
        // In a swung song pattern 2 loses its notes on slots 3 and 11 and keeps the even ones.
        if (!sixteenths() && b.slot % 2) continue;
        // Two units short of the full length, so that repeated notes are separated.
        add(Inst::Bass, base + b.slot * kUnitsPer16th, b.len * kUnitsPer16th - 2, b.pitch,
            static_cast<float>(0.65 + 0.35 * s.energy));
    }
}

// One bar of chords. Every bar has a pad, and depending on section and style an arpeggio, a
// driving line or the style's own rhythm goes on top. It runs once a bar in song order, because
// the voicing follows on from the chord before.
void Composer::harmony(const SectionPlan& s, int bar, int degree, int barInSection) {
    const int base = bar * kUnitsPerBar;
    const bool seventh = c_.chords == ChordStyle::Pad || c_.chords == ChordStyle::Keys || c_.scale == 2;
    const auto v = voicing(degree, seventh);
    const bool lastBuildBar = s.kind == Section::Build && barInSection == s.bars - 1;
    // In the last bar of a build the pad stops after three beats, together with the kicks and
    // snares.
    const int padLen = lastBuildBar ? 3 * kUnitsPerBeat : kUnitsPerBar;
    const bool padOnly = s.kind == Section::Intro || s.kind == Section::Break || s.kind == Section::Build ||
                         c_.chords == ChordStyle::Pad;
    const float padVel = static_cast<float>(0.4 + 0.4 * s.energy);
    if (padOnly || s.kind == Section::Outro) {
        for (int n : v) add(Inst::Pad, base, padLen, n, padVel);
    } else {
        // Where another instrument plays the chords, the pad drops to 40 % of its level and only
        // fills the space behind it.
        for (int n : v) add(Inst::Pad, base, padLen, n, padVel * 0.4f);
    }
    if (s.kind == Section::Bridge) {
        // Soft keys on one and the "and" of two.
        for (int n : v) add(Inst::Keys, base, 3 * kUnitsPer8th, n, 0.55f);
        for (int n : v) add(Inst::Keys, base + 3 * kUnitsPer8th, 5 * kUnitsPer8th, n, 0.45f);
        return;
    }
    // Pads alone carry a pluck arpeggio in drops, and busy songs keep a soft
    // one moving through their breaks.
    const bool arpOverPad =
        (c_.chords == ChordStyle::Pad && s.kind == Section::Drop) || (s.kind == Section::Break && c_.busy >= 0.45);
    // Busy here means at least 0.75, which among the drawn characters is the range of hard songs.
    const bool introArp = s.kind == Section::Intro && c_.busy >= 0.75 && barInSection >= s.bars / 2;
    if (introArp) {
        // Busy songs start moving before the drums come in.
        std::vector<int> notes = v;
        notes.push_back(v.front() + 12);
        // Goes round the chord notes with the lowest one added an octave up. A triad makes four
        // notes, so the eight eighths run through them twice.
        for (int slot = 0, i = 0; slot < 16; slot += 2, ++i)
            add(Inst::Pluck, base + slot * kUnitsPer16th, 2 * kUnitsPer16th,
                notes[static_cast<std::size_t>(i) % notes.size()] + 12, 0.6f);
        return;
    }
    // Ends the bar where the pad is all there is to play. An arpeggio song goes on through its
    // breaks, at the slower step chosen further down.
    if (padOnly && !arpOverPad && !(c_.chords == ChordStyle::Arp && s.kind == Section::Break)) return;
    if (arpOverPad && c_.chords != ChordStyle::Arp && c_.chords != ChordStyle::Pad) {
        // Only the arpeggio; the style's own rhythm stays out of the break.
        std::vector<int> notes = v;
        notes.push_back(v.front() + 12);
        for (int slot = 0, i = 0; slot < 16; slot += 2, ++i)
            add(Inst::Pluck, base + slot * kUnitsPer16th, 2 * kUnitsPer16th,
                notes[static_cast<std::size_t>(i) % notes.size()] + 12, 0.6f);
        return;
    }
    if (s.kind == Section::Outro) return;
    const bool drop = s.kind == Section::Drop;
    // Busy songs add a driving pluck line in eighths (sixteenths when hard)
    // under whatever the chords do, so that their drops move all the time.
    const bool driveLine = c_.chords != ChordStyle::Arp && c_.chords != ChordStyle::Pad &&
                           (drop || (s.kind == Section::Verse && c_.busy >= 0.75));
    if (driveLine) {
        // Sixteenths need a busy, unswung song; everything else moves in eighths.
        const int step = (c_.busy >= 0.75 && sixteenths()) ? 1 : 2;
        for (int slot = 0, i = 0; slot < 16; slot += step, ++i)
            add(Inst::Pluck, base + slot * kUnitsPer16th, kUnitsPer16th * step,
                v[static_cast<std::size_t>(i) % v.size()] + 12,
                static_cast<float>((slot % 4 == 0 ? 0.7 : 0.6) * (0.7 + 0.3 * s.energy)));
    }
    switch (c_.chords) {
        case ChordStyle::Stab: {
            static const int rhythmA[] = {0, 3, 6, 10, 12};
            static const int rhythmB[] = {2, 6, 10, 14};
            static const int rhythmC[] = {0, 2, 6, 8, 10, 14};
            const float vel = static_cast<float>(0.55 + 0.45 * s.energy);
            const int* r = rhythmA;
            int count = 5;
            // With a kick on every beat the stabs take the off-beats, so the two alternate. The
            // test after this one comes second on purpose and lets very busy drops have the fuller
            // rhythm whatever the drums.
            if (c_.drums == DrumStyle::FourFloor || c_.drums == DrumStyle::Shuffle) r = rhythmB, count = 4;
            if (drop && c_.busy >= 0.8) r = rhythmC, count = 6;
            for (int k = 0; k < count; ++k) {
                if (!sixteenths() && r[k] % 2) continue;
                for (int n : v) add(Inst::Stab, base + r[k] * kUnitsPer16th, kUnitsPer16th + 4, n, vel);
            }
            break;
        }
        case ChordStyle::Keys: {
            // Comping: a chord on one, pushes before three and on four.
            static const int slots[] = {0, 6, 10, 12};
            static const int lens[] = {6, 4, 2, 4};
            const float vel = static_cast<float>(0.5 + 0.4 * s.energy);
            for (int k = 0; k < 4; ++k) {
                // Outside drops the chord on slot 10 is left out, which thins the pattern without
                // moving the other chords.
                if (!drop && (k == 2)) continue;
                for (int n : v) add(Inst::Keys, base + slots[k] * kUnitsPer16th, lens[k] * kUnitsPer16th, n, vel);
            }
            break;
        }
        case ChordStyle::Strum: {
            // Down, down-up, up-down strums; each string a few ms after the last.
            static const int slots[] = {0, 4, 6, 10, 12, 14};
            const float vel = static_cast<float>(0.5 + 0.45 * s.energy);
            for (int k = 0; k < 6; ++k) {
                if (!drop && (k == 2 || k == 5)) continue;
                // A strum lasts until the next slot in the list, and the last one until the bar
                // line. The length is the same when the next strum is skipped outside a drop, so a
                // short rest follows instead of a longer chord.
                const int len = (k + 1 < 6 ? slots[k + 1] : 16) - slots[k];
                for (int n : v)
                    add(Inst::Strum, base + slots[k] * kUnitsPer16th, len * kUnitsPer16th, n,
                        vel * (slots[k] % 4 ? 0.75f : 1.0f));
            }
            break;
        }
        // Pad songs only get here in drops and in busy breaks, as the return above has ended their
        // other bars.
        case ChordStyle::Pad:
        case ChordStyle::Arp: {
            // Arpeggio over the chord, up and down.
            std::vector<int> notes = v;
            notes.push_back(v.front() + 12);
            // Drops and songs of at least 0.6 busyness run in sixteenths, while breaks keep to
            // eighths.
            int step = s.kind == Section::Break ? 2 : (c_.busy >= 0.6 || drop ? 1 : 2);
            if (!sixteenths()) step = 2;
            const float vel = static_cast<float>(s.kind == Section::Break ? 0.6 : 0.5 + 0.3 * s.energy);
            const int n = static_cast<int>(notes.size());
            for (int slot = 0, i = 0; slot < 16; slot += step, ++i) {
                // Up and down without repeating the top or the bottom note: four notes make a
                // cycle of 6, played as 0, 1, 2, 3, 2, 1.
                const int cycle = 2 * n - 2;
                int k = i % cycle;
                if (k >= n) k = cycle - k;
                add(Inst::Pluck, base + slot * kUnitsPer16th, kUnitsPer16th * step,
                    notes[static_cast<std::size_t>(k)] + 12, vel);
            }
            break;
        }
    }
}

// Draws a two-bar melody of 16 eighths in three passes: which slots have a note, how long each
// lasts, and how the line moves. It returns at least four notes, starting with slot 0 in most
// cases, and a higher busy value makes the weaker slots more likely.
std::vector<Composer::MNote> Composer::makeMotif(double busy) {
    std::vector<MNote> m;
    for (int slot = 0; slot < 13; ++slot) {
        // With busy at 0.9 a slot on every second beat has a chance of 0.8, the other beats 0.62
        // and the off-beat eighths 0.6. Nothing starts after slot 12, which leaves room for the
        // held ending.
        double pr = (slot % 4 == 0) ? 0.8 : (slot % 2 == 0 ? 0.35 + 0.3 * busy : 0.15 + 0.5 * busy);
        if (slot == 0) pr = 0.95;
        if (rng_.chance(pr)) m.push_back({slot, 1, 0});
    }
    // Too few notes make no tune, so a fixed rhythm takes their place.
    if (m.size() < 4) {
        m = {{0, 1, 0}, {2, 1, 0}, {4, 1, 0}, {7, 1, 0}};
    }
    // The phrase ends on a held note.
    if (m.back().slot < 10) m.push_back({rng_.between(10, 12), 1, 0});
    // Each note lasts until the next one starts, so the motif has no rests; melody shortens the
    // notes a little when it writes them.
    for (std::size_t i = 0; i + 1 < m.size(); ++i) m[i].len = m[i + 1].slot - m[i].slot;
    m.back().len = 16 - m.back().slot;
    int deg = rng_.between(0, 2) * 2;
    for (auto& n : m) {
        n.offset = deg;
        const int r = rng_.between(0, 9);
        // Of ten equal chances three go one degree up and three one down; the rest are two up, two
        // down, no move and three up, one chance each. The line moves mostly by step.
        const int step = r < 3 ? 1 : r < 6 ? -1 : r < 7 ? 2 : r < 8 ? -2 : r < 9 ? 0 : 3;
        // Keeps the line within ten degrees, from two below the tonic to the octave above, so a
        // run of steps in one direction cannot leave the register.
        deg = std::clamp(deg + step, -2, 7);
    }
    return m;
}

// Makes the reply to a motif with the same rhythm. The motif must not be empty, which makeMotif
// guarantees. It draws random numbers, so each call gives another variant.
std::vector<Composer::MNote> Composer::answer(const std::vector<MNote>& m) {
    auto a = m;
    // Keep the call's opening, change its tail and resolve lower.
    const std::size_t keep = std::max<std::size_t>(2, a.size() / 2);
    // Later notes go down by one to three degrees, each by its own draw, so the shape changes as
    // well as the height.
    for (std::size_t i = keep; i < a.size(); ++i) a[i].offset = std::clamp(a[i].offset - rng_.between(1, 3), -2, 7);
    a.back().offset = 0;
    return a;
}

// Writes the lead for a whole section at once, since its phrases span two bars. Drops and verses
// play their motif as call and answer, breaks and bridges play long notes, and the other kinds
// have no lead.
void Composer::melody(const SectionPlan& s) {
    if (s.kind != Section::Drop && s.kind != Section::Verse && s.kind != Section::Break && s.kind != Section::Bridge)
        return;
    const int octave = c_.leadOctave;
    const float vel = s.kind == Section::Drop ? 0.95f : s.kind == Section::Verse ? 0.72f : 0.7f;
    if (s.kind == Section::Break || s.kind == Section::Bridge) {
        // Long, held notes over the chords.
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.startBar + b;
            // Even bars take the fifth of the chord and odd bars the third, so the long notes
            // always fit the harmony.
            const int deg = chordAt(bar) + (b % 2 ? 2 : 4);
            const int holdBeats = rng_.between(2, 3);
            add(Inst::Lead, bar * kUnitsPerBar, holdBeats * kUnitsPerBeat, degreePitch(deg, octave), vel);
            // After a note of two beats there is space for a short one on beat four, a beat after
            // the first has ended; a note of three beats would run right up to it.
            if (holdBeats == 2 && rng_.chance(0.6))
                add(Inst::Lead, bar * kUnitsPerBar + 3 * kUnitsPerBeat, kUnitsPerBeat - 4, degreePitch(deg - 1, octave),
                    vel * 0.9f);
        }
        return;
    }
    const auto& motif = s.kind == Section::Drop ? hook_ : verse_;
    const auto ans = answer(motif);
    // Works in steps of two bars, so a spare last bar in an odd-length section stays without
    // melody.
    for (int b = 0; b + 1 < s.bars; b += 2) {
        if (s.kind == Section::Verse && (b / 2) % 4 == 3) continue;  // room to breathe
        const int bar = s.startBar + b;
        const int phrase = (b / 2) % 4;
        // Four phrases go call, answer, call, answer. The third is moved to the height of its
        // chord, and in verses the fourth is silent.
        const auto& m = (phrase % 2 == 1) ? ans : motif;
        const int first = chordAt(bar);
        // Chords above degree 3 are counted from below the tonic, 5 becoming -2, so that the moved
        // phrase goes down a little rather than up a lot.
        const int baseDeg = first > 3 ? first - 7 : first;
        for (const auto& n : m) {
            // Slots 0 to 7 lie in the first bar and the others in the second, which may have
            // another chord.
            const int chord = n.slot < 8 ? first : chordAt(bar + 1);
            int deg = (phrase == 2 ? baseDeg : 0) + n.offset;
            if (n.slot % 4 == 0) {
                // Strong beats land on a chord tone.
                int bestDeg = deg, bestDist = 99;
                // Looks for the nearest degree that is the root, third or fifth of the chord. The
                // search runs upwards and needs a smaller distance to replace its choice, so the
                // lower one wins a tie: degree 1 over chord 0 goes to 0, not 2.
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
            const int unit = bar * kUnitsPerBar + n.slot * kUnitsPer8th;
            const int len = n.len * kUnitsPer8th;
            const bool held = n.len >= 2;
            // Ends a few units early so that the next note gets an attack of its own.
            add(Inst::Lead, unit, held ? len - 6 : len - 4, degreePitch(deg, octave), vel);
        }
    }
}

// Uses the tail after the last bar, so totalUnits must lie beyond musicUnits; without a tail, add
// would drop every event here. The kick and lead on that unit also let the picker place a last
// note there.
void Composer::finale() {
    // One last hit on the bar line after the music, left to ring out.
    const int unit = p_.musicUnits;
    const int ring = p_.totalUnits - unit - kUnitsPerBeat;
    // Forgets the previous chord, so the closing one is voiced near middle C instead of wherever
    // the song had got to.
    lastVoicing_.clear();
    for (int n : voicing(0, true)) add(Inst::Pad, unit, ring, n, 0.6f);
    for (int n : voicing(0, false)) add(Inst::Stab, unit, kUnitsPerBeat, n, 0.9f);
    int root = degreePitch(0, 1);
    while (root < 36) root += 12;
    add(Inst::Bass, unit, 2 * kUnitsPerBeat, root, 0.9f);
    add(Inst::Kick, unit, 0, 0, 1.0f);
    add(Inst::Crash, unit, 0, 0, 0.9f);
    if (!p_.menu) add(Inst::Lead, unit, 3 * kUnitsPerBeat, degreePitch(7, c_.leadOctave), 0.8f);
}

// Draws both motifs, then goes through the sections in order. Within a bar the three parts share
// one chord, and the bars must run in sequence for the chords to connect. The motifs have to exist
// before melody is called.
void Composer::build() {
    hook_ = makeMotif(0.5 + 0.5 * c_.busy);
    verse_ = makeMotif(0.2 + 0.4 * c_.busy);
    for (const auto& s : p_.sections) {
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.startBar + b;
            const int degree = chordAt(bar);
            drums(s, bar, b);
            bass(s, bar, degree);
            harmony(s, bar, degree, b);
        }
        melody(s);
    }
    if (!p_.menu) finale();
    // Sections are written part by part, so the list is not in time order until here. The stable
    // sort keeps events on the same unit in the order they were written.
    std::stable_sort(p_.events.begin(), p_.events.end(),
                     [](const Event& a, const Event& b) { return a.unit < b.unit; });
}

// ---- form ----

struct FormPart {
    Section kind;
    double weight;  // share of the song's length
    double energy;
};

// Sections of each form in playing order. The weights are relative and need not add up to anything
// special; layoutSections divides by their sum. The tutorial and menu forms have fixed lengths
// there and give an empty list here.
std::vector<FormPart> formParts(Form f) {
    using S = Section;
    switch (f) {
        case Form::Club:
            return {{S::Intro, 1, 0.3}, {S::Build, 1, 0.65}, {S::Drop, 2.5, 1.0}, {S::Break, 1.2, 0.25},
                    {S::Build, 1, 0.7}, {S::Drop, 2.5, 1.0}, {S::Outro, 1, 0.35}};
        case Form::VerseChorus:
            return {{S::Intro, 1, 0.3},   {S::Verse, 2, 0.5},     {S::Drop, 1.5, 0.95}, {S::Verse, 2, 0.55},
                    {S::Drop, 1.5, 0.95}, {S::Bridge, 1.2, 0.45}, {S::Drop, 2, 1.0},    {S::Outro, 1, 0.3}};
        case Form::Arc:
            return {{S::Intro, 1.2, 0.25}, {S::Verse, 1.5, 0.4}, {S::Verse, 1.5, 0.55}, {S::Build, 1, 0.7},
                    {S::Drop, 3, 1.0},     {S::Break, 1.2, 0.3}, {S::Outro, 1.2, 0.3}};
        case Form::Rondo:
            return {{S::Intro, 1, 0.3},   {S::Drop, 1.5, 0.9}, {S::Verse, 1.5, 0.5}, {S::Drop, 1.5, 0.95},
                    {S::Break, 1.2, 0.3}, {S::Build, 1, 0.7},  {S::Drop, 2, 1.0},    {S::Outro, 1, 0.3}};
        case Form::SlowFast:
            return {{S::Intro, 1, 0.25}, {S::Verse, 2.5, 0.45}, {S::Break, 1, 0.3}, {S::Verse, 1.5, 0.55},
                    {S::Build, 1, 0.75}, {S::Drop, 3.5, 1.0},   {S::Outro, 1, 0.35}};
        case Form::StopStart:
            return {{S::Intro, 1, 0.3},   {S::Drop, 1.5, 0.9}, {S::Break, 1, 0.25},
                    {S::Drop, 1.5, 0.95}, {S::Break, 1, 0.25}, {S::Bridge, 1.2, 0.45},
                    {S::Build, 1, 0.7},   {S::Drop, 2, 1.0},   {S::Outro, 1, 0.3}};
        case Form::Tutorial:
        case Form::Menu: break;
    }
    return {};
}

// Turns a form into sections that follow one another from bar 0 without gaps. Ordinary forms come
// close to the wanted number of bars in whole phrases; the tutorial only shrinks towards it, and
// the menu ignores it. Callers must therefore take the real length from the result.
std::vector<SectionPlan> layoutSections(Form form, int targetBars, int phrase) {
    struct S {
        Section kind;
        int bars;
        double energy;
    };
    std::vector<S> seq;
    if (form == Form::Menu) {
        seq = {{Section::Intro, 4, 0.25}, {Section::Verse, 8, 0.4}, {Section::Drop, 8, 0.55}, {Section::Break, 4, 0.3}};
    } else if (form == Form::Tutorial) {
        // A one-bar intro, then a steady beat: notes start on bar 1.
        seq = {{Section::Intro, 1, 0.3}, {Section::Verse, 8, 0.5}, {Section::Drop, 8, 0.85},
               {Section::Verse, 8, 0.5}, {Section::Drop, 8, 0.85}, {Section::Bridge, 4, 0.4},
               {Section::Drop, 8, 0.9},  {Section::Outro, 4, 0.35}};
        int total = 0;
        for (auto& s : seq) total += s.bars;
        // The tutorial starts at 49 bars. Drops are cut from the last to the first, four bars at a
        // time and never below four, so it cannot get shorter than 37 bars.
        for (auto it = seq.rbegin(); it != seq.rend() && total > targetBars; ++it)
            while (it->kind == Section::Drop && it->bars > 4 && total > targetBars) it->bars -= 4, total -= 4;
    } else {
        const auto parts = formParts(form);
        double weights = 0;
        for (const auto& p : parts) weights += p.weight;
        int total = 0;
        for (const auto& p : parts) {
            // For a club form of 60 bars the weights add up to 10.2, so a drop's share is 14.7
            // bars and rounds to 16 in phrases of four, while an intro's 5.9 rounds to 4. Every
            // section gets at least one phrase.
            const double share = targetBars * p.weight / weights;
            const int bars = std::max(phrase, static_cast<int>(std::lround(share / phrase)) * phrase);
            seq.push_back({p.kind, bars, p.energy});
            total += bars;
        }
        // Settle rounding on the longest drop (or verse) in whole phrases.
        auto longest = std::max_element(seq.begin(), seq.end(), [](const S& a, const S& b) {
            // Any drop ranks above any other kind, and length decides within the same group. Of
            // equally long drops the first is returned. In the club example the sections add up to
            // 56 bars, so the first drop grows from 16 to 20.
            return (a.kind == Section::Drop) < (b.kind == Section::Drop) ||
                   ((a.kind == Section::Drop) == (b.kind == Section::Drop) && a.bars < b.bars);
        });
        while (total - targetBars >= phrase && longest->bars > 2 * phrase) longest->bars -= phrase, total -= phrase;
        while (targetBars - total >= phrase) longest->bars += phrase, total += phrase;
    }
    std::vector<SectionPlan> out;
    int bar = 0;
    for (const auto& s : seq) {
        // The start is the running total of the bars before, which is what makes the sections join
        // up.
        out.push_back({s.kind, bar, s.bars, s.energy});
        bar += s.bars;
    }
    return out;
}

// ---- picking the notes ----

struct Candidate {
    int unit = 0;
    double salience = 0;
    int hold = 0;    // units a lead note is held from here
    int pitch = -1;  // lead pitch for the lane hint
    bool kick = false;
};

// Collects all events on the same unit into one place where a note could go, with a salience that
// sums weight times velocity. Louder and more coinciding instruments make a place more attractive,
// and faint ones are left out. The map is ordered by unit, so the result is in time order without
// duplicates.
std::vector<Candidate> candidates(const SongPlan& p) {
    std::map<int, Candidate> at;
    for (const auto& e : p.events) {
        double w = 0;
        switch (e.inst) {
            case Inst::Kick: w = 1.0; break;
            // Soft ghost snares count for nothing, so no note asks the player to follow a hit that
            // can hardly be heard.
            case Inst::Snare: w = e.vel < 0.3f ? 0.0 : 1.0; break;
            case Inst::Clap: w = 0.95; break;
            case Inst::Rim: w = 0.5; break;
            case Inst::Tom: w = 0.8; break;
            case Inst::Crash: w = 0.3; break;
            case Inst::Lead: w = e.vel < 0.5f ? 0.0 : 0.9; break;
            case Inst::Stab: w = 0.22; break;  // per chord note
            case Inst::Keys: w = 0.2; break;
            case Inst::Strum: w = 0.2; break;
            case Inst::Pluck: w = 0.6; break;
            case Inst::Bass: w = 0.3; break;
            case Inst::HatOpen: w = 0.2; break;
            case Inst::HatClosed: w = 0.05; break;
            case Inst::Shaker:
            case Inst::Pad:
            case Inst::Riser: w = 0.0; break;
        }
        if (w <= 0) continue;
        auto& c = at[e.unit];
        c.unit = e.unit;
        // Chord weights add up over their notes: a three-note stab at velocity 0.8 gives 3 * 0.22
        // * 0.8 = 0.53 and can carry a note alone, while a single rim hit at 0.5 gives 0.25 and
        // cannot.
        c.salience += w * e.vel;
        if (e.inst == Inst::Kick) c.kick = true;
        if (e.inst == Inst::Lead) {
            // The longest lead note on the unit decides whether a long note is possible here.
            c.hold = std::max(c.hold, e.length);
            c.pitch = e.pitch;
        }
    }
    std::vector<Candidate> out;
    for (auto& [u, c] : at)
        if (c.salience >= 0.35) out.push_back(c);
    return out;
}

// Notes a second each level aims at, by section.
double targetNps(Level level, Section kind) {
    // Rows follow the order of Level and columns that of Section. These are goals and not limits:
    // pickAll scales them, and the music may offer fewer places.
    static const double table[4][7] = {
        // intro verse build drop break bridge outro
        {1.0, 1.9, 1.9, 1.9, 1.0, 1.5, 1.0},  // tutorial: every beat (the picker caps it)
        {0.8, 1.3, 1.6, 2.6, 0.6, 1.0, 0.8},
        {1.2, 2.4, 2.8, 3.9, 1.0, 1.8, 1.2},
        {2.6, 3.8, 4.2, 5.6, 2.6, 3.2, 2.4},
    };
    return table[static_cast<int>(level)][static_cast<int>(kind)];
}

// A chosen place. Length 0 stands for an ordinary tap whose length toNotes works out, and pitch -1
// for one without a lead note.
struct Pick {
    int unit, length, pitch;
    double salience;
};

// Smallest distance between notes in units, the stricter of the level's two limits. Seconds are
// rounded up: a limit of 0.2 s at 120 BPM is 12.8 units and becomes 13. The small subtraction
// keeps a whole number from being raised by float error.
int minGapUnits(const SongPlan& p) {
    const LevelRule& rule = levelRule(p.setup.level);
    return std::max(rule.minGapUnits, static_cast<int>(std::ceil(rule.minGapSeconds / p.secondsPerUnit() - 1e-6)));
}

std::vector<Pick> pickTutorial(const SongPlan& p, const std::vector<Candidate>& all) {
    // A note on every kick on the beat, but the last beat of every fourth
    // bar: a steady pulse with a breath at each phrase end.
    std::vector<Pick> picks;
    // The first two seconds stay free of notes, which is 128 units at 120 BPM.
    const int firstUnit = static_cast<int>(std::ceil(2.0 / p.secondsPerUnit()));
    for (const auto& c : all) {
        // The end of the music is included, so the kick of the final chord gets a note.
        if (!c.kick || c.unit % kUnitsPerBeat != 0 || c.unit < firstUnit || c.unit > p.musicUnits) continue;
        const int bar = c.unit / kUnitsPerBar;
        const int beat = (c.unit % kUnitsPerBar) / kUnitsPerBeat;
        // The one-bar intro is bar 0, so bars 1 to 4 make the first phrase and bar 4 is the one
        // that ends with the breath.
        if (bar % 4 == 0 && beat == 3) continue;
        picks.push_back({c.unit, 0, -1, c.salience});
    }
    return picks;
}

// Chooses the notes for the whole song, section by section: long notes first, then the strongest
// places until the section's goal is met, and last a pass that thins out stretches above the peak.
// The generator comes in by value, so each retry from compose starts with the same random numbers
// and only the scale differs. The tutorial has its own picker and ignores the scale.
std::vector<Pick> pickAll(const SongPlan& p, double densityScale, Rng rng) {
    const auto all = candidates(p);
    if (p.setup.level == Level::Tutorial) return pickTutorial(p, all);
    const double spu = p.secondsPerUnit();
    const int firstUnit = static_cast<int>(std::ceil(2.05 / spu));
    const int minGap = minGapUnits(p);

    std::vector<Pick> picks;
    // One list of taken spans for the whole song, so that the gap holds
    // across section boundaries too.
    std::vector<std::pair<int, int>> taken;  // [from, to]
    // True when a span keeps the minimum gap to every span already taken, on both sides. With a
    // gap of 16 and a note on unit 64, unit 80 is free and 79 is not.
    auto isFree = [&](int from, int to) {
        for (const auto& [a, b] : taken)
            if (from < b + minGap && to + minGap > a) return false;
        return true;
    };
    for (const auto& s : p.sections) {
        // The opening seconds are cut off the section, so the goal below is worked out only for
        // the part that can hold notes.
        const int begin = std::max(s.startBar * kUnitsPerBar, firstUnit);
        int end = (s.startBar + s.bars) * kUnitsPerBar;
        if (&s == &p.sections.back()) end = p.musicUnits + 1;  // the final hit may carry a note
        if (begin >= end) continue;
        std::vector<Candidate> pool;
        for (const auto& c : all)
            if (c.unit >= begin && c.unit < end) pool.push_back(c);
        const double seconds = (end - begin) * spu;
        // Energy adjusts the goal around 0.8: a section at 1.0 aims about 6 % higher and one at
        // 0.4 about 12 % lower.
        const double nps = densityScale * targetNps(p.setup.level, s.kind) * (0.75 + 0.25 * s.energy / 0.8);
        const auto target = static_cast<std::size_t>(std::lround(nps * seconds));
        std::size_t count = 0;
        // Held lead notes first: they become long notes when nothing else
        // needs the span, where the lead carries the music (not under a
        // drop's or a build's drums).
        const bool leadLeads = (s.kind == Section::Break || s.kind == Section::Bridge || s.kind == Section::Verse) &&
                               p.ch.lead != LeadTimbre::StringPluck;  // a plucked string dies away
        const bool calm = (s.kind == Section::Break || s.kind == Section::Bridge) && p.setup.level != Level::Hard;
        // Easy and normal songs try every held note in their breaks and bridges; elsewhere the
        // character's own chance applies, and where the lead does not carry the music there are
        // none.
        const double longChance = !leadLeads ? 0.0 : calm ? 1.0 : p.ch.longNoteChance;
        for (const auto& c : pool) {
            if (count >= target) break;
            // The draw is made only for notes held for at least a beat, as the first test ends the
            // condition for the others.
            if (c.hold < kUnitsPerBeat || !rng.chance(longChance)) continue;
            const int hold = std::min(c.hold, 3 * kUnitsPerBeat);
            // The whole held span has to be free, not just its start, since the player is busy
            // until it ends.
            if (!isFree(c.unit, c.unit + hold)) continue;
            taken.push_back({c.unit, c.unit + hold});
            picks.push_back({c.unit, hold, c.pitch, c.salience});
            ++count;
        }
        // Then the strongest onsets, strong beats before weak ones.
        std::vector<Candidate> order = pool;
        auto rank = [](const Candidate& c) {
            // The bonus favours beats, then off-beat eighths, when the sound is about equally
            // strong. A swung eighth lies off the straight grid and gets none.
            const int pos = c.unit % kUnitsPerBar;
            const double metric = pos % kUnitsPerBeat == 0 ? 0.3 : pos % kUnitsPer8th == 0 ? 0.15 : 0.0;
            return c.salience + metric;
        };
        // Equal ranks stay in time order, so the choice is the same on every run.
        std::stable_sort(order.begin(), order.end(),
                         [&](const Candidate& a, const Candidate& b) { return rank(a) > rank(b); });
        for (const auto& c : order) {
            if (count >= target) break;
            // A place already used for a long note fails this test as well, so nothing is picked
            // twice.
            if (!isFree(c.unit, c.unit)) continue;
            taken.push_back({c.unit, c.unit});
            picks.push_back({c.unit, 0, c.pitch, c.salience});
            ++count;
        }
    }
    // The picks were added by strength; the window pass and toNotes both need them in time order.
    std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.unit < b.unit; });
    // No 5 s stretch above the level's peak: drop the weakest notes of a
    // stretch that has too many.
    const double maxPeak = levelRule(p.setup.level).maxPeak;
    const auto windowUnits = static_cast<int>(5.0 / spu);
    // Whole notes allowed in five seconds: a peak of 6 per second allows 30. The song check
    // measures its peak over the same length.
    const auto allowed = static_cast<std::size_t>(std::floor(maxPeak * 5.0 + 1e-9));
    for (std::size_t i = 0; i < picks.size();) {
        std::size_t j = i;
        while (j < picks.size() && picks[j].unit < picks[i].unit + windowUnits) ++j;
        if (j - i <= allowed) {
            ++i;
            continue;
        }
        // Removes one note and then tests the same position again, because a crowded stretch may
        // need several removals. The earliest of equally weak notes goes. Stretches already passed
        // can only lose notes by this, so they need no second look.
        std::size_t weakest = i;
        for (std::size_t k = i; k < j; ++k)
            if (picks[k].salience < picks[weakest].salience) weakest = k;
        picks.erase(picks.begin() + static_cast<std::ptrdiff_t>(weakest));
    }
    return picks;
}

// Gives every pick its final length and one of five lanes. The picks must be sorted, because a
// note's room is measured up to the next one.
std::vector<BeatNote> toNotes(const SongPlan& p, const std::vector<Pick>& picks) {
    // Starts as an impossible range, so without any lead notes the test below fails and the pitch
    // is not used.
    int leadLo = 127, leadHi = 0;
    for (const auto& c : picks)
        if (c.pitch >= 0) {
            leadLo = std::min(leadLo, c.pitch);
            leadHi = std::max(leadHi, c.pitch);
        }
    std::vector<BeatNote> notes;
    int lane = 2;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const int next = i + 1 < picks.size() ? picks[i + 1].unit : p.totalUnits;
        const int room = next - picks[i].unit;
        // Ordinary notes last until the next one but at most half a beat, the value above which a
        // note counts as long.
        int length = std::min(room, 16);
        // A held note keeps its length only when it ends before the next pick starts; otherwise it
        // stays an ordinary note.
        if (picks[i].length > 16 && picks[i].length <= room) length = picks[i].length;
        // Spreads the lead's range over the lanes from low to high: for 60 to 72, pitch 60 goes to
        // lane 0, 66 to 30 / 13 = 2 and 72 to 60 / 13 = 4. Notes without a pitch move on by two
        // lanes, 4, 1, 3, 0, 2, which visits all five before repeating. When all leads share one
        // pitch, they stay in the current lane.
        if (picks[i].pitch >= 0 && leadHi > leadLo)
            lane = std::clamp((picks[i].pitch - leadLo) * 5 / (leadHi - leadLo + 1), 0, 4);
        else if (picks[i].pitch < 0)
            lane = (lane + 2) % 5;
        notes.push_back({picks[i].unit, length, lane});
    }
    return notes;
}

// Gaps divided by the time from first to last note, the same measure that the song check compares
// with the band. Fewer than two notes have no density and give 0.
double meanDensity(const SongPlan& p, const std::vector<BeatNote>& notes) {
    if (notes.size() < 2) return 0;
    const double span = (notes.back().unit - notes.front().unit) * p.secondsPerUnit();
    return span > 0 ? static_cast<double>(notes.size() - 1) / span : 0;
}

int countBefore(const SongPlan& p, double seconds) {
    int n = 0;
    for (const auto& note : p.notes)
        if (note.unit * p.secondsPerUnit() < seconds) ++n;
    return n;
}

// Draws everything that sets one song apart, within limits given by its level and tempo, so both
// must be set before the call. The draws come from one stream in a fixed order: adding, removing
// or moving one changes everything after it for the same seed.
void chooseCharacter(SongPlan& p, Rng& rng) {
    auto& c = p.ch;
    const Level level = p.setup.level;
    c.key = rng.between(0, 11);
    const int r = rng.between(0, 11);
    // Of twelve equal chances four go to major, four to minor and two each to dorian and
    // mixolydian.
    c.scale = r < 4 ? 0 : r < 8 ? 1 : r < 10 ? 2 : 3;
    const auto& progs = kProgressions[c.scale];
    c.progression = progs[static_cast<std::size_t>(rng.between(0, static_cast<int>(progs.size()) - 1))];
    c.dropProgression = rng.chance(0.5)
                            ? c.progression
                            : progs[static_cast<std::size_t>(rng.between(0, static_cast<int>(progs.size()) - 1))];
    // Hard songs keep to the forms with the most drive.
    static const Form driving[] = {Form::Club, Form::VerseChorus, Form::Rondo, Form::StopStart};
    // The free choice covers the first six forms only; the tutorial and the menu set theirs
    // afterwards.
    c.form = level == Level::Hard ? driving[rng.between(0, 3)] : static_cast<Form>(rng.between(0, 5));
    // At 150 BPM and up the smallest gap leaves a hard drop one note per
    // eighth, and a verse-chorus song's sparse intro, bridge and outro leave
    // its verses to make up the hard mean: they would chart as densely as
    // the drops. A rondo keeps the drops and a verse between them, with
    // room for the verse to stay sparse.
    if (level == Level::Hard && c.form == Form::VerseChorus && p.setup.bpm >= 150) c.form = Form::Rondo;
    const double bpm = p.setup.bpm;
    // Fast songs keep a full-tempo backbeat so that they feel fast.
    if (bpm >= 150)
        c.drums = rng.chance(0.6) ? DrumStyle::TwoStep : DrumStyle::Breakbeat;
    else if (bpm >= 118) {
        // Listing a style twice doubles its chance, here to two in five for the four-on-the-floor
        // beat.
        const DrumStyle styles[] = {DrumStyle::FourFloor, DrumStyle::FourFloor, DrumStyle::Breakbeat, DrumStyle::Pop,
                                    DrumStyle::Dembow};
        c.drums = styles[rng.between(0, 4)];
    } else {
        const DrumStyle styles[] = {DrumStyle::Pop,       DrumStyle::Pop,       DrumStyle::Shuffle,
                                    DrumStyle::Breakbeat, DrumStyle::FourFloor, DrumStyle::Dembow};
        c.drums = styles[rng.between(0, 5)];
        // A light swing, and only where its short step stays a comfortable gap.
        if (c.drums == DrumStyle::Shuffle && bpm > 96) c.drums = DrumStyle::Pop;
    }
    c.chords = static_cast<ChordStyle>(rng.between(0, 4));
    // One song in five walks; the others take patterns 0 to 3. Pattern 4 is left for the calm
    // sections in bass.
    c.bassPattern = rng.chance(0.2) ? 5 : rng.between(0, 3);
    c.bassWave = static_cast<BassWave>(rng.between(0, 3));
    c.bassCutoff = rng.range(350, 900);
    c.lead = static_cast<LeadTimbre>(rng.between(0, 7));
    c.leadOctave = (c.lead == LeadTimbre::Bell || c.lead == LeadTimbre::StringPluck) ? 5 : rng.between(4, 5);
    c.kickStart = rng.range(110, 200);
    c.kickEnd = rng.range(40, 58);
    c.kickDecay = rng.range(0.18, 0.5);
    c.snareTone = rng.range(150, 250);
    c.snareNoiseHz = rng.range(1800, 4200);
    c.snareDecay = rng.range(0.08, 0.24);
    c.clap = rng.chance(0.4);
    c.shaker = rng.chance(0.4);
    c.toms = rng.chance(0.4);
    c.rim = rng.chance(0.4);
    c.hatDecay = rng.range(0.025, 0.06);
    // Three units late divide the beat into 19 and 13. At 96 BPM, the fastest shuffle allowed, the
    // short part lasts about 0.25 s, and at 0.406 of a beat it stays just above the 0.4 below
    // which the song check counts a sixteenth pair.
    c.swingUnits = c.drums == DrumStyle::Shuffle ? 3 : 0;
    c.reverb = rng.range(0.15, 0.5);
    c.delayBeats = rng.chance(0.5) ? 0.75 : 0.5;
    c.padCutoff = rng.range(1200, 4000);
    // The Composer compares this with fixed limits such as 0.6 for sixteenth hats and 0.75 for
    // driving lines. Easy songs stay below both, normal ones can pass the first, and hard ones
    // have both, so moving a range changes the arrangement and not only the density.
    c.busy = level == Level::Easy     ? rng.range(0.2, 0.45)
             : level == Level::Normal ? rng.range(0.5, 0.7)
                                      : rng.range(0.75, 1.0);
    c.longNoteChance = level == Level::Hard ? rng.range(0.15, 0.35) : rng.range(0.3, 0.8);
    // The arpeggio is written as a run of even steps, so a swung song uses keys instead.
    if (c.swingUnits > 0 && c.chords == ChordStyle::Arp) c.chords = ChordStyle::Keys;
}

// Writes a length as letters, taking the largest value first; letterUnits in the check reads it
// back as a sum. 48 units become "JK", and 1100 become "QQILM". Zero or less gives an empty
// string.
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

// Builds one playable song: character, length, sections, music, then notes. Each step uses the
// ones before it, so the order is fixed. It throws a TableError when the tables ask for a length
// or a tutorial that cannot be met, and otherwise returns a plan with at least one note.
SongPlan compose(const SongSetup& setup, std::uint64_t globalSeed) {
    SongPlan p;
    p.setup = setup;
    // Each song has its own stream, made from the common seed and its id, so adding a song to the
    // list leaves the others unchanged.
    Rng rng(mixSeed(globalSeed, static_cast<std::uint64_t>(setup.id)));
    p.ch.seed = rng.next();
    chooseCharacter(p, rng);
    if (setup.tutorial) {
        // Gentle and plain: a kick on every beat that the notes follow.
        p.ch.form = Form::Tutorial;
        p.ch.drums = DrumStyle::FourFloor;
        p.ch.chords = ChordStyle::Arp;
        p.ch.swingUnits = 0;
        p.ch.scale = 0;
        p.ch.busy = 0.3;
        p.ch.lead = LeadTimbre::Bell;
        p.ch.leadOctave = 5;
        p.ch.toms = false;
    }

    const double barSec = 4 * 60.0 / setup.bpm;
    // The shortest length that meets all three demands; ShortSongTime needs another 12 s here,
    // more than the 8 s tested below, to leave room for rounding to whole bars.
    const double lo = std::max({kMinSongSeconds + 1, setup.shortSongTime + 12.0, setup.tutorial ? 90.0 : 70.0});
    const double hi = kMaxSongSeconds - 2;
    if (lo > hi)
        throw TableError("song " + std::to_string(setup.id) + ": ShortSongTime " + std::to_string(setup.shortSongTime) +
                         " s leaves no room in a song of at most " + std::to_string(static_cast<int>(hi)) + " s");
    // Usually at most 140 s. When the lower limit is already above that, the upper one moves up
    // with it, so the range never turns around.
    const double target = setup.tutorial ? 96.0 : rng.range(lo, std::min(hi, std::max(lo, 140.0)));
    // Below about 92 BPM a bar lasts more than 2.6 s, and phrases of two bars let the length come
    // closer to the target.
    const int phrase = barSec > 2.6 ? 2 : 4;
    const int targetBars = std::max(8, static_cast<int>((target - kTailSeconds) / barSec));
    p.sections = layoutSections(p.ch.form, targetBars, phrase);
    int bars = 0;
    // Read back from the layout, which may differ from the wanted number of bars.
    for (const auto& s : p.sections) bars = std::max(bars, s.startBar + s.bars);
    p.musicUnits = bars * kUnitsPerBar;
    // The tail after the last bar gives the final chord time to ring out. It is rounded up, so it
    // is never shorter than asked.
    p.totalUnits = p.musicUnits + static_cast<int>(std::ceil(kTailSeconds / p.secondsPerUnit()));
    const double len = p.seconds();
    // Tested on the real length, after all rounding to phrases and units.
    if (len < kMinSongSeconds || len > kMaxSongSeconds || len < setup.shortSongTime + 8.0) {
        std::ostringstream msg;
        msg << "song " << setup.id << ": at " << setup.bpm << " BPM the song would last " << len
            << " s, outside what the tables allow";
        throw TableError(msg.str());
    }

    // Works directly on the plan and fills its events, which the note picker then reads.
    Composer composer(p, rng);
    composer.build();

    // Density into the level's band: scale the section targets until the
    // mean lands inside (the candidates the music offers set the ceiling).
    const LevelRule& rule = levelRule(setup.level);
    // Constant, so that every call below copies the same starting state. Its own seed also keeps
    // the picking independent of how many numbers the Composer used.
    const Rng noteRng(p.ch.seed ^ 0x5A5Au);
    double scale = 1.0;
    p.notes = toNotes(p, pickAll(p, scale, noteRng));
    // At most 16 corrections; if none lands inside, the last result is kept and no error is
    // raised. The tutorial is left out, since its picker does not use the scale.
    for (int i = 0; i < 16 && !setup.tutorial; ++i) {
        const double mean = meanDensity(p, p.notes);
        // Margin below: the notes no one could hear are dropped afterwards.
        const double lowGoal = rule.minMean + 0.5, highGoal = rule.maxMean - 0.1;
        if (mean >= lowGoal && mean <= highGoal) break;
        // The step up is larger than the step down, so the scale does not swing between the same
        // two values: up and then down again leaves it at 1.08 * 0.93 = 1.0044.
        scale *= mean < lowGoal ? 1.08 : 0.93;
        p.notes = toNotes(p, pickAll(p, scale, noteRng));
    }
    // Asks for two notes more, half a second earlier, than the song check does, so later losses or
    // rounding do not bring the tutorial below its limit.
    if (setup.tutorial && countBefore(p, kTutorialSeconds - 0.5) < kTutorialBlocks + 2)
        throw TableError("song 2015: cannot place " + std::to_string(kTutorialBlocks) + " notes a beat apart before " +
                         std::to_string(kTutorialSeconds) + " s at " + std::to_string(setup.bpm) + " BPM");
    if (p.notes.empty()) throw TableError("song " + std::to_string(setup.id) + ": no notes could be placed");
    return p;
}

// Builds the menu music: a fixed form of 24 bars with no tail, no final chord and no notes. Tempo
// and level are set before the character is drawn because the draws depend on them; the fields
// fixed afterwards replace what was drawn.
SongPlan composeMenu(std::uint64_t globalSeed) {
    SongPlan p;
    p.menu = true;
    p.setup.id = 0;
    p.setup.name = "menu";
    p.setup.bpm = 92;
    p.setup.level = Level::Easy;
    Rng rng(mixSeed(globalSeed, 0));
    p.ch.seed = rng.next();
    chooseCharacter(p, rng);
    p.ch.form = Form::Menu;
    p.ch.scale = 0;
    p.ch.progression = {0, 5, 3, 4};
    p.ch.dropProgression = {3, 4, 0, 5};
    p.ch.chords = ChordStyle::Arp;
    p.ch.drums = DrumStyle::Pop;
    p.ch.swingUnits = 0;
    p.ch.lead = LeadTimbre::Bell;
    p.sections = layoutSections(Form::Menu, 24, 4);
    // Must equal the sum of the menu's sections in layoutSections, 4 + 8 + 8 + 4, as add drops
    // everything beyond it.
    p.musicUnits = 24 * kUnitsPerBar;
    p.totalUnits = p.musicUnits;
    Composer composer(p, rng);
    composer.build();
    return p;
}

// Writes the notes as a row of entries with nothing between them. The reader finds each start by
// adding up the lengths before it, so every gap has to be filled with a rest. A note of 16 units
// in lane 0 at unit 64 gives "empty[I],a1[K]" and moves the cursor to 80.
std::string beatMapEntries(const SongPlan& p) {
    std::string s;
    auto entry = [&s](const std::string& head, int units) {
        // Leaves out empty rests, which occur when one note follows directly on another.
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
    // The end marker fills the last beat of the song. Should the last note reach into that beat,
    // the marker starts after it, so the rest never gets a negative length.
    const int endAt = std::max(cursor, p.totalUnits - kUnitsPerBeat);
    entry("empty", endAt - cursor);
    entry("C-99", kUnitsPerBeat);
    return s;
}

// Wraps the entries in the layout that the game's beat maps have. The ordered type keeps the keys
// in the order given here, where the plain one would sort them by name. The song check reads the
// tempo of the first chapter and the main part of its first period.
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

// Writes where each section lies, in seconds from the start of the song, so that the song check
// can measure sections in the audio without knowing about bars. Each end equals the start of the
// next section.
std::string planJson(const SongPlan& p) {
    nlohmann::ordered_json sections = nlohmann::ordered_json::array();
    const double barSec = kUnitsPerBar * p.secondsPerUnit();
    for (const auto& s : p.sections)
        sections.push_back({{"kind", sectionName(s.kind)},
                            {"start", s.startBar * barSec},
                            {"end", (s.startBar + s.bars) * barSec},
                            {"energy", s.energy}});
    nlohmann::ordered_json root = {{"id", p.setup.id},
                                   {"level", levelName(p.setup.level)},
                                   {"form", formName(p.ch.form)},
                                   {"bpm", p.setup.bpm},
                                   {"sections", sections}};
    return root.dump(1) + "\n";
}

// One line about a song for a person to read. Each table is indexed by an enum or by the number
// stored in the character, so its order has to follow those values, and a new style needs a name
// here too.
std::string describe(const SongPlan& p) {
    static const char* names[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    static const char* scales[] = {"major", "minor", "dorian", "mixolydian"};
    static const char* drums[] = {"four-on-the-floor", "breakbeat", "pop", "two-step", "shuffle", "dembow"};
    static const char* chords[] = {"pad", "stabs", "arpeggio", "keys", "strum"};
    static const char* leads[] = {"square", "supersaw", "bell", "flute", "e-piano", "string", "organ", "brass"};
    static const char* basses[] = {"saw", "square", "fm", "sub"};
    int longNotes = 0;
    // Adds 1 for each note longer than half a beat, the same limit that toNotes and the song check
    // use.
    for (const auto& n : p.notes) longNotes += n.length > 16;
    std::ostringstream o;
    o << p.setup.id << ": " << levelName(p.setup.level) << ", " << formName(p.ch.form) << ", " << names[p.ch.key] << ' '
      << scales[p.ch.scale] << ", " << p.setup.bpm << " BPM, " << drums[static_cast<int>(p.ch.drums)] << ", "
      << chords[static_cast<int>(p.ch.chords)] << ", " << leads[static_cast<int>(p.ch.lead)] << " lead, "
      << basses[static_cast<int>(p.ch.bassWave)] << " bass, " << p.sections.size() << " sections, " << p.seconds()
      << " s";
    if (!p.menu) o << ", " << p.notes.size() << " notes (" << longNotes << " long)";
    return o.str();
}

}  // namespace songgen
