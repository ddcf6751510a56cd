// laneshot-songgen: makes every song, preview, beat map, the menu music and
// the short sounds from the song tables, deterministically.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis.hpp"
#include "audio_io.hpp"
#include "compose.hpp"
#include "loudness.hpp"
#include "master.hpp"
#include "render.hpp"
#include "sfx.hpp"
#include "tables.hpp"

using namespace songgen;

namespace {

// An empty only set means every song, zero jobs means one worker per hardware thread, and an empty
// equipList or wavDir turns to the fallback shot names or leaves the WAV copies out. The song
// list, difficulty and out paths have no default, and parse() rejects a run without them.
struct Options {
    std::string songList, difficulty, equipList, out, wavDir;
    std::uint64_t seed = 1;
    unsigned jobs = 0;
    std::set<int> only;
    bool quiet = false;
};

void usage(std::FILE* to) {
    std::fputs(
        "usage: laneshot-songgen --song-list FILE --difficulty FILE --out DIR\n"
        "                        [--equip-list FILE] [--seed N] [--jobs N] [--only ID[,ID...]]\n"
        "                        [--wav-dir DIR] [--quiet]\n"
        "Writes under DIR: assets/StreamingAssets/mp3/ (packed songs, menu music 0.mp3),\n"
        "songserver/mp3/ (other songs) and songserver/mp3/reviewList/ (previews),\n"
        "assets/Resources/Json/song/ID_all.json (beat maps), assets/Resources/Audio/*.wav,\n"
        "songset/ID_plan.json (level, form and sections, for laneshot-songcheck).\n",
        to);
}

// Reports every problem by throwing, including the standard library's own exceptions from number
// parsing, so that main() can answer them all with one message, the usage text and exit code 2.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            // Moves the loop's own index past the value, so the next pass starts at the following
            // option: with "--seed 7" the index goes from "--seed" to "7" here, and the loop then
            // steps beyond it.
            dst = argv[++i];
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            // Help leaves at once with success, before the check for required options could
            // complain that they are absent.
            std::exit(0);
        } else if (a == "--song-list")
            value(o.songList);
        else if (a == "--difficulty")
            value(o.difficulty);
        else if (a == "--equip-list")
            value(o.equipList);
        else if (a == "--out")
            value(o.out);
        else if (a == "--wav-dir")
            value(o.wavDir);
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--seed") {
            value(v);
            o.seed = std::stoull(v);
        } else if (a == "--jobs") {
            value(v);
            o.jobs = static_cast<unsigned>(std::stoul(v));
        } else if (a == "--only") {
            value(v);
            std::stringstream ss(v);
            // Splits on commas, so "3,17" inserts 3 and 17. A piece that does not begin with a
            // number makes stoi throw, which ends the run before any song is loaded.
            for (std::string id; std::getline(ss, id, ',');) o.only.insert(std::stoi(id));
        } else
            throw std::invalid_argument("unknown argument " + a);
    }
    if (o.songList.empty() || o.difficulty.empty() || o.out.empty())
        throw std::invalid_argument("--song-list, --difficulty and --out are required");
    return true;
}

// The notes a listener can hear: each on an onset the detector finds in
// the song as decoded from its file (within 12 ms, well under the checker's 30), long notes only
// where a pitch that starts with them holds; others are dropped or made short.
SongPlan heardNotes(const SongPlan& plan, const Bus& mix, double bias) {
    std::vector<float> mono(mix.size());
    // Halving the sum keeps the mono signal within the range of the two channels.
    for (std::size_t i = 0; i < mix.size(); ++i) mono[i] = 0.5f * (mix.l[i] + mix.r[i]);
    const auto spectra = songcheck::analyse(mono, kRate);
    // Clearly heard: twice the checker's threshold, so that encoding cannot
    // tip a note's onset under it.
    auto found = songcheck::onsets(spectra, 2 * songcheck::kOnsetThreshold);
    // Taking the same bias off each onset moves the list onto the plan's clock without changing
    // its order, which the binary search below depends on.
    for (auto& t : found) t -= bias;
    SongPlan out = plan;
    // Everything but the notes is copied from the plan, so tempo, sections and setup still match
    // the audio.
    out.notes.clear();
    const double spu = plan.secondsPerUnit();
    for (const auto& n : plan.notes) {
        const double t = n.unit * spu;
        // Finds the first onset not earlier than the window. At 120 bpm a unit lasts 0.015625 s,
        // so a note at unit 64 falls at 1.0 s and accepts an onset from 0.988 s to 1.012 s. If the
        // first candidate is already past the window's end, no later one can fit.
        const auto it = std::lower_bound(found.begin(), found.end(), t - 0.012);
        if (it == found.end() || *it > t + 0.012) continue;
        BeatNote kept = n;
        // Sixteen units is the longest length that does not count as held, so a long note without
        // a steady pitch stays in the map as a short one.
        if (kept.length > 16 && !songcheck::heldPitch(spectra, t, t + kept.length * spu)) kept.length = 16;
        out.notes.push_back(kept);
    }
    return out;
}

// Workers share a single counter and take the next task whenever they are free, so a long task
// holds up only its own thread. Returns once all started tasks are finished, and rethrows the
// first failure on the calling thread.
void runParallel(std::vector<std::function<void()>>& tasks, unsigned jobs) {
    std::atomic<std::size_t> next{0};
    std::mutex errMutex;
    std::string firstError;
    auto worker = [&] {
        for (;;) {
            // The atomic increment hands each index to exactly one worker, with no lock around the
            // task list.
            const std::size_t i = next++;
            if (i >= tasks.size()) return;
            try {
                tasks[i]();
            } catch (const std::exception& e) {
                std::lock_guard lock(errMutex);
                // Only the first message is kept, since later failures may just follow from it.
                if (firstError.empty()) firstError = e.what();
                // Pushing the counter to the end stops further tasks from being handed out. Tasks
                // already running on other threads still run to their end.
                next = tasks.size();
            }
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too: four jobs means three new threads plus
    // this one, and one job starts no thread at all.
    for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    // Thrown only after the joins, because destroying a thread object that is still joinable would
    // terminate the program.
    if (!firstError.empty()) throw std::runtime_error(firstError);
}

}  // namespace

// Exit codes are 2 for bad arguments, 1 when loading, composing or producing files fails, and 0 on
// success.
int main(int argc, char** argv) {
    Options o;
    try {
        parse(argc, argv, o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "laneshot-songgen: %s\n", e.what());
        usage(stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<SongPlan> plans;
    std::vector<std::string> shots;
    try {
        // Every row is checked and composed before anything is written.
        for (const auto& setup : loadSongs(o.songList, o.difficulty))
            if (o.only.empty() || o.only.count(setup.id)) plans.push_back(compose(setup, o.seed));
        if (!o.equipList.empty()) shots = loadShotSounds(o.equipList);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "laneshot-songgen: %s\n", e.what());
        return 1;
    }
    // Covers both a run without an equipment list and a list that yields no shot names.
    if (shots.empty()) shots = fallbackShotNames();

    const std::string assets = o.out + "/assets";
    const std::string server = o.out + "/songserver/mp3";
    std::mutex printMutex;
    // Tasks call this from several threads, and the lock keeps their lines whole. Quiet mode
    // silences progress only; errors go to stderr directly.
    auto say = [&](const std::string& line) {
        if (o.quiet) return;
        std::lock_guard lock(printMutex);
        std::cout << line << '\n';
    };

    const double bias = songcheck::detectorBias();
    // Longest songs first keeps the threads evenly busy.
    std::stable_sort(plans.begin(), plans.end(),
                     [](const SongPlan& a, const SongPlan& b) { return a.seconds() > b.seconds(); });
    std::vector<std::function<void()>> tasks;
    for (const auto& plan : plans) {
        // The task refers to its element of plans rather than copying it, so plans must not be
        // sorted, grown or destroyed from here until runParallel() returns.
        tasks.emplace_back([&, &plan = plan] {
            Bus mix = render(plan);
            const MasterResult mastered = master(mix, kTargetLufs + kEncoderLossLu, kCeilingDbtp);
            const std::string id = std::to_string(plan.setup.id);
            const std::string song =
                (plan.setup.packed ? assets + "/StreamingAssets/mp3/" : server + "/") + id + ".mp3";
            // The returned audio, not the mix in memory, is what the notes are checked against
            // further down.
            const Bus heard = writeMastered(song, mix, 160, kCeilingDbtp, kTargetLufs);
            // The preview is the liveliest 30 s, brought to the song's own loudness.
            const std::size_t from = loudestStretch(plan, mix, 30.0);
            Bus preview = excerpt(mix, from, 30.0, 0.3, 2.0);
            // The excerpt's own loudness differs from the whole song's, so it is measured and the
            // gap made up. A song at -14 LUFS with an excerpt at -12 gives -2 dB, a factor of
            // about 0.79.
            const double gainDb = mastered.lufs - measureLoudness(preview, false, false).integrated;
            const auto g = static_cast<float>(gainOf(gainDb));
            for (std::size_t i = 0; i < preview.size(); ++i) {
                preview.l[i] *= g;
                preview.r[i] *= g;
            }
            // Only a raised excerpt can gain new peaks above the ceiling; turning it down cannot.
            if (gainDb > 0) limitTruePeak(preview, kCeilingDbtp);
            writeMastered(server + "/reviewList/" + id + "r.mp3", preview, 128, kCeilingDbtp, kTargetLufs);
            const SongPlan charted = heardNotes(plan, heard, bias);
            writeText(assets + "/Resources/Json/song/" + id + "_all.json", beatMapJson(charted));
            // Written from the full plan, while the beat map beside it uses the notes that
            // survived the check.
            writeText(o.out + "/songset/" + id + "_plan.json", planJson(plan));
            if (!o.wavDir.empty()) writeFile(o.wavDir + "/" + id + ".wav", encodeWavStereo(mix));
            say(describe(charted));
        });
    }
    // The menu music and the short sounds belong to a full run; naming single songs leaves them
    // untouched.
    if (o.only.empty()) {
        tasks.emplace_back([&] {
            const SongPlan menu = composeMenu(o.seed);
            Bus mix = render(menu);
            master(mix, kTargetLufs + kEncoderLossLu, kCeilingDbtp);
            writeMastered(assets + "/StreamingAssets/mp3/0.mp3", mix, 128, kCeilingDbtp, kTargetLufs);
            if (!o.wavDir.empty()) writeFile(o.wavDir + "/0.wav", encodeWavStereo(mix));
            say("menu music: " + describe(menu));
        });
        tasks.emplace_back([&] {
            for (const auto& name : interfaceSoundNames())
                writeFile(assets + "/Resources/Audio/" + name + ".wav", encodeWav(interfaceSound(name, o.seed)));
            for (std::size_t i = 0; i < shots.size(); ++i)
                writeFile(assets + "/Resources/Audio/" + shots[i] + ".wav", encodeWav(shotSound(shots[i], i, o.seed)));
            std::string names;
            for (const auto& s : shots) names += ' ' + s;
            say("sounds: 9 interface sounds and shots" + names);
        });
    }
    // hardware_concurrency() may return 0 when the count is unknown, hence the minimum of one.
    unsigned jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    try {
        runParallel(tasks, jobs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "laneshot-songgen: %s\n", e.what());
        return 1;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    say("laneshot-songgen: " + std::to_string(plans.size()) + " songs in " + std::to_string(secs) + " s");
    return 0;
}
